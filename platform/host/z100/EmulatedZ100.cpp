#include "platform/host/z100/EmulatedZ100.h"

#include <string.h>

#include "platform/Dos.h"
#include "platform/Z100Graphics.h"
#include "platform/Z100Rom.h"
#include "platform/host/terminal/HostTerminal.h"

namespace {

// The console's keyboard queue: keys taken from the host wait here until
// DOS input takes them, so the input-status check and direct console input
// look at the same keys. A fixed ring, as a keyboard buffer is, so that
// taking a key never needs memory; a key that finds it full is dropped.
struct KeyRing {
    static constexpr size_t Size = 64;
    uint8_t Codes[Size];
    size_t First = 0;
    size_t Count = 0;

    bool empty() const { return Count == 0; }
    uint8_t front() const { return Codes[First]; }
    void pop_front() {
        First = (First + 1) % Size;
        --Count;
    }
    void push_back(uint8_t code) {
        if (Count < Size) {
            Codes[(First + Count) % Size] = code;
            ++Count;
        }
    }
    void clear() { First = Count = 0; }
};

// The emulated Z-100: its console, its keyboard queue, and what the last
// paint showed, and into which frame (the host asks for a frame every time
// it waits for a key, mostly with nothing changed since the last one, so the
// cells are painted again only when the console's changed).
struct Machine {
    Z100Console Console;
    KeyRing KeyQueue;
    Z100Cell PaintedCells[Z100Console::StatusLine * Z100Console::Columns] = {};
    const HostFrame* PaintedFrame = nullptr;
};

Machine Z100;

void Queue(const HostKey& key) {
    uint8_t code = 0;
    if (Z100KeyCode(key, code)) {
        Z100.KeyQueue.push_back(code);
    }
}

// The Z-100's own keys for the host keys that have a counterpart; a row per
// key. Printable characters and Ctrl with letters come as themselves.
struct KeyRow {
    HostKeyName Name;
    uint8_t Code;
};

constexpr KeyRow KeyTable[] = {
    {HostKeyName::Enter, 0x0D},      // RETURN
    {HostKeyName::Tab, 0x09},        // TAB
    {HostKeyName::Escape, 0x1B},     // ESC
    {HostKeyName::Backspace, 0x08},  // BACK SPACE
    {HostKeyName::Delete, 0x7F},     // DELETE
    {HostKeyName::F1, 0x95},         // HELP
    {HostKeyName::Up, 0xA5},         // Up arrow
    {HostKeyName::Down, 0xA6},       // Down arrow
    {HostKeyName::Right, 0xA7},      // Right arrow
    {HostKeyName::Left, 0xA8},       // Left arrow
    {HostKeyName::Home, 0xA9},       // HOME
    {HostKeyName::ShiftUp, 0xE5},    // Shift and Up arrow
    {HostKeyName::ShiftDown, 0xE6},  // Shift and Down arrow
};

}  // namespace

char32_t Z100Glyph(const Z100Cell& cell) {
    const uint8_t ch = cell.Char;
    if (cell.Graphics && ch >= Z100FirstGraphic && ch <= Z100LastGraphic) {
        return Z100GraphicsGlyphs[ch - Z100FirstGraphic];
    }
    if (ch < 0x20) {
        return U'\u2400' + ch;  // the control pictures: NUL, SOH, ... US
    }
    if (ch == 0x7F) {
        return U'\u2421';  // DEL
    }
    if (ch > 0x7F) {
        return U'\uFFFD';  // the console's character set has 7 bits
    }
    return ch;
}

bool Z100KeyCode(const HostKey& key, uint8_t& code) {
    if (key.Alt) {
        code = Z100NoSuchKey;  // the Z-100 keyboard has no Alt key
        return true;
    }
    if (key.Name == HostKeyName::Char) {
        // Characters beyond ASCII, which the Z-100 keyboard cannot type,
        // must not pose as its special keys (codes of 80h and up).
        code = key.Char < 0x80 ? static_cast<uint8_t>(key.Char) : Z100NoSuchKey;
        return true;
    }
    for (const KeyRow& row : KeyTable) {
        if (row.Name == key.Name) {
            code = row.Code;
            return true;
        }
    }
    // End, Page Up, Page Down, Insert and F2 to F12: the Z-100 keyboard has
    // no such keys; nor are bytes the host could not decode any key.
    code = Z100NoSuchKey;
    return true;
}

// The host cell of every console cell, by its graphics mode, reverse video
// and character, worked out once.
struct ConsoleLooks {
    HostCell Of[2][2][256];
    ConsoleLooks() {
        for (int graphics = 0; graphics < 2; ++graphics) {
            for (int reverse = 0; reverse < 2; ++reverse) {
                for (int ch = 0; ch < 256; ++ch) {
                    Z100Cell cell;
                    cell.Char = static_cast<uint8_t>(ch);
                    cell.Reverse = reverse != 0;
                    cell.Graphics = graphics != 0;
                    Of[graphics][reverse][ch] = HostCell{Z100Glyph(cell), cell.Reverse};
                }
            }
        }
    }
};

void Z100Paint(HostFrame& frame) {
    static const ConsoleLooks looks;
    if (&frame != Z100.PaintedFrame ||
        memcmp(Z100.PaintedCells, Z100.Console.AllCells(), sizeof Z100.PaintedCells) != 0) {
        memcpy(Z100.PaintedCells, Z100.Console.AllCells(), sizeof Z100.PaintedCells);
        Z100.PaintedFrame = &frame;
        for (int row = 1; row <= Z100Console::StatusLine; ++row) {
            for (int column = 1; column <= Z100Console::Columns; ++column) {
                const Z100Cell& cell = Z100.Console.Cell(row, column);
                frame.Cells[row - 1][column - 1] = looks.Of[cell.Graphics][cell.Reverse][cell.Char];
            }
        }
    }
    frame.CursorRow = Z100.Console.CursorRow();
    frame.CursorColumn = Z100.Console.CursorColumn();
    frame.CursorVisible = Z100.Console.CursorVisible();
}

// Far call FE01h:0019h: one byte to the console. A bell the byte sounds goes
// to the host terminal, in order with the screen.
void MonitorOutputChar(uint8_t ch) {
    if (ch == 'E' && Z100.Console.ParseState() == Z100ParseState::Escape) {
        HostTerminalCheckBeforeViewing();  // ESC E: clear the display
    }
    const unsigned bells = Z100.Console.Bells();
    Z100.Console.Write(ch);
    if (Z100.Console.Bells() != bells) {
        HostBell();
    }
}

// INT 21h function 06h: the byte to the console.
void DosDirectConsoleOutput(uint8_t ch) {
    MonitorOutputChar(ch);
}

// INT 21h function 07h: the next key, waiting on the host keyboard while
// none is queued.
uint8_t DosDirectConsoleInput() {
    while (Z100.KeyQueue.empty()) {
        Queue(HostTakeKey());
    }
    const uint8_t code = Z100.KeyQueue.front();
    Z100.KeyQueue.pop_front();
    return code;
}

// INT 21h function 0Bh: FFh when a key waits. Keys the host has are moved
// into the queue first, so function 07h then returns at once.
uint8_t DosInputStatus() {
    while (Z100.KeyQueue.empty() && HostKeyWaiting()) {
        Queue(HostTakeKey());
    }
    return Z100.KeyQueue.empty() ? 0x00 : 0xFF;
}

void EmulatedZ100Reset() {
    Z100.Console.Reset();
    Z100.PaintedFrame = nullptr;
    Z100.KeyQueue.clear();
}

const Z100Console& EmulatedZ100Screen() {
    return Z100.Console;
}

void EmulatedZ100QueueKey(uint8_t code) {
    Z100.KeyQueue.push_back(code);
}
