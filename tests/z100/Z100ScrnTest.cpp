// The bytes each Z-100 screen and keyboard operation sends to the console.
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "Z100LayerDouble.h"
#include "core/Terminal.h"
#include "platform/Z100Graphics.h"
#include "term/z100/Z100Keys.h"
#include "term/z100/Z100Scrn.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct OperationCase {
    const char* Name;
    std::function<void()> Run;
    Bytes Expected;
};

// WithNul has a character behind its NUL that must not be sent. WithoutNul has no terminator at
// all, so only the array's own size can end it; passed as a plain pointer it would lose that
// bound.
const char WithNul[] = {'a', 'b', '\0', 'c'};
const char WithoutNul[] = {'x', 'y', 'z'};
const char Empty[] = "";
const char EightBit[] = {'\xE9', '\x1B', 'E'};

// GotoXY takes the column first but ESC Y sends the row first, each plus 31: GotoXY(80, 24) gives
// 37h (24 + 31 = 55) and then 6Fh (80 + 31 = 111). The marked glyphs nest graphics inside reverse,
// and both are off again afterwards. The keyboard pair runs opposite to the screen pair:
// InitScreen sets its mode with ESC x and ResetScreen clears it with ESC y, while InitKeyboard
// clears one with ESC y and ResetKeyboard sets it with ESC x.
const OperationCase OperationCases[] = {
    {"WriteChar", [] { WriteChar('A'); }, {0x41}},
    {"WriteChar ESC", [] { WriteChar(0x1B); }, {0x1B}},
    {"WriteString stops at NUL", [] { WriteString(WithNul); }, {0x61, 0x62}},
    {"WriteString without NUL", [] { WriteString(WithoutNul); }, {0x78, 0x79, 0x7A}},
    {"WriteString empty", [] { WriteString(Empty); }, {}},
    {"WriteString bytes unchanged", [] { WriteString(EightBit); }, {0xE9, 0x1B, 0x45}},
    {"WriteLn", [] { WriteLn(); }, {0x0D, 0x0A}},
    {"ClearScreen", [] { ClearScreen(); }, {0x1B, 0x45}},
    {"CursorHome", [] { CursorHome(); }, {0x1B, 0x48}},
    {"ClearEOS", [] { ClearEOS(); }, {0x1B, 0x4A}},
    {"ClearEOL", [] { ClearEOL(); }, {0x1B, 0x4B}},
    {"InsertLine", [] { InsertLine(); }, {0x1B, 0x4C}},
    {"DeleteLine", [] { DeleteLine(); }, {0x1B, 0x4D}},
    {"GotoXY 1 25", [] { GotoXY(1, 25); }, {0x1B, 0x59, 0x38, 0x20}},
    {"GotoXY 80 24", [] { GotoXY(80, 24); }, {0x1B, 0x59, 0x37, 0x6F}},
    {"GotoXY 1 1", [] { GotoXY(1, 1); }, {0x1B, 0x59, 0x20, 0x20}},
    {"SetColors", [] { SetColors(2, 7); }, {0x1B, 0x6D, 0x32, 0x37}},
    {"GraphicsOn", [] { GraphicsOn(); }, {0x1B, 0x46}},
    {"GraphicsOff", [] { GraphicsOff(); }, {0x1B, 0x47}},
    {"ReverseIndex", [] { ReverseIndex(); }, {0x1B, 0x49}},
    {"WriteMarked", [] { WriteMarked("a b", 3); }, {0x1B, 0x70, 0x61, 0x20, 0x62, 0x1B, 0x71}},
    {"WriteMarkedGlyph symbol",
     [] { WriteMarkedGlyph(U'─'); },
     {0x1B, 0x70, 0x1B, 0x46, 'b', 0x1B, 0x47, 0x1B, 0x71}},
    {"WriteMarkedGlyph substitute",
     [] { WriteMarkedGlyph(U'é'); },
     {0x1B, 0x70, 0x1B, 0x46, '^', 0x1B, 0x47, 0x1B, 0x71}},
    {"InitScreen", [] { InitScreen(); }, {0x1B, 0x78, 0x31}},
    {"ResetScreen", [] { ResetScreen(); }, {0x1B, 0x79, 0x31}},
    {"SaveCursor", [] { SaveCursor(); }, {0x1B, 0x6A}},
    {"RestoreCursor", [] { RestoreCursor(); }, {0x1B, 0x6B}},
    {"WrapOff", [] { WrapOff(); }, {0x1B, 0x77}},
    {"WrapOn", [] { WrapOn(); }, {0x1B, 0x76}},
    {"InitKeyboard", [] { InitKeyboard(); }, {0x1B, 0x79, 0x3F}},
    {"ResetKeyboard", [] { ResetKeyboard(); }, {0x1B, 0x78, 0x3F}},
    {"TerminalStartUp", [] { TerminalStartUp(); }, {}},
};

TEST(Z100Scrn, EachOperationSendsItsBytes) {
    for (const OperationCase& c : OperationCases) {
        // The whole log is compared, so the bytes of the case before have to be gone.
        z100test::Reset();
        c.Run();
        EXPECT_EQ(z100test::Sent(), c.Expected) << c.Name;
    }
}

// The console, given what the screen operations send, keeps the status row
// apart: a message on row 25 between SaveCursor and RestoreCursor, then a
// line feed on row 24, as the viewer does them.
TEST(Z100Scrn, StatusRowSurvivesTheViewersSequence) {
    z100test::Reset();
    Z100Console& screen = z100test::Screen();
    // This turns the 25th line on. Without it GotoXY(1, 25) below would keep the cursor's row, and
    // the message would overwrite a text row.
    InitScreen();
    ClearScreen();
    for (int row = 1; row <= 24; ++row) {
        WriteString("text");
        // A line end after row 24 would scroll the page and leave that row blank.
        if (row < 24)
            WriteLn();
    }
    // The saved position is row 24, column 5, just behind the four letters of "text".
    SaveCursor();
    GotoXY(1, 25);
    ClearEOL();
    WriteString("Looking at: FILE.TXT");
    RestoreCursor();
    EXPECT_EQ(screen.CursorRow(), 24);
    EXPECT_EQ(screen.CursorColumn(), 5);

    WriteLn();
    EXPECT_EQ(screen.RowText(24), "");
    EXPECT_EQ(screen.RowText(23), "text");
    EXPECT_EQ(screen.RowText(25), "Looking at: FILE.TXT");
    EXPECT_EQ(screen.CursorRow(), 24);
    EXPECT_EQ(screen.CursorColumn(), 1);

    GotoXY(1, 1);
    // Row 24 is blank after the scroll; the inserted line pushes the "text" of row 23 down into
    // it.
    InsertLine();
    EXPECT_EQ(screen.RowText(1), "");
    EXPECT_EQ(screen.RowText(24), "text");
    EXPECT_EQ(screen.RowText(25), "Looking at: FILE.TXT");

    // Quit: row 25 blanked, the console back to 24 lines.
    GotoXY(1, 25);
    ClearEOL();
    // From row 24 the closing WriteLn scrolls the page up one row and leaves a blank line for what
    // is printed next.
    GotoXY(1, 24);
    ResetScreen();
    ResetKeyboard();
    WriteLn();
    EXPECT_FALSE(screen.StatusLineEnabled());
    EXPECT_EQ(screen.CursorRow(), 24);
    EXPECT_EQ(screen.RowText(23), "text");
}

// A character beyond ASCII goes to the console as its graphic symbol between
// ESC F and ESC G, or as the small square where the console has none; the
// console shows it in one cell and is back out of graphics mode after it.
TEST(Z100Scrn, WriteGlyphSendsTheConsolesSymbol) {
    // A goes out without ESC F, but 7Fh and 85h are not sent as they are: they get '^' in graphics
    // mode, as é does.
    struct Case {
        char32_t Character;
        Bytes Expected;
    } cases[] = {
        {U'A', {'A'}},
        {U'─', {0x1B, 'F', 'b', 0x1B, 'G'}},
        {U'│', {0x1B, 'F', 'a', 0x1B, 'G'}},
        {U'┌', {0x1B, 'F', 'g', 0x1B, 'G'}},
        {U'±', {0x1B, 'F', 'h', 0x1B, 'G'}},
        {U'÷', {0x1B, 'F', 'k', 0x1B, 'G'}},
        {U'¶', {0x1B, 'F', '~', 0x1B, 'G'}},
        {U'é', {0x1B, 'F', '^', 0x1B, 'G'}},
        {U'╔', {0x1B, 'F', '^', 0x1B, 'G'}},
        {U'🚀', {0x1B, 'F', '^', 0x1B, 'G'}},
        {U'\u007F', {0x1B, 'F', '^', 0x1B, 'G'}},
        {U'\u0085', {0x1B, 'F', '^', 0x1B, 'G'}},
    };
    for (const Case& c : cases) {
        z100test::Reset();
        WriteGlyph(c.Character);
        EXPECT_EQ(z100test::Sent(), c.Expected) << std::hex << uint32_t(c.Character);
        // Up to five bytes go out but one cell is filled, since ESC F and ESC G take no room on
        // the screen.
        EXPECT_EQ(z100test::Screen().CursorColumn(), 2);
        EXPECT_FALSE(z100test::Screen().Graphics());
    }
    // Every symbol of the console comes back as itself.
    for (int code = Z100FirstGraphic; code <= Z100LastGraphic; ++code) {
        z100test::Reset();
        const char32_t symbol = Z100GraphicsGlyphs[code - Z100FirstGraphic];
        WriteGlyph(symbol);
        const Z100Cell& cell = z100test::Screen().Cell(1, 1);
        EXPECT_TRUE(cell.Graphics);
        // The exact code must come back, so no symbol may stand twice in the table: both codes
        // would send the same bytes, and one of them would fail here.
        EXPECT_EQ(cell.Char, code) << std::hex << uint32_t(symbol);
    }
}

TEST(Z100KYBD, ReadKeyReturnsTheDosByteWidened) {
    z100test::Reset();
    z100test::QueueKeys({KeyCtrlC, KeyShiftDown, 0xFF});
    EXPECT_EQ(ReadKey(), KeyCode{0x03});
    EXPECT_EQ(ReadKey(), KeyCode{KeyShiftDown});
    // The top bit is set, so widening through a signed type would not give FFh.
    EXPECT_EQ(ReadKey(), KeyCode{0xFF});
    // TypedCharacter reports on the key read last, here FFh. The queue is empty by now, so reading
    // another key at this point would fail the test.
    EXPECT_EQ(TypedCharacter(), 0u) << "codes of 80h and up are special keys, no characters";
    EXPECT_EQ(z100test::Sent(), std::vector<uint8_t>{}) << "nothing is echoed";
}

}  // namespace
