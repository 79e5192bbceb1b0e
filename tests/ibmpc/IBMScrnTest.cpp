// IBMScrn on the emulated PC: what lands in video memory and where the
// hardware cursor stands.

#include <gtest/gtest.h>

#include <ostream>

#include "platform/Cp437.h"
#include "tests/ibmpc/PcScreen.h"

using namespace pcscreen;

TEST(IBMScrnStartUp, ChoosesVideoMemoryAndMode) {
    struct Case {
        uint8_t Mode;
        uint8_t ModeAfter;
        bool Blanked;  // the mode was set, so the screen was blanked and the cursor homed
    } cases[] = {
        {7, 7, false}, {3, 3, false}, {2, 2, false},   {1, 2, true},
        {0, 2, true},  {4, 2, true},  {0x13, 2, true},
    };
    for (const Case& c : cases) {
        // The DOS cursor at column 5 of row 12, and something on the screen.
        EmulatedPcReset(c.Mode, 11, 4);
        PokeVideo(c.Mode == 7 ? 0xB000 : 0xB800, 0, 'Z');
        TerminalStartUp();
        EXPECT_EQ(BiosVideoMode(), c.ModeAfter) << "mode " << int(c.Mode);
        EXPECT_EQ(CharAt(1, 1), c.Blanked ? ' ' : 'Z') << "mode " << int(c.Mode);
        Position start = c.Blanked ? Position{1, 1} : Position{5, 12};
        EXPECT_EQ(Cursor(), start) << "mode " << int(c.Mode);
        // Output before any GotoXY starts where the cursor was, in the memory
        // of the adapter of that mode (stores elsewhere reach nothing).
        WriteString("Hi");
        EXPECT_EQ(CharAt(start.Column, start.Row), 'H') << "mode " << int(c.Mode);
        EXPECT_EQ(CharAt(start.Column + 1, start.Row), 'i') << "mode " << int(c.Mode);
    }
}

TEST(IBMScrn, Column80IsNeverWritten) {
    Start();
    GotoXY(79, 3);
    WriteChar('A');
    EXPECT_EQ(CharAt(79, 3), 'A');
    EXPECT_EQ(Cursor(), (Position{80, 3}));
    WriteChar('B');
    WriteString("more text");
    EXPECT_EQ(CharAt(80, 3), ' ');
    EXPECT_EQ(Row(4), "");
    EXPECT_EQ(Cursor(), (Position{80, 3}));
    // A row written to its end still shows its first 79 characters, and the
    // line feed that follows goes to the next row only.
    GotoXY(1, 5);
    for (int i = 0; i < 90; ++i)
        WriteChar('x');
    WriteLn();
    EXPECT_EQ(Row(5), std::string(79, 'x'));
    EXPECT_EQ(Cursor(), (Position{1, 6}));
}

// Marked cells take attribute 70h; column 80 is not written, and a new page
// (ClearScreen) is all 07h again.
TEST(IBMScrn, WriteMarkedShowsReverseVideo) {
    Start();
    GotoXY(1, 4);
    WriteString("plain");
    GotoXY(3, 4);
    WriteMarked("AIN", 3);
    EXPECT_EQ(Row(4), "plAIN");
    EXPECT_EQ(Cursor(), (Position{6, 4}));
    const uint8_t attributes[] = {0x07, 0x07, 0x70, 0x70, 0x70, 0x07};
    for (int column = 1; column <= 6; ++column)
        EXPECT_EQ(AttrAt(column, 4), attributes[column - 1]) << column;
    GotoXY(77, 5);
    WriteMarked("abcdef", 6);
    EXPECT_EQ(Row(5), std::string(76, ' ') + "abc");
    EXPECT_EQ(AttrAt(79, 5), 0x70);
    EXPECT_EQ(AttrAt(80, 5), 0x07);
    EXPECT_EQ(CharAt(80, 5), ' ');
    EXPECT_EQ(Cursor(), (Position{80, 5}));
    ClearScreen();
    for (int column = 1; column <= 80; ++column) {
        EXPECT_EQ(AttrAt(column, 4), 0x07) << column;
        EXPECT_EQ(AttrAt(column, 5), 0x07) << column;
    }
}

TEST(IBMScrn, TabMovesToTheNextStopBlankingOnTheWay) {
    struct Case {
        uint16_t From;
        uint16_t To;
    } cases[] = {{1, 8}, {7, 8}, {8, 8}, {9, 16}, {70, 72}, {72, 72}, {75, 80}, {79, 80}, {80, 80}};
    for (const Case& c : cases) {
        Start();
        GotoXY(1, 2);
        for (int i = 0; i < 79; ++i)
            WriteChar('#');
        GotoXY(c.From, 2);
        WriteChar(9);
        EXPECT_EQ(Cursor(), (Position{c.To, 2})) << "from " << c.From;
        for (int col = 1; col <= 79; ++col) {
            bool blanked = col >= c.From && col < c.To;
            EXPECT_EQ(CharAt(col, 2), blanked ? ' ' : '#')
                << "from " << c.From << " column " << col;
        }
    }
}

TEST(IBMScrn, BackspaceCarriageReturnAndLineFeed) {
    Start();
    GotoXY(1, 4);
    WriteChar(8);
    EXPECT_EQ(Cursor(), (Position{1, 4})) << "backspace stays at column 1";
    WriteString("ab");
    WriteChar(8);
    WriteChar(' ');
    WriteChar(8);
    EXPECT_EQ(Row(4), "a");
    EXPECT_EQ(Cursor(), (Position{2, 4})) << "the prompt's erase";
    GotoXY(30, 10);
    WriteChar(10);
    EXPECT_EQ(Cursor(), (Position{30, 11})) << "line feed keeps the column";
    WriteChar(13);
    EXPECT_EQ(Cursor(), (Position{1, 11}));
}

TEST(IBMScrn, LineFeedOnRow24ScrollsTheTextAreaOnly) {
    Start();
    LabelRows();
    GotoXY(30, 24);
    WriteChar(10);
    EXPECT_EQ(Cursor(), (Position{1, 24}));
    for (int r = 1; r <= 23; ++r)
        EXPECT_EQ(Row(r), Label(r + 1)) << "row " << r;
    EXPECT_EQ(Row(24), "");
    EXPECT_EQ(AttrAt(1, 24), 0x07);
    EXPECT_EQ(Row(25), Label(25));
    WriteLn();
    EXPECT_EQ(Row(1), Label(3));
    EXPECT_EQ(Row(25), Label(25));
    EXPECT_EQ(Cursor(), (Position{1, 24}));
}

TEST(IBMScrn, StartUpLinesOnTheBottomRowScrollTheWholeScreen) {
    // DOS left its cursor on row 25: each line appears below the last one.
    Start(3, 1, 25);
    WriteString("Cannot Open one");
    WriteLn();
    WriteString("Cannot Open two");
    WriteLn();
    EXPECT_EQ(Row(23), "Cannot Open one");
    EXPECT_EQ(Row(24), "Cannot Open two");
    EXPECT_EQ(Row(25), "");
    EXPECT_EQ(Cursor(), (Position{1, 25}));
}

TEST(IBMScrn, InsertLineOpensABlankRowAboveRow25) {
    Start();
    LabelRows();
    GotoXY(1, 1);
    InsertLine();
    EXPECT_EQ(Row(1), "");
    EXPECT_EQ(AttrAt(1, 1), 0x07);
    for (int r = 2; r <= 24; ++r)
        EXPECT_EQ(Row(r), Label(r - 1)) << "row " << r;
    EXPECT_EQ(Row(25), Label(25));
    WriteChar('N');
    EXPECT_EQ(CharAt(1, 1), 'N');
    // In the middle of the page, from the cursor's row down.
    GotoXY(12, 10);
    InsertLine();
    EXPECT_EQ(Row(9), Label(8));
    EXPECT_EQ(Row(10), "");
    EXPECT_EQ(Row(11), Label(9));
    WriteChar('M');
    EXPECT_EQ(CharAt(1, 10), 'M') << "InsertLine leaves the cursor at column 1";
}

TEST(IBMScrn, ClearEOLBlanksThroughColumn79) {
    Start();
    PokeVideo(0xB800, 24 * 160 + 79 * 2, '*');  // column 80 of row 25
    GotoXY(1, 25);
    for (int i = 0; i < 79; ++i)
        WriteChar('s');
    GotoXY(1, 25);
    ClearEOL();
    EXPECT_EQ(Row(25).substr(0, 79), std::string(79, ' '));
    EXPECT_EQ(CharAt(80, 25), '*');
    EXPECT_EQ(Cursor(), (Position{1, 25}));
    GotoXY(1, 3);
    WriteString("keep this part");
    GotoXY(5, 3);
    ClearEOL();
    EXPECT_EQ(Row(3), "keep");
    EXPECT_EQ(Cursor(), (Position{5, 3}));
}

TEST(IBMScrn, ClearScreenBlanksAll25Rows) {
    Start();
    LabelRows();
    BiosScrollUp(0, 0x70, 5, 0, 5, 79);  // a reverse row
    ClearScreen();
    for (int r = 1; r <= 25; ++r) {
        EXPECT_EQ(Row(r), "") << "row " << r;
        EXPECT_EQ(AttrAt(40, r), 0x07) << "row " << r;
    }
    EXPECT_EQ(Cursor(), (Position{1, 1}));
}

TEST(IBMScrn, GotoXYIgnoresEachCoordinateOutOfRange) {
    struct Case {
        uint16_t Column, Row;
        Position After;
    } cases[] = {
        {1, 25, {1, 25}},  {80, 24, {80, 24}}, {0, 5, {10, 5}},     {81, 26, {10, 12}},
        {40, 0, {40, 12}}, {0, 0, {10, 12}},   {65535, 7, {10, 7}}, {3, 300, {3, 12}},
    };
    for (const Case& c : cases) {
        Start();
        GotoXY(10, 12);
        BiosSetCursor(0, 0, 0);  // moved behind the layer's back: GotoXY places it again
        GotoXY(c.Column, c.Row);
        EXPECT_EQ(Cursor(), c.After) << "GotoXY(" << c.Column << ", " << c.Row << ")";
    }
}

TEST(IBMScrn, SaveAndRestoreCursor) {
    Start();
    GotoXY(17, 9);
    SaveCursor();
    GotoXY(1, 25);
    ClearEOL();
    WriteString("-- Looking at: FILE --");
    RestoreCursor();
    EXPECT_EQ(Cursor(), (Position{17, 9}));
    WriteChar('x');
    EXPECT_EQ(CharAt(17, 9), 'x');
}

TEST(IBMScrn, BellSoundsWithoutTouchingScreenOrCursor) {
    Start();
    GotoXY(3, 3);
    WriteString("ab");
    WriteChar(7);
    EXPECT_EQ(EmulatedPcBells(), 1);
    EXPECT_EQ(Row(3), "  ab");
    EXPECT_EQ(Cursor(), (Position{5, 3}));
}

TEST(IBMScrn, ControlCodesAreStoredAsCharacters) {
    Start();
    GotoXY(1, 1);
    const uint8_t codes[] = {0, 1, 6, 11, 12, 14, 27, 31, 127, 128, 255};
    for (uint8_t code : codes)
        WriteChar(code);
    for (size_t i = 0; i < sizeof codes; ++i)
        EXPECT_EQ(CharAt(static_cast<int>(i) + 1, 1), codes[i]);
    EXPECT_EQ(Cursor(), (Position{static_cast<int>(sizeof codes) + 1, 1}));
}

TEST(IBMScrn, WriteStringStopsAtNulOrTheArraysEnd) {
    Start();
    const char noNul[4] = {'a', 'b', 'c', 'd'};
    WriteString(noNul);
    WriteLn();
    const char early[8] = "ab\0cd";
    WriteString(early);
    EXPECT_EQ(Row(1), "abcd");
    EXPECT_EQ(Row(2), "ab");
    WriteString("xyz", 2);
    EXPECT_EQ(Row(2), "abxy");
}

TEST(IBMScrn, AttributesAreLeftAsTheyAre) {
    Start();
    BiosScrollUp(0, 0x1E, 0, 0, 0, 79);  // row 1 yellow on blue
    GotoXY(1, 1);
    WriteString("text");
    ClearEOL();
    GotoXY(1, 1);
    ClearEOL();
    for (int c = 1; c <= 80; ++c)
        EXPECT_EQ(AttrAt(c, 1), 0x1E);
}

// A marked character is its glyph's byte with attribute 70h, the substitute
// where the code page has none; column 80 is not written.
TEST(IBMScrn, WriteMarkedGlyphStoresTheByteInReverseVideo) {
    Start();
    GotoXY(5, 3);
    WriteMarkedGlyph(U'é');
    EXPECT_EQ(Cursor(), (Position{6, 3}));  // the hardware cursor follows
    WriteMarkedGlyph(U'日');
    WriteMarkedGlyph(U'☺');
    WriteChar('x');
    EXPECT_EQ(CharAt(5, 3), 0x82);
    EXPECT_EQ(CharAt(6, 3), 0xFE);
    EXPECT_EQ(CharAt(7, 3), 0x01);  // the code page's first glyph byte
    EXPECT_EQ(AttrAt(5, 3), 0x70);
    EXPECT_EQ(AttrAt(6, 3), 0x70);
    EXPECT_EQ(AttrAt(7, 3), 0x70);
    EXPECT_EQ(AttrAt(8, 3), 0x07);
    EXPECT_EQ(Cursor(), (Position{9, 3}));
    GotoXY(80, 4);
    WriteMarkedGlyph(U'é');
    EXPECT_EQ(CharAt(80, 4), ' ');
    EXPECT_EQ(AttrAt(80, 4), 0x07);
    EXPECT_EQ(Cursor(), (Position{80, 4}));
}

// A character goes into video memory as the byte whose code page 437 glyph
// it is, pictures of the control range too (stored, never acted on), and as
// the small black square where the code page has none.
TEST(IBMScrn, WriteGlyphStoresTheCodePageByte) {
    struct Case {
        char32_t Character;
        uint8_t Byte;
    } cases[] = {
        {U'é', 0x82}, {U'ï', 0x8B}, {U'╔', 0xC9},      {U'═', 0xCD}, {U'£', 0x9C},
        {U'½', 0xAB}, {U'α', 0xE0}, {U'ß', 0xE1},      {U'·', 0xFA}, {U'\u00A0', 0xFF},
        {U'☺', 0x01}, {U'•', 0x07}, {U'◘', 0x08},      {U'○', 0x09}, {U'◙', 0x0A},
        {U'♪', 0x0D}, {U'←', 0x1B}, {U'⌂', 0x7F},      {U'🚀', 0xFE}, {U'日', 0xFE},
        {U'Ú', 0xFE}, {U'€', 0xFE}, {U'\u0080', 0xFE}, {U'■', 0xFE},
    };
    for (const Case& c : cases) {
        Start();
        GotoXY(10, 4);
        WriteGlyph(c.Character);
        EXPECT_EQ(CharAt(10, 4), c.Byte) << std::hex << uint32_t(c.Character);
        EXPECT_EQ(Cursor(), (Position{11, 4})) << std::hex << uint32_t(c.Character);
        EXPECT_EQ(EmulatedPcBells(), 0);
    }
    // Every glyph of the code page comes back as itself; at column 80 a
    // glyph is dropped like any character.
    for (int byte = 1; byte <= 0xFF; ++byte) {
        Start();
        WriteGlyph(Cp437Glyphs[byte]);
        EXPECT_EQ(Cp437Glyphs[CharAt(1, 1)], Cp437Glyphs[byte]) << byte;
    }
    Start();
    GotoXY(80, 2);
    WriteGlyph(U'é');
    EXPECT_EQ(CharAt(80, 2), ' ');
    EXPECT_EQ(Cursor(), (Position{80, 2}));
}
