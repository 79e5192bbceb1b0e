// The status row: framed messages and the status line's figure.

#include "CoreTest.h"
#include "core/Status.h"

using StatusTest = CoreTest;

namespace {

void ViewAt(BlockIndex block, uint16_t pos, double size, bool atEnd) {
    BlockNumber = block;
    BufferPos = pos;
    FileSize = size;
    AtEnd = atEnd;
}

}  // namespace

TEST_F(StatusTest, FigureFollowsThePosition) {
    struct Case {
        BlockIndex Block;
        uint16_t Pos;
        double Size;
        bool End;
        uint16_t Figure;
    } cases[] = {
        {1, 87, 200, false, 43},                // 43.5 truncated
        {3, 1000, 40000, false, 43},            // 2 x 8192 + 1000: 43.46
        {1, 100, 1e9, false, 1},                // never 0
        {1, 1, 200, true, 100},                 // the end shows 100 wherever it stands
        {2, 8192, 16384, false, 100},           // the last byte, exactly
        {1, 1, 0, false, 100},                  // an empty file divides by nothing
        {200000, 1, 2e9, false, 81},            // blocks beyond 65,535
    };
    for (const Case& c : cases) {
        ViewAt(c.Block, c.Pos, c.Size, c.End);
        EXPECT_EQ(StatusFigure(), c.Figure) << c.Block << " " << c.Pos << " " << c.Size;
    }
}

// The text is assembled in 80 characters: a long name leaves less room for
// the figure. The frame's closing " --" always follows.
TEST_F(StatusTest, StatusLineNamesTheFileAndIsCutAt80) {
    struct Case {
        size_t NameLength;
        size_t NameShown;
        std::string Tail;  // what follows the name
    } cases[] = {
        {10, 10, "   43% --"},
        {62, 62, "   43% --"},
        {63, 63, "   43 --"},  // the "%" is cut off
        {64, 64, "   4 --"},   // the figure loses digits from its right
        {66, 66, "   --"},     // the two blanks, neither figure nor "%"
        {68, 68, " --"},
        {80, 68, " --"},
    };
    for (const Case& c : cases) {
        std::string name(c.NameLength, 'n');
        CurrentEntry = MakeEntry(name.c_str(), name.size() + 1);
        ViewAt(1, 87, 200, false);
        ShowStatus();
        EXPECT_EQ(TestTerminal::StatusRowWritten(),
                  "-- Looking at: " + name.substr(0, c.NameShown) + c.Tail)
            << c.NameLength;
        HeapFree(CurrentEntry);
        CurrentEntry = nullptr;
    }
}

TEST_F(StatusTest, MessagesLeaveTheCursorWhereItWas) {
    GotoXY(37, 12);
    ShowMessage("Hello");
    EXPECT_EQ(TestTerminal::Text(25), "-- Hello --");
    EXPECT_EQ(TestTerminal::CursorColumn(), 37);
    EXPECT_EQ(TestTerminal::CursorRow(), 12);
    EXPECT_EQ(TestTerminal::Bells(), 0);

    // A shorter message blanks what a longer one left.
    ShowMessage(MakeText("a much longer message than the next"));
    ShowMessage("x");
    EXPECT_EQ(TestTerminal::Text(25), "-- x --");
}

TEST_F(StatusTest, MoveErrorsBeep) {
    struct Case {
        MoveError Code;
        const char* Text;
    } cases[] = {
        {PastEnd, "-- Cannot Move Past End of File --"},
        {PastTop, "-- Cannot Move Past Top of File --"},
        {7, "-- Unknown Error --"},
    };
    int bells = 0;
    for (const Case& c : cases) {
        ReportMoveError(c.Code);
        EXPECT_EQ(TestTerminal::Text(25), c.Text);
        EXPECT_EQ(TestTerminal::Bells(), ++bells);
    }
}
