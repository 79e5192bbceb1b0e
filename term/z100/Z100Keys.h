// The Z-100's key codes as Z100KYBD's ReadKey gives them: the byte the
// keyboard sends, a character's code or one of the codes of 80h and above
// for the keys without one. Named here once for the key table and its tests;
// the keys every machine has (the control characters, Space) are the core's
// (core/KeyTable.h).
#pragma once

#include "core/KeyTable.h"
#include "core/Terminal.h"

enum Z100Key : KeyCode {
    KeyReturn = KeyEnter,  // 0Dh, the core's Enter
    KeyHelp = 0x95,
    KeyUp = 0xA5,
    KeyDown = 0xA6,
    KeyRight = 0xA7,
    KeyLeft = 0xA8,
    KeyHome = 0xA9,
    KeyShiftUp = 0xE5,
    KeyShiftDown = 0xE6,
};
