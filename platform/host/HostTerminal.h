// The host terminal: shows the emulated machine's 80x25 screen on the real
// terminal (over its terminfo description) and turns the real keyboard into
// named host keys.
//
// It takes over the real terminal the first time the program waits for a key
// or asks whether one is waiting, and gives it back exactly as it was when the
// program ends or a terminating signal arrives.
#pragma once

#include <stdint.h>

// One cell of the emulated screen as the host shows it, in four bytes that
// are all its value: cells compare, and rows are copied and compared, as
// plain memory.
struct HostCell {
    char32_t Glyph : 31;  // the Unicode character to show
    bool Reverse : 1;     // shown in reverse video
};
static_assert(sizeof(HostCell) == 4, "a cell is four bytes without padding");

// A picture of the emulated screen: rows 1 to 25, columns 1 to 80 (stored
// from index 0), and where its cursor stands, counted from 1.
struct HostFrame {
    HostCell Cells[25][80];
    int CursorRow;
    int CursorColumn;
    bool CursorVisible;
};

// The emulated machine paints its screen into a frame when asked.
typedef void (*HostPaint)(HostFrame& frame);

// Keys as the host reads them, before a machine turns them into its own codes.
enum class HostKeyName : uint8_t {
    None,  // bytes the host could not decode: a key without a command
    Char,  // a byte: printable characters and Ctrl with letters (1 to 26)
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
    uint8_t Char;      // the byte, for HostKeyName::Char
    bool Alt = false;  // held with Alt (the terminal sent ESC and the key at once)
};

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

// The machine is about to blank its whole screen. Before the real terminal
// is taken, that is where the plain lines of the start-up ("Cannot Open "
// and the name) end and viewing begins: a terminal that cannot show the
// screen is refused here, with those lines left in the normal screen.
void HostScreenClearing();

// Acts on a stop, a continue or a resize that arrived meanwhile, without
// waiting and without reading any key (keys typed meanwhile stay for later).
// Long work that does not wait for a key (a folder of many names) calls it
// every few milliseconds, so that such signals act at once.
void HostTerminalAttend();

// Sounds the real terminal's bell, in order with the screen.
void HostBell();

// Gives the real terminal back as it was (when it was taken) and leaves the
// emulated rows above the emulated cursor in the normal screen as plain lines.
// False when those lines could not all be written (standard output full or
// closed): the program then ends with status 1.
bool HostTerminalEnd();
