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

// Sets the work that a long folder read does every few milliseconds, so that
// it is not left waiting meanwhile: the programs pass the host terminal's
// HostTerminalAttend, which acts on a stop, a continue or a resize and
// leaves the keys typed for later. None at first (the tests link no
// terminal).
void HostDosSetAttend(void (*attend)());

// Called at every step of a long folder read (an entry read, named or
// looked at; a comparison of the sort): does the work set by
// HostDosSetAttend once a few milliseconds have passed since it last did.
void HostDosAttendWhileBusy();
