// The real terminal's screen, as the host terminal shows the emulated one.
// The host terminal's key reading and pause (HostTerminal.cpp) call it; it
// draws, takes and gives back the terminal, and acts on signals.
//
// It takes the terminal when first asked to (HostTty, HostSignals), draws the
// emulated screen on it over the terminal's control strings (HostScreen), or,
// where the terminal is smaller than the screen, a notice of the size needed
// in its place, and gives it back exactly as it was at the end.
#pragma once

#include "platform/host/terminal/HostFrame.h"

// The machine whose screen is shown, and the program's name for messages.
void HostDisplayAttach(HostPaint paint, const char* programName);

// Whether a machine is attached.
bool HostDisplayAttached();

// Checks, once, that the terminal can show the screen, without changing
// anything there; when it cannot, the lines the machine wrote so far are
// left, one line on standard error says why, and the program ends with
// status 1. When it can, those lines are left in the normal screen now.
void HostDisplayCheckAndLeaveStartLines();

// Takes the terminal when it is not yet taken; true when it was taken now.
bool HostDisplayTakeOver();
bool HostDisplayTaken();

// Brings the real screen up to date with the emulated one (or the notice).
void HostDisplayDraw();

// Whether the notice shows in place of the screen.
bool HostDisplayNoticeShown();

// A line for standard error, after the program's name: at once while the
// terminal is not taken, else kept until it has been given back.
void HostDisplayTell(const char* line);

// Sounds the bell, after what is drawn so far.
void HostDisplayBell();

// Acts on the stops, continues and resizes noted meanwhile.
void HostDisplayActOnSignals();

// The terminal is gone: the settings go back as far as it still takes them,
// one line says so, and the program ends with status 1.
[[noreturn]] void HostDisplayExitGone();

// Gives the terminal back and leaves the emulated rows above the emulated
// cursor as plain lines; false when they could not all be written.
bool HostDisplayEnd();
