// The options a Linux program takes before its file names, as Linux programs
// do: -u or --utf-8 (read the files as UTF-8), -h or --help, -V or
// --version. Short options may be grouped (-uV). The options end at the
// first word that is no option, at "-" (standard input, a name) and after
// "--", so that a name that begins with a dash is given after "--" or as
// "./-x".
#pragma once

// What the options chose for viewing.
struct HostChoices {
    bool Utf8 = false;  // -u, --utf-8
};

// Reads the options at the front of the words. calledAs is the program's
// name as it was called (argv[0]), whose last part names it in the usage;
// program the name to use when that is empty.
//
// For --help or --version: writes the usage or the version to standard
// output and gives true with the exit status in status (0, or 1 when it
// could not be written). For an option it does not know: says so on
// standard error, pointing to --help, and gives true with status 2.
// Otherwise gives false with the choices made, and count and words left as
// the file names.
bool HostAnswerOptions(const char* calledAs, const char* program, int& count, char**& words,
                       HostChoices& choices, int& status);
