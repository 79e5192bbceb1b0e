// The emulated IBM PC: the BIOS video and keyboard services over 4000 bytes
// of text video memory, and the DOS console functions that vuer-ibm uses.

#include "platform/host/pc/EmulatedPc.h"

#include <string.h>

#include "platform/Bios.h"
#include "platform/Cp437.h"
#include "platform/Dos.h"
#include "platform/host/terminal/HostTerminal.h"

namespace {

constexpr int Rows = 25;
constexpr int Columns = 80;
constexpr uint8_t Blank = 0x20;
constexpr uint8_t Normal = 0x07;  // light grey on black
constexpr uint16_t MonochromeSegment = 0xB000;
constexpr uint16_t ColourSegment = 0xB800;

// The keyboard buffer holds BIOS key words, taken oldest first. (The BIOS
// holds 15; the host holds more so that a test can queue a long sequence.)
constexpr int KeyBufferSize = 64;

// The emulated PC: its screen (video memory, the mode and cursor bytes of
// the BIOS data area), the bells rung, its keyboard, whether a host terminal
// shows it, and what the last paint showed, and into which frame.
struct Machine {
    uint8_t Video[PcVideoBytes] = {};
    uint8_t VideoMode = 3;                            // 0040h:0049h
    uint8_t CursorRow[8] = {}, CursorColumn[8] = {};  // 0040h:0050h, one per display page
    int Bells = 0;
    uint16_t KeyBuffer[KeyBufferSize] = {};
    int KeyHead = 0;
    int KeyCount = 0;
    // DOS direct console input hands out a key without a character in two
    // calls: 0, then the scan code.
    bool HaveScanCode = false;
    uint8_t PendingScanCode = 0;
    bool HostAttached = false;
    uint8_t PaintedVideo[PcVideoBytes] = {};
    const HostFrame* PaintedFrame = nullptr;
};

Machine Pc;

// How each attribute byte shows: dark on light is reverse video, and a
// foreground the same as the background (without intensity) hides the
// character. Each attribute leads to the host cells of the 256 characters
// in its look: normal, reverse, or hidden (all blank).
struct AttributeLooks {
    HostCell Normal[256], Reverse[256], Hidden[256];
    const HostCell* Of[256];
    AttributeLooks() {
        for (int character = 0; character < 256; ++character) {
            Normal[character] = HostCell{Cp437Glyphs[character], false};
            Reverse[character] = HostCell{Cp437Glyphs[character], true};
            Hidden[character] = HostCell{U' ', false};
        }
        for (int attribute = 0; attribute < 256; ++attribute) {
            int foreground = attribute & 0x07;
            int background = (attribute >> 4) & 0x07;
            bool hidden = foreground == background && (attribute & 0x08) == 0;
            Of[attribute] = hidden ? Hidden : background > foreground ? Reverse : Normal;
        }
    }
} const Looks;

uint8_t* Cell(int row, int column) {
    return &Pc.Video[(row * Columns + column) * 2];
}

void BlankCells(int top, int left, int bottom, int right, uint8_t attribute) {
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            Cell(r, c)[0] = Blank;
            Cell(r, c)[1] = attribute;
        }
    }
}

void CopyRow(int from, int to, int left, int right) {
    memmove(Cell(to, left), Cell(from, left), static_cast<size_t>(right - left + 1) * 2);
}

// The scroll services share their window rules: the window is clamped to the
// screen; 0 lines, or as many lines as the window has rows or more, blank it.
enum class Direction { Up, Down };

void ScrollWindow(Direction direction, uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left,
                  uint8_t bottom, uint8_t right) {
    int b = bottom < Rows ? bottom : Rows - 1;
    int r = right < Columns ? right : Columns - 1;
    if (top > b || left > r)
        return;
    int height = b - top + 1;
    if (lines == 0 || lines >= height) {
        if (Pc.HostAttached)
            HostTerminalCheckBeforeViewing();
        BlankCells(top, left, b, r, attribute);
        return;
    }
    if (direction == Direction::Up) {
        for (int row = top; row + lines <= b; ++row)
            CopyRow(row + lines, row, left, r);
        BlankCells(b - lines + 1, left, b, r, attribute);
    } else {
        for (int row = b; row - lines >= top; --row)
            CopyRow(row - lines, row, left, r);
        BlankCells(top, left, top + lines - 1, r, attribute);
    }
}

uint16_t ActiveSegment() {
    return Pc.VideoMode == 7 ? MonochromeSegment : ColourSegment;
}

// False when the buffer is full: the key is not taken, and stays with the
// caller until the machine has room for it.
bool PushKey(uint16_t word) {
    if (Pc.KeyCount == KeyBufferSize)
        return false;
    Pc.KeyBuffer[(Pc.KeyHead + Pc.KeyCount) % KeyBufferSize] = word;
    ++Pc.KeyCount;
    return true;
}

uint16_t PopKey() {
    uint16_t word = Pc.KeyBuffer[Pc.KeyHead];
    Pc.KeyHead = (Pc.KeyHead + 1) % KeyBufferSize;
    --Pc.KeyCount;
    return word;
}

void SoundBell() {
    ++Pc.Bells;
    if (Pc.HostAttached)
        HostBell();
}

// Scan codes of the US keyboard for each ASCII character: the key that
// types it (with Shift or Ctrl as needed).
const uint8_t AsciiScanCodes[128] = {
    0x03, 0x1E, 0x30, 0x2E,
    0x20, 0x12, 0x21, 0x22,  // Ctrl-2 (NUL), Ctrl-A .. Ctrl-G
    0x23, 0x17, 0x24, 0x25,
    0x26, 0x32, 0x31, 0x18,  // Ctrl-H .. Ctrl-O
    0x19, 0x10, 0x13, 0x1F,
    0x14, 0x16, 0x2F, 0x11,  // Ctrl-P .. Ctrl-W
    0x2D, 0x15, 0x2C, 0x1A,
    0x2B, 0x1B, 0x07, 0x0C,  // Ctrl-X Ctrl-Y Ctrl-Z Ctrl-[ Ctrl-\ Ctrl-] Ctrl-6 Ctrl--
    0x39, 0x02, 0x28, 0x04,
    0x05, 0x06, 0x08, 0x28,  // space ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D,
    0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04,
    0x05, 0x06, 0x07, 0x08,  // 0 1 2 3 4 5 6 7
    0x09, 0x0A, 0x27, 0x27,
    0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E,
    0x20, 0x12, 0x21, 0x22,  // @ A B C D E F G
    0x23, 0x17, 0x24, 0x25,
    0x26, 0x32, 0x31, 0x18,  // H I J K L M N O
    0x19, 0x10, 0x13, 0x1F,
    0x14, 0x16, 0x2F, 0x11,  // P Q R S T U V W
    0x2D, 0x15, 0x2C, 0x1A,
    0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E,
    0x20, 0x12, 0x21, 0x22,  // ` a b c d e f g
    0x23, 0x17, 0x24, 0x25,
    0x26, 0x32, 0x31, 0x18,  // h i j k l m n o
    0x19, 0x10, 0x13, 0x1F,
    0x14, 0x16, 0x2F, 0x11,  // p q r s t u v w
    0x2D, 0x15, 0x2C, 0x1A,
    0x2B, 0x1B, 0x29, 0x0E,  // x y z { | } ~ Ctrl-Backspace (DEL)
};

// The keys that are not characters of the table above, and the scan code
// each gives with Alt (with no character; those from 85h up are the
// enhanced keyboard's, as are F11 and F12 themselves).
struct NamedKey {
    HostKeyName Name;
    uint8_t Character;
    uint8_t ScanCode;
    uint8_t AltScanCode;
};
const NamedKey NamedKeys[] = {
    {HostKeyName::Enter, 0x0D, 0x1C, 0x1C},      // Enter
    {HostKeyName::Tab, 0x09, 0x0F, 0xA5},        // Tab
    {HostKeyName::Escape, 0x1B, 0x01, 0x01},     // Esc
    {HostKeyName::Backspace, 0x08, 0x0E, 0x0E},  // Backspace
    {HostKeyName::Up, 0x00, 0x48, 0x98},         // Up arrow
    {HostKeyName::Down, 0x00, 0x50, 0xA0},       // Down arrow
    {HostKeyName::Left, 0x00, 0x4B, 0x9B},       // Left arrow
    {HostKeyName::Right, 0x00, 0x4D, 0x9D},      // Right arrow
    {HostKeyName::ShiftUp, 0x00, 0x48, 0x98},    // Shift with the grey Up arrow: the same as Up
    {HostKeyName::ShiftDown, 0x00, 0x50, 0xA0},  // Shift with the grey Down arrow: the same as Down
    {HostKeyName::Home, 0x00, 0x47, 0x97},       // Home
    {HostKeyName::End, 0x00, 0x4F, 0x9F},        // End
    {HostKeyName::PageUp, 0x00, 0x49, 0x99},     // PgUp
    {HostKeyName::PageDown, 0x00, 0x51, 0xA1},   // PgDn
    {HostKeyName::Insert, 0x00, 0x52, 0xA2},     // Ins
    {HostKeyName::Delete, 0x00, 0x53, 0xA3},     // Del
    {HostKeyName::F1, 0x00, 0x3B, 0x68},         // F1
    {HostKeyName::F2, 0x00, 0x3C, 0x69},         // F2
    {HostKeyName::F3, 0x00, 0x3D, 0x6A},         // F3
    {HostKeyName::F4, 0x00, 0x3E, 0x6B},         // F4
    {HostKeyName::F5, 0x00, 0x3F, 0x6C},         // F5
    {HostKeyName::F6, 0x00, 0x40, 0x6D},         // F6
    {HostKeyName::F7, 0x00, 0x41, 0x6E},         // F7
    {HostKeyName::F8, 0x00, 0x42, 0x6F},         // F8
    {HostKeyName::F9, 0x00, 0x43, 0x70},         // F9
    {HostKeyName::F10, 0x00, 0x44, 0x71},        // F10
    {HostKeyName::F11, 0x00, 0x85, 0x8B},        // F11 (enhanced keyboard)
    {HostKeyName::F12, 0x00, 0x86, 0x8C},        // F12 (enhanced keyboard)
};

uint16_t KeyWord(uint8_t character, uint8_t scanCode) {
    return static_cast<uint16_t>(scanCode << 8 | character);
}

// The word of the key that types an ASCII character, held with Alt (Shift
// and Ctrl make no difference then): no character and the key's scan code,
// except on the top row, whose keys have scan codes of Alt's own, and the
// space bar, which gives its blank as without Alt.
uint16_t AltKeyWord(uint8_t character) {
    constexpr uint8_t Key1 = 0x02, KeyEquals = 0x0D, SpaceBar = 0x39;
    constexpr uint8_t AltKey1 = 0x78;  // Alt-1 .. Alt-0, Alt-- and Alt-= follow
    const uint8_t scanCode = AsciiScanCodes[character];
    if (scanCode == SpaceBar)
        return KeyWord(' ', SpaceBar);
    if (scanCode >= Key1 && scanCode <= KeyEquals)
        return KeyWord(0, static_cast<uint8_t>(scanCode - Key1 + AltKey1));
    return KeyWord(0, scanCode);
}

// Teletype output for DOS console output: the character at the cursor, the
// cursor moving on and wrapping, the whole screen scrolling at the bottom.
void TeletypeLineFeed() {
    if (Pc.CursorRow[0] < Rows - 1) {
        ++Pc.CursorRow[0];
    } else {
        ScrollWindow(Direction::Up, 1, Normal, 0, 0, Rows - 1, Columns - 1);
    }
}

void TeletypeOutput(uint8_t ch) {
    uint8_t& row = Pc.CursorRow[0];
    uint8_t& column = Pc.CursorColumn[0];
    if (row >= Rows)
        row = Rows - 1;
    if (column >= Columns)
        column = Columns - 1;
    switch (ch) {
    case 7: SoundBell(); return;
    case 8:
        if (column > 0)
            --column;
        return;
    case 10: TeletypeLineFeed(); return;
    case 13: column = 0; return;
    default: break;
    }
    Cell(row, column)[0] = ch;
    if (++column == Columns) {
        column = 0;
        TeletypeLineFeed();
    }
}

}  // namespace

void EmulatedPcReset(uint8_t mode, uint8_t row, uint8_t column) {
    Pc.VideoMode = mode;
    BlankCells(0, 0, Rows - 1, Columns - 1, Normal);
    memset(Pc.CursorRow, 0, sizeof Pc.CursorRow);
    memset(Pc.CursorColumn, 0, sizeof Pc.CursorColumn);
    Pc.CursorRow[0] = row;
    Pc.CursorColumn[0] = column;
    Pc.KeyHead = 0;
    Pc.KeyCount = 0;
    Pc.HaveScanCode = false;
    Pc.PendingScanCode = 0;
    Pc.Bells = 0;
    Pc.PaintedFrame = nullptr;
}

void EmulatedPcStartUp() {
    EmulatedPcReset(3, 0, 0);
}

void EmulatedPcAttachHost(const char* programName) {
    Pc.HostAttached = true;
    HostTerminalAttach(EmulatedPcPaint, programName);
}

const uint8_t* EmulatedPcVideo() {
    return Pc.Video;
}

uint16_t PcKeyWord(HostKey key) {
    if (key.Name == HostKeyName::Char) {
        // A character beyond ASCII is the code page 437 byte of its glyph,
        // typed with Alt and the keypad, with no scan code; no key of the PC
        // types such a byte, so none gives it with Alt, and a character the
        // code page lacks is no key at all.
        if (key.Char >= 0x80) {
            const int byte = Cp437HighByteFor(key.Char);
            return key.Alt || byte < 0 ? PcNoSuchKey : KeyWord(static_cast<uint8_t>(byte), 0);
        }
        const uint8_t ascii = static_cast<uint8_t>(key.Char);
        if (key.Alt)
            return AltKeyWord(ascii);
        return KeyWord(ascii, AsciiScanCodes[ascii]);
    }
    for (const NamedKey& named : NamedKeys) {
        if (named.Name == key.Name) {
            if (key.Alt)
                return KeyWord(0, named.AltScanCode);
            return KeyWord(named.Character, named.ScanCode);
        }
    }
    return PcNoSuchKey;
}

bool EmulatedPcQueueKey(HostKey key) {
    uint16_t word = PcKeyWord(key);
    return word != 0 && PushKey(word);
}

bool EmulatedPcQueueBiosKey(uint16_t word) {
    return PushKey(word);
}

int EmulatedPcBells() {
    return Pc.Bells;
}

void EmulatedPcPaint(HostFrame& frame) {
    // The host asks for a frame every time it waits for a key, mostly with
    // nothing changed since the last one: the cells are painted again only
    // when video memory changed.
    if (&frame != Pc.PaintedFrame || memcmp(Pc.PaintedVideo, Pc.Video, sizeof Pc.Video) != 0) {
        memcpy(Pc.PaintedVideo, Pc.Video, sizeof Pc.Video);
        Pc.PaintedFrame = &frame;
        for (int r = 0; r < Rows; ++r) {
            HostCell* cells = frame.Cells[r];
            for (int c = 0; c < Columns; ++c) {
                const uint8_t* cell = Cell(r, c);
                cells[c] = Looks.Of[cell[1]][cell[0]];
            }
        }
    }
    frame.CursorRow = Pc.CursorRow[0] + 1;
    frame.CursorColumn = Pc.CursorColumn[0] + 1;
    frame.CursorVisible = Pc.CursorRow[0] < Rows && Pc.CursorColumn[0] < Columns;
}

// INT 10h, AH = 00h: set the video mode; the screen is blanked and every
// page's cursor goes to the top left.
void BiosSetVideoMode(uint8_t mode) {
    if (Pc.HostAttached)
        HostTerminalCheckBeforeViewing();
    Pc.VideoMode = mode;
    BlankCells(0, 0, Rows - 1, Columns - 1, Normal);
    memset(Pc.CursorRow, 0, sizeof Pc.CursorRow);
    memset(Pc.CursorColumn, 0, sizeof Pc.CursorColumn);
}

// INT 10h, AH = 02h: set the cursor position of a display page.
void BiosSetCursor(uint8_t page, uint8_t row, uint8_t column) {
    Pc.CursorRow[page & 7] = row;
    Pc.CursorColumn[page & 7] = column;
}

// INT 10h, AH = 03h: read the cursor position of a display page.
void BiosReadCursor(uint8_t page, uint8_t& row, uint8_t& column) {
    row = Pc.CursorRow[page & 7];
    column = Pc.CursorColumn[page & 7];
}

// INT 10h, AH = 06h: scroll a window up.
void BiosScrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                  uint8_t right) {
    ScrollWindow(Direction::Up, lines, attribute, top, left, bottom, right);
}

// INT 10h, AH = 07h: scroll a window down.
void BiosScrollDown(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                    uint8_t right) {
    ScrollWindow(Direction::Down, lines, attribute, top, left, bottom, right);
}

// INT 16h, AH = 00h: the oldest key of the buffer, waiting for one from the
// host when the buffer is empty. Without a host an empty buffer gives 0.
uint16_t BiosReadKey() {
    for (;;) {
        if (Pc.KeyCount > 0)
            return PopKey();
        if (!Pc.HostAttached)
            return 0;
        uint16_t word = PcKeyWord(HostTakeKey());
        if (word != 0)
            return word;
    }
}

// 0040h:0049h: the current video mode.
uint8_t BiosVideoMode() {
    return Pc.VideoMode;
}

// Text video memory at B000h (mode 7) or B800h (the other modes).
void PokeVideo(uint16_t segment, uint16_t offset, uint8_t value) {
    if (segment == ActiveSegment() && offset < PcVideoBytes)
        Pc.Video[offset] = value;
}

// INT 21h, AH = 06h: direct console output; 07h rings the bell.
void DosDirectConsoleOutput(uint8_t ch) {
    TeletypeOutput(ch);
}

// INT 21h, AH = 07h: direct console input: the key's character, or for a key
// without one 0 and then, on the next call, its scan code.
uint8_t DosDirectConsoleInput() {
    if (Pc.HaveScanCode) {
        Pc.HaveScanCode = false;
        return Pc.PendingScanCode;
    }
    uint16_t word = BiosReadKey();
    uint8_t character = static_cast<uint8_t>(word & 0xFF);
    if (character == 0) {
        Pc.HaveScanCode = true;
        Pc.PendingScanCode = static_cast<uint8_t>(word >> 8);
    }
    return character;
}

// INT 21h, AH = 0Bh: FFh when a key waits in the keyboard buffer, which
// takes in what the host terminal has waiting.
uint8_t DosInputStatus() {
    if (Pc.HaveScanCode || Pc.KeyCount > 0)
        return 0xFF;
    if (!Pc.HostAttached)
        return 0;
    while (HostKeyWaiting()) {
        uint16_t word = PcKeyWord(HostTakeKey());
        if (word != 0) {
            PushKey(word);  // the buffer is empty here: it has room
            return 0xFF;
        }
    }
    return 0;
}
