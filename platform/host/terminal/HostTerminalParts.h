// The pieces of the host terminal that work without taking a real terminal:
// the plain lines that the emulated screen leaves behind when the program
// ends, the checks that a terminal can show the screen at all, and the times
// a pause keeps to.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <time.h>

#include "platform/host/terminal/HostFrame.h"

// Writes the rows of the frame above its cursor into out as UTF-8 lines, each
// ended by a newline with its trailing blanks trimmed; at most size bytes,
// never cut inside a line's glyph. Returns the number of bytes written.
size_t HostFrameLines(const HostFrame& frame, char* out, size_t size);

// Writes text from outside the program (the environment, names) into out
// as a message shows it, so that nothing in it reaches the terminal as a
// control: characters in UTF-8 as they are; a backslash doubled; and each
// byte a terminal would act on (C0 controls, DEL, C1 controls whether in
// UTF-8 or as one byte) or that is no UTF-8 as an escape of the kind a
// shell reads back in $'...': \e, \a, \b, \t, \n, \v, \f, \r, else \xHH.
// At most size bytes with the NUL; what does not fit ends in "...", never
// cut inside an escape or a character. Returns out.
const char* HostVisibleText(const char* text, char* out, size_t size);

// The largest terminal the program takes on, in rows and in columns.
constexpr int HostLargestSide = 1000;

// Whether a terminal can be taken on at the size the screen uses: the size
// the terminal reports, or, where it reports none (0), the size its
// description gives, which the terminfo library takes from LINES and
// COLUMNS (nullptr when unset) when they are numbers. When not, why says
// what is wrong, naming the variable where the size came from one.
bool HostSizeUsable(long reportedRows, long reportedColumns, long describedRows,
                    long describedColumns, const char* linesVariable, const char* columnsVariable,
                    char* why, size_t size);

// The stack the program needs once it shows its screen: reading the
// terminal's description alone takes about 110 KiB.
constexpr size_t HostStackNeeded = 256 * 1024;

// Whether the process's stack may grow to the given size: the soft limit is
// raised as far as the hard limit allows. When it cannot, why says so.
bool HostStackUsable(size_t needed, char* why, size_t size);

// Whether the terminal on the given descriptor can show the screen: TERM names a
// type whose description can be read, the type can move the cursor, and the
// size is usable. When not, why says what is wrong (TERM unset, the type
// unknown, no descriptor left to read its description, no cursor
// addressing, too large).
// When it can, the type's description stays loaded as the current terminal
// (terminfo's setupterm), for its control strings and key strings.
bool HostTerminalUsable(int terminal, char* why, size_t size);

// The time ms milliseconds after start, on the monotonic clock: where a
// pause ends.
struct timespec HostTimeAfter(const struct timespec& start, uint16_t ms);

// The time left from now until end, in rest; false once end has passed (at
// end itself, none is left and it is true).
bool HostTimeLeft(const struct timespec& end, const struct timespec& now, struct timespec& rest);
