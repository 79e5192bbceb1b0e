// The host terminal's pieces that need no real terminal: the glyph table,
// the names given to the keys ncursesw reports, the lines left behind at the
// end, and the refusal to run without a terminal.

#include <curses.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/host/Cp437.h"
#include "platform/host/HostTerminal.h"
#include "platform/host/HostTerminalParts.h"

TEST(Cp437, GlyphsAsThePcDisplayShowsThem) {
    struct Case {
        uint8_t Byte;
        char32_t Glyph;
    } cases[] = {
        {0x00, U' '},  {0x01, U'☺'}, {0x07, U'•'}, {0x08, U'◘'}, {0x0A, U'◙'}, {0x0D, U'♪'},
        {0x1A, U'→'},  {0x1B, U'←'}, {0x1F, U'▼'}, {0x20, U' '}, {0x41, U'A'}, {0x7E, U'~'},
        {0x7F, U'⌂'},  {0x80, U'Ç'}, {0x9E, U'₧'}, {0xB0, U'░'}, {0xC9, U'╔'}, {0xDB, U'█'},
        {0xE1, U'ß'},  {0xE6, U'µ'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
    };
    for (const Case& c : cases) EXPECT_EQ(Cp437Glyphs[c.Byte], c.Glyph) << std::hex << int(c.Byte);
    // Every byte shows as a character of its own, never as a control code.
    for (int b = 0; b < 256; ++b) {
        char32_t g = Cp437Glyphs[b];
        EXPECT_FALSE(g < 0x20 || (g >= 0x7F && g < 0xA0)) << std::hex << b;
    }
}

TEST(Cp437, HighBytesAreFoundFromTheirGlyphs) {
    EXPECT_EQ(Cp437HighByteFor(U'é'), 0x82);
    EXPECT_EQ(Cp437HighByteFor(U'╟'), 0xC7);
    EXPECT_EQ(Cp437HighByteFor(U'A'), -1);
    EXPECT_EQ(Cp437HighByteFor(U'€'), -1);
}

TEST(Cp437, Utf8Encoding) {
    struct Case {
        char32_t Glyph;
        const char* Bytes;
    } cases[] = {
        {U'A', "A"}, {U'é', "\xC3\xA9"}, {U'☺', "\xE2\x98\xBA"}, {U'\U0001F600', "\xF0\x9F\x98\x80"},
        {static_cast<char32_t>(0x110000), "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        char out[4];
        size_t n = EncodeUtf8(c.Glyph, out);
        EXPECT_EQ(std::string(out, n), c.Bytes);
    }
}

TEST(HostKeys, CursesKeysGetTheirHostNames) {
    struct Case {
        const char* What;
        bool IsKeyCode;
        uint32_t Code;
        HostKeyName Name;
        uint8_t Char;
    } cases[] = {
        {"Up", true, KEY_UP, HostKeyName::Up, 0},
        {"Down", true, KEY_DOWN, HostKeyName::Down, 0},
        {"Left", true, KEY_LEFT, HostKeyName::Left, 0},
        {"Right", true, KEY_RIGHT, HostKeyName::Right, 0},
        {"Shift-Up", true, KEY_SR, HostKeyName::ShiftUp, 0},
        {"Shift-Down", true, KEY_SF, HostKeyName::ShiftDown, 0},
        {"Home", true, KEY_HOME, HostKeyName::Home, 0},
        {"keypad Home", true, KEY_A1, HostKeyName::Home, 0},
        {"Find as Home", true, KEY_FIND, HostKeyName::Home, 0},
        {"End", true, KEY_END, HostKeyName::End, 0},
        {"Select as End", true, KEY_SELECT, HostKeyName::End, 0},
        {"PgUp", true, KEY_PPAGE, HostKeyName::PageUp, 0},
        {"PgDn", true, KEY_NPAGE, HostKeyName::PageDown, 0},
        {"Ins", true, KEY_IC, HostKeyName::Insert, 0},
        {"Del", true, KEY_DC, HostKeyName::Delete, 0},
        {"F1", true, static_cast<uint32_t>(KEY_F(1)), HostKeyName::F1, 0},
        {"F7", true, static_cast<uint32_t>(KEY_F(7)), HostKeyName::F7, 0},
        {"F12", true, static_cast<uint32_t>(KEY_F(12)), HostKeyName::F12, 0},
        {"F13 is no PC key", true, static_cast<uint32_t>(KEY_F(13)), HostKeyName::None, 0},
        {"keypad Enter", true, KEY_ENTER, HostKeyName::Enter, 0},
        {"Backspace key", true, KEY_BACKSPACE, HostKeyName::Backspace, 0},
        {"mouse", true, KEY_MOUSE, HostKeyName::None, 0},
        {"Enter (CR)", false, 13, HostKeyName::Enter, 0},
        {"Tab", false, 9, HostKeyName::Tab, 0},
        {"Esc", false, 27, HostKeyName::Escape, 0},
        {"DEL byte", false, 127, HostKeyName::Backspace, 0},
        {"Ctrl-C", false, 3, HostKeyName::Char, 3},
        {"Ctrl-Z", false, 26, HostKeyName::Char, 26},
        {"Ctrl-\\", false, 28, HostKeyName::Char, 28},
        {"Ctrl-H", false, 8, HostKeyName::Char, 8},
        {"Ctrl-J", false, 10, HostKeyName::Char, 10},
        {"q", false, 'q', HostKeyName::Char, 'q'},
        {"space", false, ' ', HostKeyName::Char, ' '},
        {"~", false, '~', HostKeyName::Char, '~'},
        {"e acute", false, 0xE9, HostKeyName::Char, 0x82},
        {"box drawing", false, 0x255F, HostKeyName::Char, 0xC7},
        {"C1 control", false, 0x9B, HostKeyName::None, 0},
        {"no CP437 glyph", false, 0x20AC, HostKeyName::None, 0},
    };
    for (const Case& c : cases) {
        HostKey key = HostKeyFromCurses(c.IsKeyCode, c.Code);
        EXPECT_EQ(key.Name, c.Name) << c.What;
        if (c.Name == HostKeyName::Char) {
            EXPECT_EQ(key.Char, c.Char) << c.What;
        }
    }
}

namespace {

HostFrame BlankFrame() {
    HostFrame frame;
    for (auto& row : frame.Cells) {
        for (HostCell& cell : row) cell = HostCell{U' ', false};
    }
    frame.CursorRow = 1;
    frame.CursorColumn = 1;
    frame.CursorVisible = true;
    return frame;
}

void Put(HostFrame& frame, int row, int column, const std::u32string& text) {
    for (size_t i = 0; i < text.size(); ++i) frame.Cells[row - 1][column - 1 + i].Glyph = text[i];
}

std::string Lines(const HostFrame& frame, size_t size = 25 * 321) {
    std::string out(size, '\0');
    out.resize(HostFrameLines(frame, &out[0], size));
    return out;
}

}  // namespace

TEST(HostFrameLines, RowsAboveTheCursorTrimmedInUtf8) {
    HostFrame frame = BlankFrame();
    Put(frame, 2, 1, U"Vuer ☺ here   ");
    Put(frame, 4, 3, U"indented");
    Put(frame, 5, 1, U"the cursor's row");
    Put(frame, 6, 1, U"below");
    frame.CursorRow = 5;
    frame.CursorColumn = 10;
    EXPECT_EQ(Lines(frame), "\nVuer \xE2\x98\xBA here\n\n  indented\n");
}

TEST(HostFrameLines, EdgesOfTheFrame) {
    HostFrame frame = BlankFrame();
    EXPECT_EQ(Lines(frame), "") << "cursor on row 1: nothing above";
    Put(frame, 25, 1, U"bottom");
    frame.CursorRow = 26;  // below the screen: every row
    std::string all = Lines(frame);
    EXPECT_EQ(all, std::string(24, '\n') + "bottom\n");
    frame.Cells[0][79].Glyph = U'x';  // column 80 is kept
    EXPECT_EQ(Lines(frame).substr(0, 81), std::string(79, ' ') + "x\n");
    // A buffer too small for a line ends before that line.
    Put(frame, 1, 1, U"é");
    EXPECT_EQ(Lines(frame, 10), "");
}

TEST(HostTerminal, RefusesToTakeOverWithoutATerminal) {
    HostTerminalAttach(nullptr, "vuer-test");
    EXPECT_EXIT(
        {
            int nothing = open("/dev/null", O_RDONLY);
            dup2(nothing, STDIN_FILENO);
            HostTakeKey();
        },
        testing::ExitedWithCode(1), "vuer-test: cannot view files without a terminal");
}
