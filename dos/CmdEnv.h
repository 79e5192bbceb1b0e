// CmdEnv: the table of command-line arguments, filled once at start-up, and
// the search for an environment variable.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The table holds at most this many arguments.
constexpr uint16_t MaxArgs = 10;

// Number of arguments, 0 to MaxArgs.
extern uint16_t ArgCount;

// Slot 0 is always null; slots 1 to ArgCount point at the arguments in
// command-line order, each NUL-terminated; the rest are null. Read only.
extern char* ArgTable[MaxArgs + 1];

// The module's start-up, run once before the viewer starts: fills the table (from the platform's words where it has
// them, else by splitting the DOS command tail) and finds the environment.
void CmdEnvStartUp();

// Empties the table: frees the argument strings, ArgCount 0, every slot null.
// Start-up and SplitCommandTail begin with it, so a test can refill the table.
void CmdEnvReset();

// Fills the table from a DOS command tail: a length byte, then the text.
void SplitCommandTail(const uint8_t* tail);

// Looks up the environment variable name (folded to upper case) in the
// environment found at start-up and copies its value, NUL-terminated, into
// value, an array of valueSize characters; the empty string when it is not
// there. A value longer than the array is cut to valueSize - 1 characters.
// The viewer itself reads no variable; this is the module's service for
// programs built on it, kept with the rest of its interface.
void GetEnvVar(const char* name, char* value, size_t valueSize);
