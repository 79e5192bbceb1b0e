// The IBM PC's key codes as IBMKYBD's ReadKey gives them: the character for
// a key that has one, 128 plus the BIOS scan code for a key that has none.
// Named here once for the key table and its tests; the keys every machine
// has (Enter, Space, the control characters) are the core's
// (core/Terminal.h, core/KeyTable.h).
#pragma once

#include "core/KeyTable.h"
#include "core/Terminal.h"

enum IBMKey : KeyCode {
    KeyHome = 128 + 71,
    KeyUp = 128 + 72,
    KeyPageUp = 128 + 73,
    KeyLeft = 128 + 75,
    KeyRight = 128 + 77,
    KeyEnd = 128 + 79,
    KeyDown = 128 + 80,
    KeyPageDown = 128 + 81,
};
