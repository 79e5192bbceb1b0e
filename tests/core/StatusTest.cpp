// The status row: framed messages and the status line's figure.

#include <cstring>

#include "CoreTest.h"
#include "core/Status.h"

class StatusTest : public CoreTest {
protected:
    void ViewAt(BlockIndex block, uint16_t pos, FilePosition size, bool atEnd) {
        Window.BlockNumber = block;
        BufferPos = pos;
        Window.FileBytes = size;
        Page.AtEnd = atEnd;
    }
};

TEST_F(StatusTest, FigureFollowsThePosition) {
    struct Case {
        BlockIndex Block;
        uint16_t Pos;
        FilePosition Size;
        bool End;
        uint16_t Figure;
    } cases[] = {
        {1, 87, 200, false, 43},             // 43.5 truncated
        {3, 1000, 40000, false, 43},         // 2 x 8192 + 1000: 43.46
        {1, 100, 1000000000, false, 1},      // never 0
        {1, 1, 200, true, 100},              // the end shows 100 wherever it stands
        {2, 8192, 16384, false, 100},        // the last byte, exactly
        {1, 1, 0, false, 100},               // an empty file divides by nothing
        {200000, 1, 2000000000, false, 81},  // blocks beyond 65,535
        {1, 29, 100, false, 29},             // 0.29 x 100 is 28.999... in floating point
    };
    for (const Case& c : cases) {
        ViewAt(c.Block, c.Pos, c.Size, c.End);
        EXPECT_EQ(StatusFigure(BufferPos), c.Figure) << c.Block << " " << c.Pos << " " << c.Size;
    }
}

// The integer figure against the floating-point one, (position / size) x 100
// truncated: the same wherever position x 100 is no multiple of size; at the
// exact multiples the floating-point one may come out one less, the integer
// one never. Sizes up to 2^64 - 1, checked against a 128-bit product.
TEST_F(StatusTest, PercentIsExactWhereFloatingPointMayFallShort) {
    const FilePosition Big = ~FilePosition(0);
    struct Case {
        FilePosition Position;
        FilePosition Size;
    } cases[] = {
        {87, 200},
        {1, 3},
        {2, 3},
        {1, 7},
        {6, 7},
        {16385, 40000},
        {29, 100},
        {57, 100},
        {7, 25},
        {1, 100},
        {99, 100},
        {14, 50},  // exact multiples
        {3 * 8192 + 1, 100 * 8192},
        {8192 * 7, 8192 * 25},
        {999999999, 1000000000},
        {4294967295u, 4294967296u},  // just under 100
        {1, 4294967295u},
        {42949672, 4294967295u},
        {42949673, 4294967295u},
        {FilePosition(1) << 40, FilePosition(3) << 40},  // beyond 32 bits
        {(FilePosition(0xFFFFFFFFu) * 8192) / 2, FilePosition(0xFFFFFFFFu) * 8192},
        {Big / 100, Big},
        {Big / 100 + 1, Big},
        {Big - 1, Big},
        {Big / 2, Big},
        {0, 1},
        {5, 5},
        {6, 5},  // the ends
    };
    for (const Case& c : cases) {
        unsigned __int128 product = static_cast<unsigned __int128>(c.Position) * 100;
        uint16_t exact = c.Position >= c.Size ? 100 : uint16_t(product / c.Size);
        EXPECT_EQ(PercentOf(c.Position, c.Size), exact) << c.Position << " / " << c.Size;

        double floating = (double(c.Position) / double(c.Size)) * 100.0;
        uint16_t truncated = floating >= 100.0 ? 100 : uint16_t(floating);
        if (c.Position < c.Size && product % c.Size == 0) {
            EXPECT_TRUE(truncated == exact || truncated + 1 == exact)
                << c.Position << " / " << c.Size;
        } else if (c.Size < (FilePosition(1) << 52)) {
            EXPECT_EQ(truncated, exact) << c.Position << " / " << c.Size;
        }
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
        {10, 10, "   43% --"}, {62, 62, "   43% --"}, {63, 63, "   43 --"},  // the "%" is cut off
        {64, 64, "   4 --"},  // the figure loses digits from its right
        {66, 66, "   --"},    // the two blanks, neither figure nor "%"
        {68, 68, " --"},       {80, 68, " --"},
    };
    for (const Case& c : cases) {
        std::string name(c.NameLength, 'n');
        Files.CurrentEntry = MakeEntry(name.c_str(), name.size() + 1);
        ViewAt(1, 87, 200, false);
        ShowStatus(BufferPos);
        EXPECT_EQ(TestTerminal::StatusRowWritten(),
                  "-- Looking at: " + name.substr(0, c.NameShown) + c.Tail)
            << c.NameLength;
        HeapFree(Files.CurrentEntry);
        Files.CurrentEntry = nullptr;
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
    };
    int bells = 0;
    for (const Case& c : cases) {
        ReportMoveError(c.Code);
        EXPECT_EQ(TestTerminal::Text(25), c.Text);
        EXPECT_EQ(TestTerminal::Bells(), ++bells);
    }
}

// A message is assembled by appending into 80 characters: what does not fit
// is cut off, and nothing is written past the 80th. The guard bytes stand
// right after the string (it has no padding), where a stray write would land.
TEST_F(StatusTest, AppendedTextIsCutAt80AndWritesNothingPastIt) {
    struct Guarded {
        String80 Text;
        char After[8];
    };
    static_assert(sizeof(String80) == 80, "a string of 80 characters, nothing else");
    struct Case {
        size_t First;   // characters appended to an empty string
        size_t Second;  // then these
        size_t Kept;
    } cases[] = {
        {79, 0, 79}, {79, 1, 80}, {80, 0, 80}, {79, 5, 80}, {80, 5, 80}, {40, 40, 80}, {3, 4, 7},
    };
    for (const Case& c : cases) {
        Guarded g;
        memset(&g, 'z', sizeof g);
        g.Text = EmptyText();
        std::string first(c.First, 'a'), second(c.Second, 'b');
        Append(g.Text, first.c_str(), first.size());
        Append(g.Text, second.c_str(), second.size() + 1);
        std::string kept(g.Text.Chars, TextLength(g.Text.Chars, TextSize));
        EXPECT_EQ(kept, (first + second).substr(0, c.Kept)) << c.First << " + " << c.Second;
        EXPECT_EQ(std::string(g.After, sizeof g.After), std::string(8, 'z'))
            << c.First << " + " << c.Second;
    }
}
