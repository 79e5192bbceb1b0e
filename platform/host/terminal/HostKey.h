// Keys as the host terminal reads them from the real keyboard, before an
// emulated machine turns them into its own key codes. At the bottom of the
// host terminal, beside the frame.
#pragma once

#include <stdint.h>

// Keys as the host reads them, before a machine turns them into its own codes.
enum class HostKeyName : uint8_t {
    None,  // bytes the host could not decode: a key without a command
    Char,  // a character: printable ones, in Unicode, and Ctrl with letters (1 to 26)
    Enter,
    Tab,
    Escape,
    Backspace,  // the host's DEL byte (7Fh) and the Backspace key
    Up,
    Down,
    Left,
    Right,
    ShiftUp,
    ShiftDown,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
};

struct HostKey {
    HostKeyName Name;
    char32_t Char;     // the character, for HostKeyName::Char
    bool Alt = false;  // held with Alt (the terminal sent ESC and the key at once)
};
