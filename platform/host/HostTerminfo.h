// The terminal's terminfo description as the host reads it: its strings and
// flags by their capability names, and control strings without the padding
// marks ("$<5>") that only tputs understands. The description is the one
// setupterm loaded (HostTerminalUsable).
#pragma once

#include <stddef.h>

// The string of a capability; nullptr when the terminal has none (absent,
// cancelled, or empty).
const char* TerminfoString(const char* capability);

// Whether the terminal has the flag.
bool TerminfoFlag(const char* capability);

// A number of the terminal's; 0 when it has none.
int TerminfoNumber(const char* capability);

// Where the next padding mark of a control string begins, or its end when
// there is none; after is set to the first byte past the mark (to the end
// when there is none).
const char* PaddingMark(const char* text, const char*& after);

// Control strings gathered into one piece of bytes, to be sent later at
// once (also from a signal handler, which must not call into terminfo).
struct ControlBytes {
    char Bytes[256];
    size_t Length = 0;

    void Clear() { Length = 0; }
    // A control string, without its padding marks; nothing for nullptr. What
    // does not fit is left out.
    void Add(const char* text);
    // A capability's string, with the numbers filled in where given.
    void AddCapability(const char* capability);
    void AddCapability(const char* capability, int first, int second);
};
