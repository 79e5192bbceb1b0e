// The host terminal: shows the emulated machine's 80x25 screen on the real
// terminal (over its terminfo description) and turns the real keyboard into
// named host keys.
//
// It takes over the real terminal the first time the program waits for a key
// or asks whether one is waiting, and gives it back exactly as it was when the
// program ends or a terminating signal arrives.
#pragma once

#include <stdint.h>

#include "platform/host/terminal/HostFrame.h"
#include "platform/host/terminal/HostKey.h"

// Names the machine whose screen is shown and the program (for messages).
void HostTerminalAttach(HostPaint paint, const char* programName);

// True when a key is waiting; brings the real terminal up to date first.
bool HostKeyWaiting();

// Waits for a key and takes it; brings the real terminal up to date first.
HostKey HostTakeKey();

// Both end the program when the terminal is gone (end of input, a hang-up,
// a read or write that fails): the terminal gets its settings back, one line
// on standard error says so, and the exit status is 1. Both act on a stop,
// a continue and a resize: after a continue or a resize the whole screen is
// drawn again.

// Called when the machine is about to blank its whole screen. Before the
// real terminal is taken, that is where the plain lines of the start-up
// ("Cannot Open " and the name) end and viewing begins, so the terminal is
// checked here: one that cannot show the screen is refused, with those lines
// left in the normal screen, and the program ends with status 1; one that
// can has them left there now, before it is taken, so that they are still
// there after the program ends.
void HostTerminalCheckBeforeViewing();

// Acts on a stop, a continue or a resize that arrived meanwhile, without
// waiting and without reading any key (keys typed meanwhile stay for later).
// Long work that does not wait for a key (a folder of many names) calls it
// every few milliseconds, so that such signals act at once.
void HostTerminalActOnSignals();

// Tells the user a line on standard error, after the program's name: at once
// while the real terminal is not taken, else once it has been given back, so
// that the line neither lands on the screen nor is lost with it.
void HostTerminalTell(const char* line);

// Sounds the real terminal's bell, in order with the screen.
void HostBell();

// Gives the real terminal back as it was (when it was taken) and leaves the
// emulated rows above the emulated cursor in the normal screen as plain lines
// (none when the program ends at the notice of a terminal too small, whose
// screen was never seen); then what was told meanwhile (HostTerminalTell).
// False when those lines could not all be written (standard output full or
// closed): the program then ends with status 1.
bool HostTerminalEnd();
