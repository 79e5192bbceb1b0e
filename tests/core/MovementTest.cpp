// The movement commands, as a user meets them on a 30-line file and on a
// long one.

#include "CoreTest.h"
#include "core/Status.h"
#include "platform/host/posixdos/HostFiles.h"

class MovementTest : public CoreTest {
protected:
    void Open(int lines) {
        MakeFile("t.txt", NumberedLines(lines));
        StartOn({"t.txt"});
    }
    // Rows 1 to n show lines first to first + n - 1; the rest are empty.
    void ExpectPage(int first, int n) {
        for (int row = 1; row <= 24; ++row) {
            std::string expected = row <= n ? "line " + std::to_string(first + row - 1) : "";
            EXPECT_EQ(ScreenRow(row), expected) << "row " << row;
        }
    }
    void ExpectRefused(void (*handler)(FileRecord&, BlockData&, uint16_t&),
                       const std::string& message) {
        std::string page[24];
        for (int row = 1; row <= 24; ++row)
            page[row - 1] = ScreenRow(row);
        int bells = TestTerminal::Bells();
        uint16_t pos = BufferPos;
        bool top = Page.AtTop, end = Page.AtEnd;
        Run(handler);
        EXPECT_EQ(ScreenRow(25), "-- " + message + " --");
        EXPECT_EQ(TestTerminal::Bells(), bells + 1);
        EXPECT_EQ(BufferPos, pos);
        EXPECT_EQ(Page.AtTop, top);
        EXPECT_EQ(Page.AtEnd, end);
        for (int row = 1; row <= 24; ++row)
            EXPECT_EQ(ScreenRow(row), page[row - 1]);
    }
};

const char PastEndText[] = "Cannot Move Past End of File";
const char PastTopText[] = "Cannot Move Past Top of File";

TEST_F(MovementTest, PagesForwardAndBackOverAShortLastPage) {
    Open(30);
    ExpectPage(1, 24);
    EXPECT_TRUE(Page.AtTop);
    Run(DoNextScreen);
    ExpectPage(25, 6);
    EXPECT_TRUE(Page.AtEnd);
    EXPECT_FALSE(Page.AtTop);
    EXPECT_EQ(ScreenRow(25), StatusFor("t.txt", 100));
    Run(DoBackScreen);
    ExpectPage(1, 24);
    EXPECT_TRUE(Page.AtTop);
    EXPECT_FALSE(Page.AtEnd);
}

TEST_F(MovementTest, LineBackOnTheShortLastPageKeepsTheEnd) {
    Open(30);
    Run(DoNextScreen);
    Run(DoBackLine);
    ExpectPage(24, 7);
    EXPECT_EQ(Page.LinesShown, 7);
    EXPECT_TRUE(Page.AtEnd);
    ExpectRefused(DoNextLine, PastEndText);
}

TEST_F(MovementTest, LastPageOf23RowsGrowsToAFullPage) {
    Open(47);
    Run(DoNextScreen);
    ExpectPage(25, 23);
    Run(DoBackLine);
    ExpectPage(24, 24);
    EXPECT_TRUE(Page.AtEnd);
    ExpectRefused(DoNextLine, PastEndText);
}

TEST_F(MovementTest, LineBackThenLineForwardRestoresThePage) {
    Open(100);
    Run(DoNextScreen);
    Run(DoBackLine);
    ExpectPage(24, 24);
    EXPECT_EQ(TestTerminal::CursorRow(), 24);
    EXPECT_EQ(TestTerminal::CursorColumn(), 80);
    Run(DoNextLine);
    ExpectPage(25, 24);
    Run(DoNextLine);
    ExpectPage(26, 24);
    EXPECT_EQ(ScreenRow(25), StatusFor("t.txt", 48));  // 433 of 892 bytes
}

TEST_F(MovementTest, EndAndTop) {
    Open(30);
    Run(DoEndFile);
    ExpectPage(7, 24);
    EXPECT_TRUE(Page.AtEnd);
    EXPECT_FALSE(Page.AtTop);
    ExpectRefused(DoEndFile, PastEndText);
    ExpectRefused(DoNextScreen, PastEndText);
    Run(DoBeginFile);
    ExpectPage(1, 24);
    EXPECT_TRUE(Page.AtTop);
    ExpectRefused(DoBeginFile, PastTopText);
    ExpectRefused(DoBackLine, PastTopText);
    ExpectRefused(DoBackScreen, PastTopText);
    // The next successful move brings the status line back.
    Run(DoNextLine);
    ExpectPage(2, 24);
    EXPECT_FALSE(Page.AtTop);
    EXPECT_EQ(ScreenRow(25), StatusFor("t.txt", 83));  // 217 of 261 bytes
}

TEST_F(MovementTest, LineBackToTheFirstLineSetsTop) {
    Open(30);
    Run(DoNextLine);
    Run(DoNextLine);
    Run(DoBackLine);
    Run(DoBackLine);
    ExpectPage(1, 24);
    EXPECT_TRUE(Page.AtTop);
    ExpectRefused(DoBackLine, PastTopText);
}

TEST_F(MovementTest, ShiftRightAndBackShowsThePageAsBefore) {
    std::string wide;
    for (int i = 1; i <= 30; ++i)
        wide +=
            std::string(i, '.') + "0123456789abcdefghijklmnopqrstuvwxyz" + std::to_string(i) + "\n";
    MakeFile("w.txt", wide);
    StartOn({"w.txt"});
    std::string before[24];
    for (int row = 1; row <= 24; ++row)
        before[row - 1] = ScreenRow(row);

    Run(DoMoveRight);
    EXPECT_TRUE(Page.AtTop);
    ExpectRefused(DoBackLine, PastTopText);
    Run(DoMoveRight);
    Run(DoMoveRight);
    EXPECT_EQ(Page.ShiftColumns, 24);
    EXPECT_EQ(ScreenRow(1), "nopqrstuvwxyz1");
    EXPECT_EQ(ScreenRow(20), "456789abcdefghijklmnopqrstuvwxyz20");
    for (int i = 0; i < 3; ++i)
        Run(DoMoveLeft);
    for (int row = 1; row <= 24; ++row)
        EXPECT_EQ(ScreenRow(row), before[row - 1]);

    // At no shift MoveLeft does nothing at all: no message, no bell.
    ShowMessage("marker");
    int bells = TestTerminal::Bells();
    Run(DoMoveLeft);
    EXPECT_EQ(Page.ShiftColumns, 0);
    EXPECT_EQ(TestTerminal::Bells(), bells);
    EXPECT_EQ(ScreenRow(25), "-- marker --");
}

TEST_F(MovementTest, ShiftAfterLineBackRedrawsFromTheSameTopLine) {
    Open(60);
    Run(DoNextScreen);
    for (int i = 0; i < 20; ++i)
        Run(DoBackLine);
    Run(DoMoveRight);
    Run(DoMoveLeft);
    ExpectPage(5, 24);
}

TEST_F(MovementTest, MoveRightStopsAtTheLargestShift) {
    Open(30);
    Page.ShiftColumns = LargestShift - 8;
    Run(DoMoveRight);
    EXPECT_EQ(Page.ShiftColumns, LargestShift);
    Run(DoMoveRight);
    EXPECT_EQ(Page.ShiftColumns, LargestShift);
    ExpectPage(1, 0);
}

TEST_F(MovementTest, BeginFileReadsBlockOneOnlyWhenAnotherIsLoaded) {
    Open(3000);
    Run(DoEndFile);
    ASSERT_GT(Window.BlockNumber, 2u);
    HostFileCounts() = HostFileCounters{};
    Run(DoBeginFile);
    EXPECT_EQ(HostFileCounts().Positions, 1u);
    EXPECT_EQ(HostFileCounts().Reads, 1u);
    ExpectPage(1, 24);

    Run(DoNextScreen);
    ASSERT_EQ(Window.BlockNumber, 1u);
    HostFileCounts() = HostFileCounters{};
    Run(DoBeginFile);
    EXPECT_EQ(HostFileCounts().Reads, 0u);
    ExpectPage(1, 24);
}

TEST_F(MovementTest, WholeFileOnOnePageRefusesEveryMove) {
    Open(5);
    EXPECT_TRUE(Page.AtTop);
    EXPECT_TRUE(Page.AtEnd);
    for (auto handler : {DoNextLine, DoNextScreen, DoEndFile})
        ExpectRefused(handler, PastEndText);
    for (auto handler : {DoBackLine, DoBackScreen, DoBeginFile})
        ExpectRefused(handler, PastTopText);
}

// Pages and lines back over the edge between blocks 1 and 2, with the line
// feed that ends line 40 as block 1's last byte, as block 2's first (its
// carriage return then ends block 1) or as block 2's second: every page back
// is the page that was shown there going forward, and each line back brings
// the line before the top one.
TEST_F(MovementTest, PagesAndLinesBackOverABlocksEdge) {
    for (size_t feedAt : {8191u, 8192u, 8193u}) {
        SCOPED_TRACE(feedAt);
        TearDown();
        SetUp();
        const std::string body = NumberedLines(120);
        const size_t afterLine40 = body.find("line 41\r");
        // A first line long enough to put line 40's line feed at feedAt.
        const std::string first = std::string(feedAt + 1 - afterLine40 - 2, 'p') + "\r\n";
        ASSERT_EQ((first + body)[feedAt], '\n');
        MakeFile("edge.txt", first + body);
        StartOn({"edge.txt"});
        auto text = [&](int line) {  // line 0 is the long first line
            return line == 0 ? std::string(80, 'p') : "line " + std::to_string(line);
        };
        std::vector<std::vector<std::string>> pages;
        for (;;) {
            std::vector<std::string> rows;
            for (int row = 1; row <= 24; ++row)
                rows.push_back(ScreenRow(row));
            pages.push_back(rows);
            if (Page.AtEnd)
                break;
            Run(DoNextScreen);
        }
        ASSERT_EQ(pages.size(), 6u);  // 121 lines
        for (size_t page = pages.size() - 1; page-- > 0;) {
            Run(DoBackScreen);
            for (int row = 1; row <= 24; ++row)
                EXPECT_EQ(ScreenRow(row), pages[page][row - 1])
                    << "page " << page << " row " << row;
        }
        Run(DoNextScreen);
        Run(DoNextScreen);
        for (int top = 47; top >= 0; --top) {
            Run(DoBackLine);
            EXPECT_EQ(ScreenRow(1), text(top));
            EXPECT_EQ(ScreenRow(24), text(top + 23));
        }
        // A page back that lands on the line after line 40 is no page at the
        // top of the file: the next page back goes on.
        for (int top = 0; top < 65; ++top)
            Run(DoNextLine);
        ASSERT_EQ(ScreenRow(1), text(65));
        Run(DoBackScreen);
        EXPECT_EQ(ScreenRow(1), text(41));
        Run(DoBackScreen);
        EXPECT_EQ(ScreenRow(1), text(17));
        EXPECT_EQ(ScreenRow(24), text(40));
    }
}

// A line back leaves the window just after the new top line; every move
// from there starts from the page shown, and the line move after it goes on
// from that page's bottom.
TEST_F(MovementTest, MovesAfterALineBackStartFromThePageShown) {
    struct Case {
        const char* Name;
        void (*Move)(FileRecord&, BlockData&, uint16_t&);
        int Top;  // of the page the move gives
        void (*Then)(FileRecord&, BlockData&, uint16_t&);
        int TopThen;
    } cases[] = {
        {"a page back", DoBackScreen, 24, DoNextLine, 25},
        {"to the top", DoBeginFile, 1, DoNextLine, 2},
        {"to the end", DoEndFile, 77, DoBackLine, 76},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        Open(100);
        Run(DoNextScreen);
        Run(DoNextScreen);
        Run(DoBackLine);
        ASSERT_TRUE(Page.PosAfterTopLine);
        ExpectPage(48, 24);
        Run(c.Move);
        ExpectPage(c.Top, 24);
        Run(c.Then);
        ExpectPage(c.TopThen, 24);
    }

    // From the last page a line back takes the end off the screen, so the
    // page moves on again.
    TearDown();
    SetUp();
    Open(100);
    Run(DoEndFile);
    Run(DoBackLine);
    ExpectPage(76, 24);
    EXPECT_FALSE(Page.AtEnd);
    Run(DoNextLine);
    ExpectPage(77, 24);
    EXPECT_TRUE(Page.AtEnd);
}
