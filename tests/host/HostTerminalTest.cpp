// The host terminal's pieces that need no real terminal: the glyph table,
// the lines left behind at the end, the size it takes on, and the refusal to
// run without a terminal.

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
        {0x00, U' '}, {0x01, U'☺'}, {0x07, U'•'}, {0x08, U'◘'},      {0x0A, U'◙'}, {0x0D, U'♪'},
        {0x1A, U'→'}, {0x1B, U'←'}, {0x1F, U'▼'}, {0x20, U' '},      {0x41, U'A'}, {0x7E, U'~'},
        {0x7F, U'⌂'}, {0x80, U'Ç'}, {0x9E, U'₧'}, {0xB0, U'░'},      {0xC9, U'╔'}, {0xDB, U'█'},
        {0xE1, U'ß'}, {0xE6, U'µ'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cp437Glyphs[c.Byte], c.Glyph) << std::hex << int(c.Byte);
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
        {U'A', "A"},
        {U'é', "\xC3\xA9"},
        {U'☺', "\xE2\x98\xBA"},
        {U'\U0001F600', "\xF0\x9F\x98\x80"},
        {static_cast<char32_t>(0x110000), "\xEF\xBF\xBD"},
    };
    for (const Case& c : cases) {
        char out[4];
        size_t n = EncodeUtf8(c.Glyph, out);
        EXPECT_EQ(std::string(out, n), c.Bytes);
    }
}

namespace {

HostFrame BlankFrame() {
    HostFrame frame;
    for (auto& row : frame.Cells) {
        for (HostCell& cell : row)
            cell = HostCell{U' ', false};
    }
    frame.CursorRow = 1;
    frame.CursorColumn = 1;
    frame.CursorVisible = true;
    return frame;
}

void Put(HostFrame& frame, int row, int column, const std::u32string& text) {
    for (size_t i = 0; i < text.size(); ++i)
        frame.Cells[row - 1][column - 1 + i].Glyph = text[i];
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

TEST(HostTerminal, SizesItTakesOnAndWhyNot) {
    struct Case {
        long Rows, Columns;
        const char* Lines;
        const char* ColumnsVariable;
        bool Usable;
        const char* Says;
    } cases[] = {
        {25, 80, nullptr, nullptr, true, ""},
        {1000, 1000, nullptr, nullptr, true, ""},
        {30000, 30000, nullptr, nullptr, false, "the terminal has 30000 rows"},
        {25, 1001, nullptr, nullptr, false, "the terminal has 1001 columns"},
        {25, 80, "99999", nullptr, false, "LINES=99999 asks for more rows than the 1000"},
        {25, 80, nullptr, "99999999999999999999", false, "COLUMNS=99999999999999999999"},
        // A variable the library takes hides the reported size...
        {30000, 80, "40", nullptr, true, ""},
        // ...one it ignores (not a positive number) does not.
        {30000, 80, "many", nullptr, false, "the terminal has 30000 rows"},
        {25, 80, "-5", "", true, ""},
    };
    for (const Case& c : cases) {
        char why[200] = "";
        EXPECT_EQ(HostSizeUsable(c.Rows, c.Columns, c.Lines, c.ColumnsVariable, why, sizeof why),
                  c.Usable)
            << c.Rows << "x" << c.Columns;
        EXPECT_NE(std::string(why).find(c.Says), std::string::npos) << why;
    }
}
