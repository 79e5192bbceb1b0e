// Stands in for the host terminal (the real terminal) under an emulated
// machine, the Z-100's or the PC's: each wait for a key asks the test's
// script for the next key, and bells and checks are counted.
#pragma once

#include <functional>

#include "platform/host/terminal/HostTerminal.h"

namespace hostdouble {

// Called whenever the machine waits for a key: the test looks at the screen
// and gives the key. Without a script, a wait is a failure.
extern std::function<HostKey()> NextKey;
// Answered by HostKeyWaiting.
extern std::function<bool()> KeyWaiting;
extern int KeysTaken;
extern int Bells;
// How many times the machine had the terminal checked before viewing (on
// clearing its screen), and what it attached to the host terminal.
extern int Checks;
extern HostPaint AttachedPaint;
extern const char* AttachedName;

void Reset();

inline HostKey Named(HostKeyName name) {
    return HostKey{name, 0};
}
inline HostKey Char(uint8_t ch) {
    return HostKey{HostKeyName::Char, ch};
}

}  // namespace hostdouble
