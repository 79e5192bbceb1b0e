// Z100KYBD: the keyboard half of the terminal interface on the Zenith Z-100.
// Keys come one byte each through DOS; the special keys have codes of their
// own from 80h up, with no prefix byte.
#include "core/Terminal.h"
#include "platform/Dos.h"

namespace {

constexpr uint8_t Esc = 0x1B;

}  // namespace

// ESC y ?: the reset form of the console's mode "?".
void InitKeyboard() {
    WriteChar(Esc);
    WriteChar('y');
    WriteChar('?');
}

// ESC x ?: the set form of the same mode, as the console had it.
void ResetKeyboard() {
    WriteChar(Esc);
    WriteChar('x');
    WriteChar('?');
}

// DOS direct console input without echo: waits for a key, takes it from the
// same queue the input-status check looks at, and lets Ctrl-C through as 03h.
KeyCode ReadKey() {
    return DosDirectConsoleInput();
}

// The Z-100 keyboard types ASCII only; its codes of 80h and up are its
// special keys.
uint32_t TypedCharacter() {
    return 0;
}
