// Page rendering: what a row shows of a line, and how a page is drawn.

#include <algorithm>

#include "CoreTest.h"
#include "core/Render.h"

using RenderTest = CoreTest;

// One line of the file, as row 1 shows it, at a shift.
TEST_F(RenderTest, RowShowsTheVisiblePartOfALine) {
    std::string long81 = std::string(80, 'a') + "b";
    // Tab stops are 8 columns apart: in "12345678\tX" the tab stands at column 9, itself a stop,
    // so it fills columns 9 to 16 and X lands in 17. Bit 7 is cleared in the part read for the
    // row, which reaches to the 81st character, so 8Ah there becomes a line feed and "tail" is row
    // 2. Past it the rest is skipped up to a real line feed, and row 2 is "next".
    struct Case {
        const char* Name;
        std::string Line;
        uint16_t Shift;
        std::string Row;
        std::string Next = "next";  // row 2
    } cases[] = {
        {"81 characters all sent; the terminal keeps 80", long81, 0, std::string(80, 'a')},
        {"the 81st character read as shown: 8Ah ends the line",
         std::string(80, 'a') + "\x8A" + "tail", 0, std::string(80, 'a'), "tail"},
        {"a tab to the 81st column, then 8Ah: the line ends",
         std::string(72, 'a') + "\t\x8A" + "tail", 0, std::string(72, 'a'), "tail"},
        {"the 82nd character is cut off: 8Ah ends nothing", std::string(81, 'a') + "\x8A" + "tail",
         0, std::string(80, 'a')},
        {"tab to the next stop", "AB\tC", 0, "AB      C"},
        {"leading tab", "\tX", 0, "        X"},
        {"a tab on a stop goes on to the next", "12345678\tX", 0, "12345678        X"},
        {"carriage returns ignored", "a\rb\rc", 0, "abc"},
        {"bit 7 cleared: E1h is a, 89h a tab", "\xE1\x89z", 0, "a       z"},
        {"8Dh is a carriage return", "x\x8Dy", 0, "xy"},
        {"8Ah ends the line",
         "ab\x8A"
         "cd",
         0, "ab", "cd"},
        {"shift 8: last two of ten letters", "abcdefghij", 8, "ij"},
        {"shift 8: a leading tab is hidden", "\tText", 8, "Text"},
        {"shift 8: eight characters give an empty row", "abcdefgh", 8, ""},
        {"shift 8: a tab inside the hidden part", "ab\tcd", 8, "cd"},
        {"shift 8: a tab just after the hidden part", "abcdefgh\tX", 8, "        X"},
        {"shift 16: two tabs inside the hidden part", "ab\tcd\tEF", 16, "EF"},
        {"shift 8: 80 columns after the hidden part",
         std::string(8, '-') + std::string(80, 'v') + "w", 8, std::string(80, 'v')},
        {"shift 16, line ends inside it", "short", 16, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The fixture is already set up when the test starts, so each case ends that state first
        // and then begins on a fresh one.
        TearDown();
        SetUp();
        MakeFile("r.txt", c.Line + "\r\nnext\r\n");
        StartOn({"r.txt"});
        // A move right shifts by 8 columns, so the cases use multiples of 8. The page is drawn
        // unshifted first and each move draws it again.
        while (Page.ShiftColumns < c.Shift)
            Run(DoMoveRight);
        EXPECT_EQ(ScreenRow(1), c.Row);
        // Row 2 is shifted as well. The smaller of the two numbers keeps substr within the text:
        // at shift 8 "next" is cut at 4, its length, and the row is empty.
        EXPECT_EQ(ScreenRow(2), c.Next.substr(std::min<size_t>(c.Shift, c.Next.size())));
    }
}

// A line longer than 81 columns is cut: its tail never shows on the next row.
TEST_F(RenderTest, LongLinesAreCutAtColumn81) {
    std::string line82 = std::string(81, 'x') + "TAIL";
    std::string tabAt81 = std::string(80, 'y') + "\tZ";
    MakeFile("c.txt", line82 + "\n" + tabAt81 + "\nlast\n");
    StartOn({"c.txt"});
    EXPECT_EQ(ScreenRow(1), std::string(80, 'x'));
    EXPECT_EQ(ScreenRow(2), std::string(80, 'y'));
    EXPECT_EQ(ScreenRow(3), "last");

    // What RenderLine hands the terminal: 81 characters, then the cut.
    BufferPos = 1;
    BlockIndex block = Window.BlockNumber;
    RenderLine(ViewFile, BlockBuffer, BufferPos, false);
    EXPECT_EQ(Page.OutColumn, 81);
    // Positions count from 1: the line's 85 bytes and its line feed end at 86, so the second line
    // begins at 87. The cut tail has been passed over, not left for the next call.
    EXPECT_EQ(BufferPos, line82.size() + 2);
    RenderLine(ViewFile, BlockBuffer, BufferPos, false);
    EXPECT_EQ(Page.OutColumn, 81);  // the tab at column 81 wrote one space
    EXPECT_EQ(Window.BlockNumber, block);
}

TEST_F(RenderTest, EndMarksStopForwardReading) {
    // An end mark in the part of a line that is shown, or in the rest of a
    // line too long for its row, which is skipped.
    const struct {
        // 9Ah is an end mark once bit 7 is cleared; the second case has a plain 1Ah after 100
        // characters, beyond the cut. Either way the marked line counts as shown, and "three"
        // never appears.
        std::string Second, Row;
    } cases[] = {{"two\x9A", "two"}, {std::string(100, 'x') + "\x1A", std::string(80, 'x')}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Row);
        TearDown();
        SetUp();
        MakeFile("m.txt", "one\r\n" + c.Second + "three\r\nfour\r\n");
        StartOn({"m.txt"});
        EXPECT_TRUE(Page.AtEnd);
        EXPECT_EQ(Page.LinesShown, 2);
        EXPECT_EQ(ScreenRow(2), c.Row);
        EXPECT_EQ(ScreenRow(3), "");
    }
}

TEST_F(RenderTest, BellInALineSoundsAndTakesAColumn) {
    // The text is split because a hex escape takes every hex digit that follows: in one piece, the
    // b would become part of the number.
    MakeFile("b.txt",
             "a\x07"
             "b\r\n");
    StartOn({"b.txt"});
    EXPECT_EQ(TestTerminal::Bells(), 1);
    EXPECT_EQ(ScreenRow(1), "ab");  // the test terminal writes nothing for it
}

TEST_F(RenderTest, PagesOfShortAndFullFiles) {
    // A full page stops after its 24th line, so an end mark that follows is not yet read and AtEnd
    // stays false. That case has to be the last: its file is still open for the page on after the
    // loop.
    struct Case {
        const char* Name;
        std::string Bytes;
        uint16_t Lines;
        bool End;
        int CursorRow;
    } cases[] = {
        {"10 lines", NumberedLines(10), 10, true, 11},
        {"24 lines", NumberedLines(24), 24, true, 24},
        {"24 lines and an end mark of its own", NumberedLines(24) + "\x1A", 24, false, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        MakeFile("p.txt", c.Bytes);
        StartOn({"p.txt"});
        EXPECT_EQ(Page.LinesShown, c.Lines);
        EXPECT_EQ(Page.AtEnd, c.End);
        EXPECT_TRUE(Page.AtTop);
        EXPECT_EQ(ScreenRow(1), "line 1");
        EXPECT_EQ(ScreenRow(c.Lines), "line " + std::to_string(c.Lines));
        EXPECT_EQ(TestTerminal::CursorRow(), c.CursorRow);
        if (c.End) {
            EXPECT_EQ(TestTerminal::CursorColumn(), c.Lines < 24 ? 1 : 8);
        }
    }
    // The next page of the last file is the end mark's own empty row.
    Run(DoNextScreen);
    EXPECT_TRUE(Page.AtEnd);
    EXPECT_EQ(Page.LinesShown, 1);
    EXPECT_EQ(ScreenRow(1), "");
    EXPECT_EQ(ScreenRow(25), StatusFor("p.txt", 100));
}

TEST_F(RenderTest, RedrawKeepsTheTopLineAndTheTopFlag) {
    MakeFile("r.txt", NumberedLines(60));
    StartOn({"r.txt"});
    RedrawPage(ViewFile, BlockBuffer, BufferPos);
    EXPECT_TRUE(Page.AtTop);
    EXPECT_EQ(ScreenRow(1), "line 1");

    Run(DoNextScreen);
    for (int i = 0; i < 20; ++i)
        Run(DoBackLine);
    ASSERT_EQ(ScreenRow(1), "line 5");
    // BufferPos now stands just after the top line and not at the page's bottom, as it did for the
    // first redraw. RedrawPage has to find the same top line from either place.
    ASSERT_TRUE(Page.PosAfterTopLine);
    RedrawPage(ViewFile, BlockBuffer, BufferPos);
    EXPECT_EQ(ScreenRow(1), "line 5");
    EXPECT_EQ(ScreenRow(24), "line 28");
    EXPECT_FALSE(Page.AtTop);
}

TEST_F(RenderTest, CutLastLineEndsJustAfterTheMark) {
    MakeFile("l.txt", "x\n" + std::string(200, 'z'));
    StartOn({"l.txt"});
    EXPECT_TRUE(Page.AtEnd);
    // The line has no line feed: after 81 characters the other 119 are skipped up to the end of
    // the buffer, and the position stops one past its last byte.
    EXPECT_EQ(BufferPos, Window.BytesInBuffer + 1);
    EXPECT_EQ(ScreenRow(2), std::string(80, 'z'));
}
