// The host's stand-in for the MS-DOS services other than the console: the
// disk transfer address, find first/next over the host's directories, the
// command tail and the environment block. The console services belong to
// each emulated machine.
#pragma once

// Hands the process's arguments (main passes argc - 1 and argv + 1) to the
// DOS stand-in: DosCommandWords then gives them one word each, the command
// tail holds them joined by blanks, and the environment block is built
// again from the process environment.
void HostDosSetArguments(int count, char** words);
