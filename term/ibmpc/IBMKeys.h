// The IBM PC's key codes as IBMKYBD's ReadKey gives them: the character for
// a key that has one, 128 plus the BIOS scan code for a key that has none.
// Named here once for the key table and its tests; Enter is the core's
// KeyEnter (core/Terminal.h).
#pragma once

#include "core/Terminal.h"

enum IBMKey : KeyCode {
    KeyCtrlC = 3,
    KeyCtrlD = 4,
    KeyCtrlE = 5,
    KeyCtrlR = 18,
    KeyCtrlU = 21,
    KeyCtrlX = 24,
    KeySpace = 32,
    KeyHome = 128 + 71,
    KeyUp = 128 + 72,
    KeyPageUp = 128 + 73,
    KeyLeft = 128 + 75,
    KeyRight = 128 + 77,
    KeyEnd = 128 + 79,
    KeyDown = 128 + 80,
    KeyPageDown = 128 + 81,
};
