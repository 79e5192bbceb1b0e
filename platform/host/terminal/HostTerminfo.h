// The terminal's terminfo description as the host reads it: loaded for the
// type TERM names, its strings, numbers and flags by their capability names,
// strings filled in with their numbers, and control strings without the
// padding marks ("$<5>") that only tputs understands. Only this part of the
// host includes the terminfo header, whose capability macros ("lines",
// "columns") would change every name of that spelling after it.
#pragma once

#include <stddef.h>

// Loads the description of the type TERM names, for the terminal on the
// given descriptor (its size, with LINES and COLUMNS). On failure, reason
// is 0 when the type is not known, -1 when no description can be found.
bool TerminfoLoad(int terminal, int& reason);

// Forgets the loaded description.
void TerminfoUnload();

// The string of a capability; nullptr when the terminal has none (absent,
// cancelled, or empty). Each C1 control in it (80h to 9Fh, as the 8-bit
// entries write CSI) comes in its 7-bit form, ESC and the byte less 40h:
// the screen is drawn in UTF-8, where a raw C1 byte garbles the glyphs.
const char* TerminfoString(const char* capability);

// Whether the terminal has the flag.
bool TerminfoFlag(const char* capability);

// A number of the terminal's; 0 when it has none.
int TerminfoNumber(const char* capability);

// A capability's string with its numbers filled in; nullptr when that fails.
// The result lasts until the next call.
const char* TerminfoFill(const char* text, int first, int second = 0);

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
