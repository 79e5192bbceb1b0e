// The options a Linux program answers before it starts the machine: --help
// and --version, each only as the sole argument; and "--", which ends the
// options so that every word after it is a file name.
#pragma once

// Answers an option of the program named program: writes the usage or the
// version to standard output and gives true with the exit status in status.
// Otherwise gives false, and count and words are left as the file names: a
// leading "--" is taken off them.
bool HostAnswerOptions(const char* program, int& count, char**& words, int& status);
