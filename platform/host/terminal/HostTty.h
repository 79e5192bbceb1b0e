// The real terminal as a device: the descriptors the keys come from and the
// screen goes to, its settings as they were and the program's own modes, and
// the bytes that take it into full-screen mode and give it back.
//
// Save, take over, give back: the settings as they were are saved when the
// terminal is taken, and giving it back puts them (and the screen's modes)
// back. Giving back is async-signal-safe and never waits long, since a signal
// handler calls it and a terminal that takes no more output (a stalled link)
// must not keep the program from ending.
#pragma once

#include <stddef.h>
#include <sys/types.h>
#include <time.h>

#include "platform/host/terminal/HostTerminfo.h"

// Chooses the terminal: standard input and standard output, or the
// controlling terminal (/dev/tty) for both when standard input is not a
// terminal (the file comes through a pipe). False, with the reason, when
// there is no terminal to show the screen on or to read keys from.
bool HostTtyChoose(char* why, size_t size);

// The descriptors chosen: keys are read from the one, the screen is written
// to the other (with HostTtyWriteNow).
int HostTtyIn();
int HostTtyOut();

// Takes the terminal: saves its settings as they were, puts the program's
// own modes, and prepares the bytes that give it back (for a terminal of the
// given lines). HostTtyFullScreenBytes are then to be sent.
void HostTtyTakeOver(int lines);

// The terminal changed its size: the bytes that give it back follow it.
void HostTtyResized(int lines);

// Back in the program's own modes after a stop; HostTtyFullScreenBytes are
// then to be sent again.
void HostTtyTakeBack();

// Gives the terminal back as it was: the bytes that leave full-screen mode,
// as far as the terminal takes them within a few tens of milliseconds, then
// the settings as they were. Async-signal-safe.
void HostTtyGiveBack();

// Gives back only the settings: the screen has left full-screen mode already
// (HostScreen::Leave, followed by HostTtyEndBytes).
void HostTtyGiveBackSettings();

// The bytes that enter full-screen mode: the alternate screen and the
// keypad's application mode (whose key strings the decoder knows).
const ControlBytes& HostTtyFullScreenBytes();

// The bytes that leave it once the screen itself has been left as it should
// (whole scrolling region, normal attributes, the cursor shown on the last
// line): the keypad's normal mode and the normal screen.
const ControlBytes& HostTtyEndBytes();

// Whether the terminal has an alternate screen (smcup).
bool HostTtyHasAlternateScreen();

// Whether the screen is drawn on the terminal of standard output.
bool HostTtyOutIsStandardOutput();

// Writes the bytes to the terminal as far as it takes them. Whenever it
// takes none for now, wait() waits for room its own way and answers whether
// to go on. False when a write failed (errno says why). Async-signal-safe
// where wait() is.
bool HostTtyWrite(const char* bytes, size_t length, bool (*wait)());

// The end of a wait of the given milliseconds (less than a second) from now,
// and the whole milliseconds left from now until such an end (none or fewer
// once it has come): giving back waits that way. Async-signal-safe.
struct timespec HostTtyDeadline(const struct timespec& now, long milliseconds);
long HostTtyMillisecondsLeft(const struct timespec& deadline, const struct timespec& now);

// One write to the terminal that never waits: how many bytes it took now,
// or -1 with errno (EAGAIN when it takes none now). Async-signal-safe.
ssize_t HostTtyWriteNow(const char* bytes, size_t length);
