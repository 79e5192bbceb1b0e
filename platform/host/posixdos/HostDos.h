// The host's stand-in for the MS-DOS services other than the console: the
// disk transfer address, find first/next over the host's directories, the
// command tail and the environment block. The console services belong to
// each emulated machine.
#pragma once

// The name standard input is viewed by, in the argument table and on the
// status row. The file I/O opens standard input for it and for "-".
constexpr char HostInputName[] = "(stdin)";

// Lets standard input be a file to view, when it is not a terminal: then
// HostDosSetArguments gives HostInputName as the one name where the words
// hold none, and in place of every word "-". The programs call it before
// HostDosSetArguments; the tests, which do not, get the words as given
// whatever their standard input is.
void HostDosAllowStandardInput();

// Hands the process's arguments (main passes argc - 1 and argv + 1) to the
// DOS stand-in: DosCommandWords then gives them one word each, the command
// tail holds them joined by blanks, and the environment block is built
// again from the process environment.
void HostDosSetArguments(int count, char** words);

// Sets the work that a long folder read does every few milliseconds, so that
// it is not left waiting meanwhile: the programs pass the host terminal's
// HostTerminalActOnSignals, which acts on a stop, a continue or a resize and
// leaves the keys typed for later. None at first (the tests link no
// terminal).
void HostDosSetAttend(void (*attend)());

// Called at every step of a long folder read (an entry read, named or
// looked at; a comparison of the sort): does the work set by
// HostDosSetAttend once a few milliseconds have passed since it last did.
void HostDosAttendWhileBusy();
