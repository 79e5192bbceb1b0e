// The search forward and back: what it finds, the page and the shift it
// gives, the marks on that page, and what a search that finds nothing or is
// stopped leaves.

#include <fcntl.h>
#include <unistd.h>

#include "CoreTest.h"
#include "core/Search.h"
#include "core/Status.h"
#include "core/Utf8.h"
#include "platform/Clock.h"

namespace {

// What the page and the window are between commands.
struct View {
    std::vector<std::string> Rows;
    BlockIndex Block;
    uint16_t Pos;
    uint16_t Lines;
    bool Top, End, AfterTop;
    uint16_t Shift;

    bool operator==(const View& o) const {
        return Rows == o.Rows && Block == o.Block && Pos == o.Pos && Lines == o.Lines &&
               Top == o.Top && End == o.End && AfterTop == o.AfterTop && Shift == o.Shift;
    }
};

// Lines "line 1" to "line n" with the given lines put in place.
std::string LinesWith(int n, const std::vector<std::pair<int, std::string>>& put) {
    std::string text;
    for (int i = 1; i <= n; ++i) {
        std::string line = "line " + std::to_string(i);
        for (const auto& p : put)
            if (p.first == i)
                line = p.second;
        text += line + "\r\n";
    }
    return text;
}

}  // namespace

class SearchTest : public CoreTest {
protected:
    void Open(const std::string& bytes) {
        MakeFile("t.txt", bytes);
        StartOn({"t.txt"});
    }
    // Types the text and Enter at the prompt of a search.
    void Find(const std::string& text, bool forward = true) {
        TestTerminal::PushKeys(text);
        TestTerminal::PushKey(13);
        Run(forward ? DoSearchForward : DoSearchBack);
    }
    // Views bytes afresh in the reading given, the clock moving on by step
    // milliseconds at each reading of it.
    void OpenAfresh(const std::string& bytes, bool utf8, uint32_t step) {
        TearDown();
        SetUp();
        Utf8Text = utf8;
        Open(bytes);
        TestTerminal::SetClockStep(step);
    }
    // Finds text forward; gives how many times the search looked at the
    // keyboard on its way.
    int LooksWhileFinding(const std::string& text) {
        const int before = TestTerminal::InputStatusPolls();
        Find(text);
        return TestTerminal::InputStatusPolls() - before;
    }
    // Searches forward for text with a key, x, that comes at the search's
    // look-th look at the keyboard (counted from 0).
    void FindWithKeyAt(const std::string& text, int look) {
        TestTerminal::PushKeys(text);
        TestTerminal::PushKey(13);
        TestTerminal::PushKey('x', look);
        Run(DoSearchForward);
    }
    // The same with the text typed as the PC types it (TestTerminal::PushTyped).
    void FindTyped(const std::string& text, bool forward = true) {
        TestTerminal::PushTyped(text);
        TestTerminal::PushKey(13);
        Run(forward ? DoSearchForward : DoSearchBack);
    }
    View Now() const {
        View v;
        for (int row = 1; row <= 25; ++row)
            v.Rows.push_back(ScreenRow(row));
        v.Block = Window.BlockNumber;
        v.Pos = BufferPos;
        v.Lines = Page.LinesShown;
        v.Top = Page.AtTop;
        v.End = Page.AtEnd;
        v.AfterTop = Page.PosAfterTopLine;
        v.Shift = Page.ShiftColumns;
        return v;
    }
    // The search that finds nothing: the message and the bell, and the view
    // exactly as it was.
    void ExpectNotFound(const std::string& typed, bool forward = true) {
        const View before = Now();
        const int bells = TestTerminal::Bells();
        FindTyped(typed, forward);
        EXPECT_EQ(ScreenRow(25), "-- Not Found: " + std::string(LastSearchText()) + " --");
        EXPECT_EQ(TestTerminal::Bells(), bells + 1);
        View after = Now();
        after.Rows[24] = before.Rows[24];
        EXPECT_TRUE(after == before) << "the view changed";
    }
};

// Which line a forward search from the first page makes the top line: the
// typed text literally, letters in either case alike, in the line as the
// renderer reads it.
TEST_F(SearchTest, WhatMatches) {
    const std::string edge(8192 - 40, 'a');  // line 1 ends 38 bytes short of the edge
    const std::string same = "=";
    struct Case {
        const char* Name;
        std::string Bytes;
        std::string Typed;
        std::string TopLine;  // empty: not found
        std::string BackTop;  // the same search back from the last page
    } cases[] = {
        {"letters in either case", LinesWith(100, {{40, "a NeEdLe b"}}), "nEEDle", "a NeEdLe b",
         same},
        {"two words", LinesWith(100, {{30, "two word"}, {40, "two words"}}), "two words",
         "two words", same},
        {"bit 7 cleared", LinesWith(100, {{40, "\xEE\xE5\xE5\x64le"}}), "needle", "needle", same},
        {"carriage returns passed over", LinesWith(100, {{40, "ne\redle\r"}}), "needle", "needle",
         same},
        {"across the block edge",
         edge + "\r\n" + std::string(36, 'b') + "neeDLEtail\r\n" + NumberedLines(40), "needle",
         std::string(36, 'b') + "neeDLEtail", same},
        {"across the edge past carriage returns",
         edge + "\r\n" + std::string(34, 'b') + "\r\rne\re\rdle\r\n" + NumberedLines(40), "needle",
         std::string(34, 'b') + "needle", same},
        // Found at column 185, so that the shift shows where it starts: 112,
        // the least that shows it whole; the row is the line from there.
        {"across the block edge, far out in the line",
         std::string(8000, 'a') + "\r\n" + std::string(185, 'b') + "neeDLE\r\n" + NumberedLines(40),
         "needle", std::string(73, 'b') + "neeDLE", same},
        // 8Ah is a line feed with bit 7 cleared: the row after it counts its
        // columns from 0, so that the match at column 185 gives a shift of 112,
        // which shows the row before it from its 112th column.
        {"far out in a row begun after 8Ah",
         LinesWith(100, {{40, std::string(120, 'c') + "\x8A" + std::string(185, 'b') + "needle"}}),
         "needle", std::string(8, 'c'), same},
        // The line after the top one starts five bytes before the edge: the
        // search's first byte is the first of the match.
        {"across the edge from the search's first byte",
         std::string(8185, 'a') + "\r\nneeDLEtail\r\n" + NumberedLines(40), "needle", "neeDLEtail",
         same},
        {"across the edge from the block's last byte",
         std::string(8189, 'a') + "\r\nneedletail\r\n" + NumberedLines(40), "needle", "needletail",
         same},
        // "nee" ends block 1, block 2 is carriage returns but for its last
        // byte, "d", and "le" starts block 3: the carried characters are
        // carried on over a block that adds one.
        {"across a block of carriage returns",
         edge + "\r\n" + std::string(35, 'b') + "nee" + std::string(8191, '\r') + "dle\r\n" +
             NumberedLines(40),
         "needle", std::string(35, 'b') + "needle", same},
        // Block 2 is "n" and carriage returns, "eedle" starts block 3.
        {"from a block's first byte across a block of carriage returns",
         std::string(8190, 'a') + "\r\n" + "n" + std::string(8191, '\r') + "eedle\r\n" +
             NumberedLines(40),
         "needle", "needle", same},
        {"to a block's last byte across a block of carriage returns",
         edge + "\r\n" + std::string(33, 'b') + "needl" + std::string(8191, '\r') + "e\r\n" +
             NumberedLines(40),
         "needle", std::string(33, 'b') + "needle", same},
        // The same at column 185, where a column more would give a shift of
        // 120: where the carried characters stand is carried on with them.
        {"across a block of carriage returns, far out in the line",
         std::string(8002, 'a') + "\r\n" + std::string(185, 'b') + "nee" + std::string(8191, '\r') +
             "dle\r\n" + NumberedLines(40),
         "needle", std::string(73, 'b') + "needle", same},
        {"across the block edge, all but the first letter",
         edge + "\r\n" + std::string(36, 'b') + "meeDLEtail\r\n" + NumberedLines(40), "needle", "",
         ""},
        {"two letters across the block edge",
         edge + "\r\n" + std::string(37, 'x') + "qz\r\n" + NumberedLines(40), "qz",
         std::string(37, 'x') + "qz", same},
        // The line after the top one starts at 8160, a whole number of words
        // before the block's end; the word before "qz" holds a Z.
        {"a match that ends the block",
         std::string(8157, 'a') + "\r\n" + std::string(24, 'b') + "Zbbbbbbqz\r\n" +
             NumberedLines(40),
         "qz", std::string(24, 'b') + "Zbbbbbbqz", same},
        {"no line end inside a match", LinesWith(100, {{40, "two"}, {41, "words"}}), "two words",
         "", ""},
        {"a tab is no blank", LinesWith(100, {{40, "two\twords"}}), "two words", "", ""},
        {"the top line is passed over", LinesWith(100, {{1, "needle"}}), "needle", "", "needle"},
        {"the last page's top line is passed over, back", LinesWith(100, {{77, "qz"}}), "q", "qz",
         ""},
        {"the second line is searched", LinesWith(100, {{2, "needle"}}), "needle", "needle", same},
        // End stops at the file's own end mark; the search reads on past it.
        {"behind an end mark of the file's own", LinesWith(100, {{30, "\x1A"}, {40, "needle"}}),
         "needle", "needle", ""},
        {"the last byte, no line end after it", NumberedLines(60) + "needle", "needle", "line 38",
         ""},
        {"an empty file", "", "x", "", ""},
        {"a text of 79", LinesWith(100, {{40, std::string(79, 'q')}}), std::string(79, 'q'),
         std::string(79, 'q'), same},
    };
    for (const Case& c : cases) {
        for (bool forward : {true, false}) {
            TearDown();
            SetUp();
            Open(c.Bytes);
            std::string top = c.TopLine;
            if (!forward) {
                Run(DoEndFile);
                if (c.BackTop != same)
                    top = c.BackTop;
            }
            if (top.empty()) {
                ExpectNotFound(c.Typed, forward);
                continue;
            }
            Find(c.Typed, forward);
            EXPECT_EQ(ScreenRow(1), top.substr(0, 79)) << c.Name << (forward ? "" : ", back");
            EXPECT_EQ(ScreenRow(25).substr(0, 16), "-- Looking at: t") << c.Name;
        }
    }
}

// Repeating with an empty answer walks through every line that holds the
// text, forward and then back, also where the finds give the last page.
TEST_F(SearchTest, RepeatingWalksThroughEveryMatch) {
    Open(LinesWith(
        100,
        {{5, "needle"}, {30, "a needle"}, {31, "needles"}, {90, "needle 90"}, {95, "needle 95"}}));
    const struct Step {
        bool Forward;
        std::string Top;
        std::string Marked;  // the line on the page marked
    } steps[] = {
        {true, "needle", "needle"},     {true, "a needle", "a needle"},
        {true, "needles", "needles"},   {true, "line 77", "needle 90"},
        {true, "line 77", "needle 95"}, {false, "line 77", "needle 90"},
        {false, "needles", "needles"},  {false, "a needle", "a needle"},
        {false, "needle", "needle"},
    };
    Find("needle");
    for (const Step& step : steps) {
        if (&step != &steps[0])
            Find("", step.Forward);
        EXPECT_EQ(ScreenRow(1), step.Top);
        EXPECT_FALSE(Page.PosAfterTopLine);
        EXPECT_EQ(Page.AtTop, false);
    }
    ExpectNotFound("", false);
    EXPECT_EQ(LastSearchText(), std::string("needle"));
}

TEST_F(SearchTest, FoundNearTheEndGivesTheLastPage) {
    // The found line is the top line while a page of lines follows from it.
    const struct {
        int Line;
        int Top;
    } near[] = {{76, 76}, {77, 77}, {78, 77}, {90, 77}};
    for (const auto& n : near) {
        SCOPED_TRACE(n.Line);
        TearDown();
        SetUp();
        Open(LinesWith(100, {{n.Line, "needle"}}));
        Find("needle");
        EXPECT_EQ(ScreenRow(1), n.Top == n.Line ? "needle" : "line " + std::to_string(n.Top));
        EXPECT_EQ(ScreenRow(n.Line - n.Top + 1), "needle");
        EXPECT_EQ(Page.AtEnd, n.Top == 77);
        EXPECT_EQ(Page.LinesShown, 24);
    }
    EXPECT_EQ(ScreenRow(24), "line 100");
    EXPECT_EQ(ScreenRow(25), StatusFor("t.txt", 100));
    ExpectNotFound("needle");

    // Back from a short last page: the page of the found line is the last
    // page again, not the page that ends with the found line.
    TearDown();
    SetUp();
    Open(NumberedLines(30));
    Run(DoNextScreen);
    ASSERT_EQ(Page.LinesShown, 6);
    ASSERT_TRUE(Page.AtEnd);
    Find("line 20", false);
    EXPECT_EQ(ScreenRow(1), "line 7");
    EXPECT_EQ(ScreenRow(14), "line 20");
    EXPECT_EQ(ScreenRow(24), "line 30");

    // A file shorter than a page: the page is the whole file, from its top.
    TearDown();
    SetUp();
    Open(LinesWith(10, {{1, "x"}, {8, "needle"}}));
    Find("needle");
    EXPECT_EQ(ScreenRow(1), "x");
    EXPECT_EQ(ScreenRow(8), "needle");
    EXPECT_EQ(TestTerminal::Marks(8).substr(0, 7), "######.");
    EXPECT_EQ(ScreenRow(25), StatusFor("t.txt", 100));
    EXPECT_TRUE(Page.AtTop);
    EXPECT_TRUE(Page.AtEnd);

    // The last page already on the screen: a match below its top line is
    // found there, and the page stays the last page.
    TearDown();
    SetUp();
    Open(LinesWith(100, {{95, "needle"}}));
    Run(DoEndFile);
    Find("needle");
    EXPECT_EQ(ScreenRow(1), "line 77");
    EXPECT_EQ(ScreenRow(19), "needle");
    EXPECT_EQ(TestTerminal::Marks(19).substr(0, 7), "######.");
    EXPECT_EQ(ScreenRow(25), StatusFor("t.txt", 100));
}

TEST_F(SearchTest, SearchBackFromTheMiddle) {
    Open(LinesWith(200, {{3, "needle 3"}, {50, "needle 50"}, {150, "needle 150"}}));
    Run(DoEndFile);
    Find("needle", false);
    EXPECT_EQ(ScreenRow(1), "needle 150");
    Run(DoBackLine);  // the page moved: the search starts from its top again
    Find("", false);
    EXPECT_EQ(ScreenRow(1), "needle 50");
    Find("", false);
    EXPECT_EQ(ScreenRow(1), "needle 3");
    ExpectNotFound("", false);
    Find("");
    EXPECT_EQ(ScreenRow(1), "needle 50");
}

// The display shifts in steps of 8 to the least shift that shows the whole
// match, and only when the match lay outside the columns shown.
TEST_F(SearchTest, ShiftShowsTheMatch) {
    const std::string far = std::string(100, '-') + "needle";  // columns 100 to 105
    Open(LinesWith(200, {{30, far},
                         {60, std::string(20, '-') + "needle"},
                         {90, "\t\t\t\t\t\t\t\t\t\tneedle"},  // column 80
                         {120, std::string(73, '-') + "needle"},
                         {150, std::string(40, '-') + "needle"}}));
    const struct Step {
        uint16_t Shift;
        std::string Row1;
    } steps[] = {
        {32, far.substr(32, 79)},
        {0, std::string(20, '-') + "needle"},
        {8, std::string(72, ' ') + "needle"},
        {8, std::string(65, '-') + "needle"},  // shown at shift 8, so kept there
        {8, std::string(32, '-') + "needle"},
    };
    Find("needle");
    for (const Step& step : steps) {
        if (&step != &steps[0])
            Find("");
        EXPECT_EQ(Page.ShiftColumns, step.Shift) << step.Row1;
        EXPECT_EQ(ScreenRow(1), step.Row1);
    }
    Run(DoBeginFile);
    Find("", false);
    EXPECT_EQ(Page.ShiftColumns, 8);
    ExpectNotFound("zzzq");
    EXPECT_EQ(Page.ShiftColumns, 8);
    FindTyped("zq");  // shorter than the text before it
    EXPECT_EQ(ScreenRow(25), "-- Not Found: zq --");

    // A match that starts on the first column shown keeps the shift; one
    // longer than the row shows from the stop before its start.
    TearDown();
    SetUp();
    const std::string q79(79, 'q');
    Open(LinesWith(100, {{30, std::string(100, '-') + "needle"},
                         {40, std::string(32, '-') + "needle"},
                         {60, std::string(17, '-') + q79}}));
    Find("needle");
    ASSERT_EQ(Page.ShiftColumns, 32);
    Find("");
    EXPECT_EQ(Page.ShiftColumns, 32);
    EXPECT_EQ(ScreenRow(1), "needle");
    Find(q79);
    EXPECT_EQ(Page.ShiftColumns, 16);
    EXPECT_EQ(ScreenRow(1), "-" + q79);
}

// Every match on the page found is in reverse video, and nothing else.
TEST_F(SearchTest, MarksEveryMatchOnThePage) {
    // The same in either reading: the lines are ASCII.
    for (bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "bytes");
        TearDown();
        SetUp();
        Utf8Text = utf8;
        const std::string cut = std::string(77, '.') + "abcdef";  // cut after column 81
        Open(LinesWith(100, {{10, "x abc y ABC abcabc"},
                             {11, "aabcc \t abc"},
                             {12, cut},
                             {13, "ab\rc abd"},
                             {33, "last row abc"},
                             {40, "abc beyond the page"}}));
        Find("abc");
        const struct Row {
            int Number;
            std::string Marks;
        } rows[] = {
            {1, "..###...###.######"},
            {2, ".###.....###"},
            {3, std::string(77, '.') + "###"},
            {4, "###"},
            {5, ""},
        };
        for (const Row& r : rows) {
            std::string marks = TestTerminal::Marks(r.Number);
            EXPECT_EQ(marks, (r.Marks + std::string(80, '.')).substr(0, 80)) << "row " << r.Number;
        }
        for (int row = 6; row <= 25; ++row) {
            const std::string marks = row == 24 ? std::string(9, '.') + "###" : "";
            EXPECT_EQ(TestTerminal::Marks(row), (marks + std::string(80, '.')).substr(0, 80))
                << "row " << row;
        }
        EXPECT_EQ(ScreenRow(4), "abc abd");

        // Overlapping matches mark every cell they cover; a match that begins in
        // the hidden columns is marked where it shows.
        TearDown();
        SetUp();
        Utf8Text = utf8;
        Open(LinesWith(100, {{10, "aaaa"},
                             {40, std::string(90, '-') + "aaa"},
                             {41, std::string(86, '-') + "aaaa"}}));
        Find("aaa");
        EXPECT_EQ(TestTerminal::Marks(1), "####" + std::string(76, '.'));
        for (int i = 0; i < 11; ++i)
            Run(DoMoveRight);
        EXPECT_EQ(TestTerminal::Marks(1), std::string(80, '.')) << "the page was drawn again";
        Find("");
        EXPECT_EQ(Page.ShiftColumns, 88);
        EXPECT_EQ(ScreenRow(1), "--aaa");
        EXPECT_EQ(TestTerminal::Marks(1), "..###" + std::string(75, '.'));
        EXPECT_EQ(TestTerminal::Marks(2), "##" + std::string(78, '.'));
    }
}

// The marks of the found line's row and of the row after it, in either
// reading: the hidden part counted as the renderer counts it, and no mark
// for a text that a break or a row's start cuts in two.
TEST_F(SearchTest, MarksFollowTheRowsAsDrawn) {
    struct Case {
        const char* Name;
        std::string Found, After;  // lines 40 and 41
        std::string Typed;
        std::string Marks1, Marks2;
    } cases[] = {
        {"a tab in the hidden part", "x\t" + std::string(100, '-') + "abc", "abc", "abc",
         std::string(76, '.') + "###", ""},
        {"a tab after two tab stops in the hidden part",
         std::string(17, 'x') + "\t" + std::string(100, '-') + "abc", "abc", "abc",
         std::string(76, '.') + "###", ""},
        {"a control character breaks a match", "abc",
         "ab\x01"
         "c",
         "abc", "###", ""},
        {"a match is no match across two rows", "abc xab", "cx", "abc", "###", ""},
        {"nor across two rows when the first ends a round of the text", "abcxxa", "bcz", "abc",
         "###", ""},
        {"a match across a row's cut is marked where it shows",
         "abc " + std::string(75, '.') + "abc", "x", "abc", "###" + std::string(76, '.') + "#", ""},
        {"a match that runs on two past the cut", "abcd " + std::string(74, '.') + "abcd", "x",
         "abcd", "####" + std::string(75, '.') + "#", ""},
    };
    for (const Case& c : cases) {
        for (bool utf8 : {false, true}) {
            const std::string name = std::string(c.Name) + (utf8 ? ", UTF-8" : "");
            TearDown();
            SetUp();
            Utf8Text = utf8;
            Open(LinesWith(100, {{40, c.Found}, {41, c.After}}));
            Find(c.Typed);
            ASSERT_EQ(ScreenRow(25).substr(0, 16), "-- Looking at: t") << name;
            EXPECT_EQ(TestTerminal::Marks(1), (c.Marks1 + std::string(80, '.')).substr(0, 80))
                << name;
            EXPECT_EQ(TestTerminal::Marks(2), (c.Marks2 + std::string(80, '.')).substr(0, 80))
                << name;

            // The marking leaves the cursor and the window as the drawing of
            // the page did: a line on adds the line after the page.
            const int row = TestTerminal::CursorRow(), column = TestTerminal::CursorColumn();
            Run(DoMoveRight);
            Run(DoMoveLeft);
            EXPECT_EQ(TestTerminal::CursorRow(), row) << name;
            EXPECT_EQ(TestTerminal::CursorColumn(), column) << name;
            Run(DoNextLine);
            EXPECT_EQ(ScreenRow(24), Page.ShiftColumns == 0 ? "line 64" : "") << name;
            EXPECT_EQ(ScreenRow(23), Page.ShiftColumns == 0 ? "line 63" : "") << name;
            Run(DoBackLine);
            EXPECT_EQ(ScreenRow(1).substr(0, 3), c.Found.substr(Page.ShiftColumns, 3)) << name;
        }
    }
}

TEST_F(SearchTest, EmptyAnswerBeforeAnyTextChangesNothing) {
    Open(NumberedLines(100));
    Run(DoNextScreen);
    const View before = Now();
    for (bool forward : {true, false}) {
        Find("", forward);
        EXPECT_TRUE(Now() == before) << "the status line and nothing else";
        EXPECT_EQ(TestTerminal::Bells(), 0);
    }
}

TEST_F(SearchTest, PromptAcceptsTheBlank) {
    Open(NumberedLines(30));
    std::vector<std::string> prompts;
    TestTerminal::OnKeyWait([&] { prompts.push_back(ScreenRow(25)); });
    Find("e 2", true);
    Find("", false);
    ASSERT_EQ(prompts.size(), 5u);
    EXPECT_EQ(prompts[0], "Search for:");
    EXPECT_EQ(prompts[3], "Search for: e 2");
    EXPECT_EQ(prompts[4], "Search back for:");
    EXPECT_EQ(ScreenRow(1), "line 2");
}

// A search that reads long shows its progress; a key stops it, the view is
// as it was and the key is taken by the search.
TEST_F(SearchTest, KeyStopsALongSearch) {
    // 30 lines, 4 MiB of NULs (sparse), a line that holds the text, 30 lines.
    const std::string head = NumberedLines(30);
    const std::string tail = "\r\nneedle\r\n" + NumberedLines(30, "tail");
    int fd = open("t.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const off_t size = off_t(head.size()) + (off_t(4) << 20) + off_t(tail.size());
    ASSERT_EQ(ftruncate(fd, size), 0);
    ASSERT_EQ(pwrite(fd, head.data(), head.size(), 0), ssize_t(head.size()));
    ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), size - off_t(tail.size())),
              ssize_t(tail.size()));
    close(fd);
    StartOn({"t.txt"});

    for (bool forward : {true, false}) {
        if (!forward)
            Run(DoEndFile);
        TestTerminal::SetClockStep(50);
        const View before = Now();
        TestTerminal::PushKeys("needle3");
        TestTerminal::PushKey(13);
        TestTerminal::PushKey('x', 2);
        Run(forward ? DoSearchForward : DoSearchBack);
        EXPECT_EQ(TestTerminal::KeysLeft(), 0u) << "the key is the search's";
        bool progress = false;
        for (const std::string& text : TestTerminal::StatusHistory())
            progress = progress || text.find("Press Any Key to Stop") != std::string::npos;
        EXPECT_TRUE(progress);
        View after = Now();
        after.Rows[24] = before.Rows[24];
        EXPECT_TRUE(after == before);
        EXPECT_EQ(ScreenRow(25).substr(0, 16), "-- Looking at: t");

        // Not stopped, it reads on to the end.
        TestTerminal::SetClockStep(0);
        Find(forward ? "needle" : "line 3", forward);
        EXPECT_EQ(ScreenRow(1), forward ? "needle" : "line 30");
    }
}

// What one search carried over a block edge is no part of the next: a
// longer text found across an edge, "needle" starting the block after it,
// and then "needle" alone, which the file holds nowhere else; a text found
// in a block after its start was carried to it from the block before.
TEST_F(SearchTest, NothingCarriedFromTheSearchBefore) {
    const std::string longer = std::string(10, 'z') + "needle";
    // The line that ends the block at edge with the z's, the rest of the text
    // starting the next block.
    auto across = [&](const std::string& head, size_t edge) {
        const std::string pad = std::string(edge - 40 - head.size() - 2, 'c') + "\r\n";
        return head + pad + std::string(30, 'b') + longer + "tail\r\n";
    };
    for (bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "forward" : "back");
        TearDown();
        SetUp();
        // Forward: found at the first edge, then looked for across the
        // second; back: found at the second, then across the first.
        const std::string bytes = forward ? across("", 8192) + NumberedLines(1000)
                                          : across(NumberedLines(1000), 16384) + NumberedLines(40);
        Open(bytes);
        if (!forward)
            Run(DoEndFile);
        Find(longer, forward);
        ASSERT_EQ(ScreenRow(1), std::string(30, 'b') + longer + "tail");
        ExpectNotFound("needle", forward);
    }

    // Block 1 ends with "needl", carried to block 2, where "needle" is
    // found; the line after the found one is "eedle".
    TearDown();
    SetUp();
    Open(std::string(8152, 'a') + "\r\n" + std::string(33, 'b') +
         "needlX\r\nneedle here\r\needle\r\n" + NumberedLines(40));
    Find("needle");
    ASSERT_EQ(ScreenRow(1), "needle here");
    ExpectNotFound("");
}

// The searches against a plain model of the rule, on files of three blocks
// made of a few letters in both cases, with bit 7 set on some, carriage
// returns among them and matches everywhere, the block edges included:
// repeating forward from the top and back from the end meets every line
// that holds the text, in order, and no other.
TEST_F(SearchTest, WalksAgreeWithAModelAcrossBlockEdges) {
    uint32_t seed = 7;
    auto next = [&seed](uint32_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % below;
    };
    const char letters[] = {'a', 'A', 'b', 'B', char(0xE1), char(0xC2), '\r', ' '};
    const char typed[] = {'a', 'b', 'A', ' '};
    for (int round = 0; round < 12; ++round) {
        // Lines "#n:" and then letters; 30 lines without any after them, so
        // that a found line is always the page's top line.
        std::vector<std::string> lines;  // as the model reads them: folded
        std::string bytes;
        while (bytes.size() < 3 * 8192 - 200) {
            std::string line = "#" + std::to_string(lines.size() + 1) + ":";
            std::string folded = line;
            const uint32_t length = next(70);
            for (uint32_t i = 0; i < length; ++i) {
                const char c = letters[next(sizeof letters)];
                line += c;
                const char f = char(uint8_t(c) & 0x7F);
                if (f != '\r')
                    folded += char(f >= 'A' && f <= 'Z' ? f + 32 : f);
            }
            lines.push_back(folded);
            bytes += line + "\n";
        }
        for (int i = 0; i < 30; ++i)
            bytes += "#=\n";
        // Two texts, the second looked for after the first, from the state
        // the first left.
        std::string texts[2];
        for (std::string& text : texts) {
            for (uint32_t i = 1 + next(round < 6 ? 4 : 7); i > 0; --i)
                text += typed[next(sizeof typed)];
            if (text.find_first_not_of(' ') == std::string::npos)
                text[0] = 'b';
        }

        TearDown();
        SetUp();
        Open(bytes);
        for (const std::string& text : texts) {
            std::string folded = text;
            for (char& c : folded)
                c = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
            std::vector<int> holding;  // the numbers of the lines that hold it
            for (size_t i = 0; i < lines.size(); ++i)
                if (lines[i].find(folded) != std::string::npos)
                    holding.push_back(int(i) + 1);

            Run(DoBeginFile);
            auto topNumber = [] { return std::atoi(ScreenRow(1).c_str() + 1); };
            std::vector<int> forward, back;
            for (Find(text); ScreenRow(25).find("Not Found") == std::string::npos; Find(""))
                forward.push_back(topNumber());
            Run(DoEndFile);
            for (Find(text, false); ScreenRow(25).find("Not Found") == std::string::npos;
                 Find("", false))
                back.insert(back.begin(), topNumber());
            std::vector<int> expected = holding;
            if (!expected.empty() && expected.front() == 1)
                expected.erase(expected.begin());  // the top line, where the walk starts
            EXPECT_EQ(forward, expected) << "round " << round << ", text \"" << text << "\"";
            EXPECT_EQ(back, holding) << "round " << round << ", text \"" << text << "\"";
        }
    }
}

// In the UTF-8 reading the typed characters are looked for among the file's
// characters: the line found, the shift that shows the match and the cells
// marked, forward from the first page and back from the last.
TEST_F(SearchTest, WhatMatchesInUtf8) {
    const std::string edge = std::string(8192 - 40, 'a') + "\r\n";  // the next line at 8155
    std::string hundred;
    for (int i = 0; i < 100; ++i)
        hundred += "é";
    struct Case {
        const char* Name;
        std::string Bytes;  // the line put at line 40 of 100, or the whole file
        bool Whole;
        std::string Typed;  // UTF-8, typed as the PC types it
        std::string Shown;  // line 40 as shown, "" when not found
        uint16_t Shift;
        std::string Marks;
    } cases[] = {
        {"é typed finds é", "un café noir", false, "café", "un café noir", 0, "...####"},
        {"ASCII letters in either case", "Un CAFé", false, "caFé", "Un CAFé", 0, "...####"},
        {"é is no E", "CAFÉ", false, "café", "", 0, ""},
        {"a character of three bytes", "╔═╗ box", false, "═╗", "╔═╗ box", 0, ".##"},
        {"─ ends in a byte of 80h", "a─b", false, "─b", "a─b", 0, ".##"},
        {"ä shares a byte with é", "café", false, "cafä", "", 0, ""},
        {"the tail byte of é is no )", "caf\xC3\xA9", false, ")", "", 0, ""},
        {"a byte after é that no sequence holds", "café\xA9", false, ")", "café)", 0, "....#"},
        {"a lead byte broken off", "x\xC3(y", false, "c(y", "xC(y", 0, ".###"},
        {"after wide and zero-width characters", "日本\xCC\x81 🚀 e\xCC\x81 café", false, "café",
         "日本 🚀 e café", 0, ".......####"},
        {"far out, after 100 é", hundred + "END", false, "end", "", 24,
         std::string(76, '.') + "###"},
        // Far out, where a column more or less moves the shift: at column
        // 185 a shift of 112 shows the match, at 186 one of 120.
        {"after a lead byte broken off by the match, far out", std::string(184, 'b') + "\xC3needle",
         false, "needle", std::string(72, 'b') + "Cneedle", 112, std::string(73, '.') + "######"},
        {"after a lead byte broken off by the match, a column on",
         std::string(185, 'b') + "\xC3needle", false, "needle", std::string(65, 'b') + "Cneedle",
         120, std::string(66, '.') + "######"},
        {"after a sequence broken off at its third byte, far out",
         std::string(182, 'b') + "\xE2\x94xneedle", false, "needle",
         std::string(71, 'b') + "\x14xneedle", 112, std::string(73, '.') + "######"},
        {"after a sequence broken off at its third byte, a column on",
         std::string(183, 'b') + "\xE2\x94xneedle", false, "needle",
         std::string(64, 'b') + "\x14xneedle", 120, std::string(66, '.') + "######"},
        {"after a character of no width, far out", std::string(184, 'b') + "e\xCC\x81needle", false,
         "needle", std::string(72, 'b') + "eneedle", 112, std::string(73, '.') + "######"},
        {"a byte shown with bit 7 cleared",
         "wor\xE4 \xE1"
         "bc",
         false, "word abc", "word abc", 0, "########"},
        {"é across the block edge", edge + std::string(34, 'b') + "café\r\n" + NumberedLines(40),
         true, "café", std::string(34, 'b') + "café", 0, std::string(34, '.') + "####"},
        {"a match after é across the block edge",
         edge + std::string(35, 'b') + "é needle\r\n" + NumberedLines(40), true, "needle",
         std::string(35, 'b') + "é needle", 0, std::string(37, '.') + "######"},
        // Which bytes of 80h and up stand alone, read as the default reading
        // reads them: those of a sequence that breaks off, at its second
        // byte or later, or that follow four continuation bytes.
        {"a lead byte broken off by the block's last byte",
         edge + std::string(35, 'b') + "x\xC3" + "A\r\n" + NumberedLines(40), true, "xca",
         std::string(35, 'b') + "xCA", 0, std::string(35, '.') + "###"},
        {"a sequence that breaks off at its second byte", "\xE0\x85\xA5x", false, "%x", "`\x05%x",
         0, "..##"},
        {"the fourth continuation byte in a row", "\xA5\xA5\xA5\xA5x", false, "%x", "%%%%x", 0,
         "...##"},
        {"the fifth continuation byte at a block's start",
         std::string(8190, 'a') + "\r\n" + "\xA5\xA5\xA5\xA5\xA5x\r\n" + NumberedLines(40), true,
         "%x", "%%%%%x", 0, "....##"},
        {"the last byte of a four-byte character is no digit", "🌱x", false, "1x", "", 0, ""},
        {"a lone 80h after a sequence cut by a carriage return",
         std::string(8188, 'a') + "\r\n" + "\xE2\x94\r\x80" + "b\r\n" + NumberedLines(40), true,
         "─b", "", 0, ""},
    };
    for (const Case& c : cases) {
        for (bool forward : {true, false}) {
            TearDown();
            SetUp();
            Utf8Text = true;
            Open(c.Whole ? c.Bytes : LinesWith(100, {{40, c.Bytes}}));
            if (!forward)
                Run(DoEndFile);
            const std::string name = std::string(c.Name) + (forward ? "" : ", back");
            if (c.Shown.empty() && c.Shift == 0) {
                ExpectNotFound(c.Typed, forward);
                continue;
            }
            FindTyped(c.Typed, forward);
            EXPECT_EQ(ScreenRow(25).substr(0, 16), "-- Looking at: t") << name;
            EXPECT_EQ(Page.ShiftColumns, c.Shift) << name;
            if (!c.Shown.empty()) {
                EXPECT_EQ(TestTerminal::Shown(1), c.Shown) << name;
            }
            EXPECT_EQ(TestTerminal::Marks(1), (c.Marks + std::string(80, '.')).substr(0, 80))
                << name;
        }
    }
}

// The prompt of the UTF-8 reading shows a typed character as the machine's
// glyph, and the marks show the file's characters as their glyphs.
TEST_F(SearchTest, Utf8PromptAndMarksShowGlyphs) {
    Utf8Text = true;
    Open(LinesWith(100, {{40, "naïve café"}}));
    bool seen = false;
    TestTerminal::OnKeyWait([&] {
        if (TestTerminal::KeysLeft() == 1) {
            EXPECT_EQ(TestTerminal::Shown(25), "Search for: café");
            seen = true;
        }
    });
    FindTyped("café");
    TestTerminal::OnKeyWait(nullptr);
    EXPECT_TRUE(seen);
    EXPECT_EQ(TestTerminal::Shown(1), "naïve café");
    EXPECT_EQ(TestTerminal::Marks(1), "......####" + std::string(70, '.'));

    // The default reading takes no character beyond ASCII at the prompt.
    TearDown();
    SetUp();
    Open(LinesWith(100, {{40, "caf\x82"}}));
    FindTyped("café");
    EXPECT_EQ(LastSearchText(), std::string("caf"));
    EXPECT_EQ(TestTerminal::Marks(1), "###" + std::string(77, '.'));
}

// The marks follow the rows as the UTF-8 reading draws them: a sequence that
// breaks off on a byte that is a line feed once bit 7 is cleared (E2h 8Ah,
// then no continuation) ends its row there, and the next row starts after it.
TEST_F(SearchTest, Utf8MarksFollowARowEndedInsideABrokenSequence) {
    Utf8Text = true;
    Open(LinesWith(100, {{40,
                          "ab\xE2\x8A"
                          "xab ab"}}));
    FindTyped("ab");
    EXPECT_EQ(ScreenRow(1), "abb");
    EXPECT_EQ(TestTerminal::Marks(1), "##" + std::string(78, '.'));
    EXPECT_EQ(ScreenRow(2), "xab ab");
    EXPECT_EQ(TestTerminal::Marks(2), ".##.##" + std::string(74, '.'));
    EXPECT_EQ(ScreenRow(3), "line 41");
}

// What a search left carried past the few characters the next one carries
// is no part of a search back. Block 2 starts with "needlX" and the file
// ends with "close": a search forward for a text of 8 leaves "e" in the
// place after the 5 that "needle" carries from block 2 into block 1. Block
// 2 starts with "q": a search back for "qz", found in block 1, leaves it
// carried, and a text of one carries nothing.
TEST_F(SearchTest, NothingLeftOverCarriedIntoASearchBack) {
    const std::string head = LinesWith(30, {{5, "qz"}});
    const struct Case {
        const char* Name;
        std::string Bytes;
        std::string Before;  // looked for first
        bool Forward;        // from the first page, else back from the last
        std::string Found;   // the top line it gives, "" when not found
        std::string Back;    // then looked for back from the page it left
    } cases[] = {
        {"the place after the carried ones",
         std::string(8190, 'a') + "\r\nneedlX\r\n" + NumberedLines(40) + "close", "needleee", true,
         "", "needle"},
        {"a text of one, after one of two",
         head + std::string(8192 - head.size() - 2, 'a') + "\r\nq\r\n" + NumberedLines(40), "qz",
         false, "qz", "q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        Open(c.Bytes);
        if (!c.Forward)
            Run(DoEndFile);
        if (c.Found.empty()) {
            ExpectNotFound(c.Before, c.Forward);
        } else {
            Find(c.Before, c.Forward);
            ASSERT_EQ(ScreenRow(1), c.Found);
        }
        if (c.Forward)
            Run(DoEndFile);
        ExpectNotFound(c.Back, false);
    }
}

// A key stops the search wherever it reads long, not only while it looks:
// on the way back to the top of a page of long lines, and while it reads the
// long lines of the page a find would give. The view is as it was, the key
// is the search's and no row of the page was written meanwhile.
TEST_F(SearchTest, KeyStopsTheSearchWhereverItReadsLong) {
    const std::string long24 = NumberedLines(24, std::string(4000, 'a'));
    const struct Case {
        const char* Name;
        std::string Bytes;
    } cases[] = {
        // A search that went on from the page's end would find it at once.
        {"back to the top of the page", long24 + "x\r\nneedle\r\n" + NumberedLines(30)},
        {"the lines of the page found",
         NumberedLines(30) + "needle\r\n" + NumberedLines(30, std::string(4000, 'b'))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        Open(c.Bytes);
        const View before = Now();
        TestTerminal::SetClockStep(300);
        TestTerminal::PushKeys("needle");
        TestTerminal::PushKey(13);
        TestTerminal::PushKey('x');
        Run(DoSearchForward);
        EXPECT_EQ(TestTerminal::KeysLeft(), 0u) << "the key is the search's";
        View after = Now();
        after.Rows[24] = before.Rows[24];
        EXPECT_TRUE(after == before) << "the view changed";
        EXPECT_EQ(ScreenRow(25).substr(0, 16), "-- Looking at: t");
    }
}

// The watch over a long search counts from the search's start, not from the
// prompt's: a search that reads ten blocks at once shows no progress,
// however long the text took to type, and one that reads them slowly does.
TEST_F(SearchTest, TypingTheTextIsNoPartOfTheSearchsTime) {
    for (uint32_t step : {100u, 300u}) {
        SCOPED_TRACE(step);
        TearDown();
        SetUp();
        Open(NumberedLines(10000) + "needle\r\n" + NumberedLines(30));
        TestTerminal::SetClockStep(step);
        TestTerminal::OnKeyWait([] {
            for (int i = 0; i < 10; ++i)
                ClockMilliseconds();  // the user takes a while over each key
        });
        Find("needle");
        TestTerminal::OnKeyWait(nullptr);
        EXPECT_EQ(ScreenRow(1), "needle");
        bool progress = false;
        for (const std::string& text : TestTerminal::StatusHistory())
            progress = progress || text.find("Press Any Key to Stop") != std::string::npos;
        EXPECT_EQ(progress, step == 300u);
    }
}

// The drawing of the page found starts a watch of its own: a key typed
// during a long search either stops the search, the view left as it was and
// the key taken, or waits for the command loop while a page read at once is
// drawn and marked as with no key at all. The key is tried at each look the
// search takes at the keyboard, and after the last.
TEST_F(SearchTest, KeyNeverCutsTheFoundPageShort) {
    const std::string bytes = NumberedLines(30) + NumberedLines(20000, "filler") + "needle\r\n" +
                              NumberedLines(30, std::string(1400, 'b'));
    Open(bytes);
    TestTerminal::SetClockStep(300);
    const int pollsBefore = TestTerminal::InputStatusPolls();
    Find("needle");
    const int looks = TestTerminal::InputStatusPolls() - pollsBefore;
    ASSERT_GT(looks, 2) << "the search reads long";
    const View found = Now();
    std::vector<std::string> marks;
    for (int row = 1; row <= 25; ++row)
        marks.push_back(TestTerminal::Marks(row));
    ASSERT_EQ(ScreenRow(1), "needle");

    for (int seenAt = 0; seenAt <= looks; ++seenAt) {
        SCOPED_TRACE(seenAt);
        TearDown();
        SetUp();
        Open(bytes);
        const View before = Now();
        TestTerminal::SetClockStep(300);
        TestTerminal::PushKeys("needle");
        TestTerminal::PushKey(13);
        TestTerminal::PushKey('x', seenAt);
        Run(DoSearchForward);
        View after = Now();
        if (TestTerminal::KeysLeft() == 0) {
            after.Rows[24] = before.Rows[24];
            EXPECT_TRUE(after == before) << "stopped, the view changed";
            continue;
        }
        EXPECT_TRUE(after == found) << "found, the page differs";
        for (int row = 1; row <= 25; ++row)
            EXPECT_EQ(TestTerminal::Marks(row), marks[row - 1]) << "row " << row;
    }
}

// A key that stops the marking leaves unmarked the row whose reading it cut.
// Each row of the page found is a line of one block's length that crosses a
// block edge in its 21st column, so that the marking reads one block a row,
// after the one it returns to the top with: the key, tried at each look at
// the keyboard in turn (the seenAt-th) until one stops the marking, is seen
// at the ScanCheckBlocks-th block, that of row 7, and rows 1 to 6 alone are
// marked.
TEST_F(SearchTest, KeyStopsTheMarkingBeforeTheRowItCut) {
    const std::string head = NumberedLines(30);
    std::string bytes = head + std::string(2 * 8192 - 20 - head.size() - 2, 'a') + "\r\n";
    for (int i = 0; i < 30; ++i)
        bytes += "needle" + std::string(8192 - 8, 'b') + "\r\n";
    std::vector<std::string> whole;  // the marks of every row after a search with no key
    for (int seenAt = 0;; ++seenAt) {
        SCOPED_TRACE(seenAt);
        TearDown();
        SetUp();
        Open(bytes);
        TestTerminal::SetClockStep(300);
        TestTerminal::PushKeys("needle");
        TestTerminal::PushKey(13);
        if (seenAt > 0)
            TestTerminal::PushKey('x', seenAt - 1);
        Run(DoSearchForward);
        if (seenAt == 0) {
            for (int row = 1; row <= 24; ++row)
                whole.push_back(TestTerminal::Marks(row));
            ASSERT_EQ(whole[23], "######" + std::string(74, '.'));
            continue;
        }
        if (TestTerminal::KeysLeft() == 0 || Page.LinesShown < 24)
            continue;  // the search or the drawing was stopped
        ASSERT_NE(TestTerminal::Marks(24), whole[23]) << "no look at the keyboard saw the key";
        for (int row = 1; row <= 24; ++row)
            EXPECT_EQ(TestTerminal::Marks(row), row <= 6 ? whole[row - 1] : std::string(80, '.'))
                << "row " << row;
        break;
    }
}

// A search that finds nothing reads each block of the file once and none
// past its end: the watch looks at the clock every ScanCheckBlocks blocks
// read, so that a search from the first page of a file one block shorter
// (the blocks after the first, and the first again to put the view back)
// shows no progress however slow the clock, and one of a block more does.
TEST_F(SearchTest, SearchReadsNoBlockPastTheEnd) {
    for (int blocks : {ScanCheckBlocks - 1, ScanCheckBlocks + 0}) {
        SCOPED_TRACE(blocks);
        TearDown();
        SetUp();
        const std::string bytes =
            NumberedLines(30) + std::string(blocks * 8192 - 400, 'a') + "\r\n";
        ASSERT_EQ((bytes.size() + 8191) / 8192, size_t(blocks));
        Open(bytes);
        TestTerminal::SetClockStep(300);
        ExpectNotFound("needle");
        bool progress = false;
        for (const std::string& text : TestTerminal::StatusHistory())
            progress = progress || text.find("Press Any Key to Stop") != std::string::npos;
        EXPECT_EQ(progress, blocks == ScanCheckBlocks);
    }
}

// The marking of a found page that reads long (a row over megabytes of
// carriage returns, or the rest of a cut line as long), in either reading:
// every match marked and the status row given back when it reads on to the
// end; when a key stops it, the rows marked before and none from the row it
// stopped in, the rest of a cut row's reading being after its marks, and the
// key left for the next command.
TEST_F(SearchTest, MarkingThatReadsLong) {
    struct Case {
        const char* Name;
        std::string Found;          // line 40, the found line
        std::string Marks1;         // its marks
        std::string Marks1Stopped;  // the same when a key stopped the marking
    } cases[] = {
        {"stopped in the rest of a cut row",
         "abc " + std::string(90, '.') + std::string(4 << 20, '.'), "###", "###"},
        {"stopped inside a row's visible part", "abc" + std::string(4 << 20, '\r') + "xabc",
         "###.###", ""},
    };
    for (const Case& c : cases) {
        for (bool utf8 : {false, true}) {
            const std::string name = std::string(c.Name) + (utf8 ? ", UTF-8" : "");
            const std::string bytes =
                LinesWith(100, {{40, c.Found}, {41, "abc 41"}, {42, "abc 42"}});
            OpenAfresh(bytes, utf8, 50);
            const int polls = LooksWhileFinding("abc");
            EXPECT_EQ(TestTerminal::Marks(1), (c.Marks1 + std::string(80, '.')).substr(0, 80))
                << name;
            for (int row : {2, 3})
                EXPECT_EQ(TestTerminal::Marks(row), "###" + std::string(77, '.')) << name;
            EXPECT_EQ(ScreenRow(25).substr(0, 21), "-- Looking at: t.txt ") << name;

            // The same with a key seen at the last look at the keyboard, one
            // of the marking's.
            OpenAfresh(bytes, utf8, 50);
            FindWithKeyAt("abc", polls - 1);
            EXPECT_EQ(TestTerminal::KeysLeft(), 1u) << name;
            EXPECT_EQ(ScreenRow(1).substr(0, 3), "abc") << name;
            EXPECT_EQ(TestTerminal::Marks(1),
                      (c.Marks1Stopped + std::string(80, '.')).substr(0, 80))
                << name;
            for (int row = 2; row <= 25; ++row)
                EXPECT_EQ(TestTerminal::Marks(row), std::string(80, '.'))
                    << name << ", row " << row;
            EXPECT_EQ(ScreenRow(25).substr(0, 21), "-- Looking at: t.txt ") << name;
        }
    }
}

// The same where the sequence begins in one block and breaks off in the
// next: its lead the first block's last byte, or one or two before it, and
// the row after it starting in either block.
TEST_F(SearchTest, Utf8MarksFollowARowEndedInsideASequenceAcrossABlockEdge) {
    struct Case {
        std::string Sequence;  // broken off by the x after it
        int Lead;              // where its lead stands in the first block
        std::string Row3, Marks3;
    } cases[] = {
        {"\xE2\x8A", 8190, "xab ab", ".##.##"},
        {"\xE2\x8A", 8191, "xab ab", ".##.##"},
        {"\xE2\x8A", 8192, "xab ab", ".##.##"},
        // F1h 8Ah 80h: q, the line's end, then 80h alone, a NUL of one column.
        {"\xF1\x8A\x80", 8190, std::string("\0xab ab", 7), "..##.##"},
        {"\xF1\x8A\x80", 8191, std::string("\0xab ab", 7), "..##.##"},
        // F1h 8Ah 89h: q, the line's end, then a tab.
        {"\xF1\x8A\x89", 8190, "        xab ab", ".........##.##"},
        {"\xF1\x8A\x89", 8191, "        xab ab", ".........##.##"},
    };
    for (const Case& c : cases) {
        const std::string name = "the lead at " + std::to_string(c.Lead) + ", " +
                                 std::to_string(c.Sequence.size()) + " bytes";
        TearDown();
        SetUp();
        Utf8Text = true;
        Open(std::string(c.Lead - 3, 'a') + "\r\n" + c.Sequence + "xab ab\r\nline 3\r\n");
        FindTyped("ab");  // the page stays: it is the file's last
        EXPECT_EQ(ScreenRow(2), c.Sequence.size() == 2 ? "b" : "q") << name;
        EXPECT_EQ(TestTerminal::Marks(2), std::string(80, '.')) << name;
        EXPECT_EQ(TestTerminal::Row(3).substr(0, c.Row3.size()), c.Row3) << name;
        EXPECT_EQ(TestTerminal::Marks(3), (c.Marks3 + std::string(80, '.')).substr(0, 80)) << name;
        EXPECT_EQ(ScreenRow(4), "line 3") << name;
    }
}

// More marks of the row after the found line, in either reading or in the
// UTF-8 reading only: a break after a match's first character, a tab at a
// tab stop, matches that run on past the row's cut through the bytes of a
// sequence that broke off or through a character with a byte of 80h, and
// the row after a line that 8Ah ends as its 81st character.
TEST_F(SearchTest, MarksOfTheRowAfterTheFoundLine) {
    struct Case {
        const char* Name;
        bool Utf8Only;
        std::string Found, After;  // lines 40 and 41
        std::string Typed;
        std::string Marks1, Marks2;
        std::string Row3 = "line 42", Marks3 = "";
    } cases[] = {
        {"8Ah as the 81st character ends the line", false, "abc",
         std::string(80, '.') + "\x8A"
                                "abc tail",
         "abc", "###", "", "abc tail", "###"},
        {"a control character after the text's first character", false, "abc",
         "a\x01"
         "bc",
         "abc", "###", ""},
        {"a tab at a tab stop", false, "abc", "12345678\tabc", "abc", "###",
         std::string(16, '.') + "###"},
        // F0h B0h broken off by x: p in the row's last cell, 0 past it.
        {"a match past the cut through a broken sequence", false, "azp0",
         std::string(78, '.') + "az\xF0\xB0x", "azp0", "####", std::string(78, '.') + "##"},
        {"a match past the cut through a byte of 80h", true, "xab─", std::string(78, '.') + "xab─",
         "xab─", "####", std::string(78, '.') + "##"},
    };
    for (const Case& c : cases) {
        for (bool utf8 : {false, true}) {
            if (c.Utf8Only && !utf8)
                continue;
            const std::string name = std::string(c.Name) + (utf8 ? ", UTF-8" : "");
            TearDown();
            SetUp();
            Utf8Text = utf8;
            Open(LinesWith(100, {{40, c.Found}, {41, c.After}}));
            FindTyped(c.Typed);
            ASSERT_EQ(ScreenRow(25).substr(0, 16), "-- Looking at: t") << name;
            EXPECT_EQ(Page.ShiftColumns, 0) << name;
            EXPECT_EQ(TestTerminal::Marks(1), (c.Marks1 + std::string(80, '.')).substr(0, 80))
                << name;
            EXPECT_EQ(TestTerminal::Marks(2), (c.Marks2 + std::string(80, '.')).substr(0, 80))
                << name;
            EXPECT_EQ(ScreenRow(3), c.Row3) << name;
            EXPECT_EQ(TestTerminal::Marks(3), (c.Marks3 + std::string(80, '.')).substr(0, 80))
                << name;
        }
    }
}

// A key that stops the drawing of the found page, in the row after a line
// cut across a block edge: the rows drawn before it are all marked, the
// marking reading them under a watch of its own, and the key is left for the
// next command.
TEST_F(SearchTest, MarksAfterAKeyStoppedTheDrawing) {
    for (bool utf8 : {false, true}) {
        const std::string name = utf8 ? "UTF-8" : "bytes";
        const std::string bytes = LinesWith(100, {{40, "abc"},
                                                  {41, "abc " + std::string(9000, '.')},
                                                  {42, "abc 42"},
                                                  {43, "abc" + std::string(4 << 20, '\r') + "x"},
                                                  {44, "abc 44"}});
        // How many times the keyboard is asked before the marking starts: the
        // progress shown before the found page's status.
        TearDown();
        SetUp();
        Utf8Text = utf8;
        Open(bytes);
        TestTerminal::SetClockStep(50);
        Find("abc");
        int polls = 0;
        bool prompted = false;
        for (const std::string& text : TestTerminal::StatusHistory()) {
            if (text.find("Search for") != std::string::npos) {
                prompted = true;
            } else if (prompted && text.find("Press Any Key to Stop") != std::string::npos) {
                ++polls;
            } else if (prompted) {
                break;
            }
        }
        ASSERT_GT(polls, 0) << name;

        // The key seen at the drawing's last look at the keyboard.
        OpenAfresh(bytes, utf8, 50);
        SawScanStopped = true;  // the marking's watch starts afresh: the page stays short
        FindWithKeyAt("abc", polls - 1);
        EXPECT_EQ(TestTerminal::KeysLeft(), 1u) << name;
        EXPECT_EQ(Page.LinesShown, 3) << name;
        EXPECT_EQ(ScreenRow(3), "abc 42") << name;
        for (int row = 1; row <= 3; ++row)
            EXPECT_EQ(TestTerminal::Marks(row), "###" + std::string(77, '.'))
                << name << ", row " << row;
        EXPECT_EQ(ScreenRow(4), "") << name;
        EXPECT_EQ(ScreenRow(25).substr(0, 21), "-- Looking at: t.txt ") << name;
    }
}

// Wherever in a row's visible part a key stops the marking, that row and
// those after it are left unmarked, whichever block the reading had come
// to: one over a run of carriage returns from 40 to 47 blocks long, the key
// seen at the marking's last look at the keyboard.
TEST_F(SearchTest, MarkingStoppedAtAnyBlockOfARow) {
    for (bool utf8 : {false, true}) {
        for (int blocks = 40; blocks < 48; ++blocks) {
            const std::string name =
                std::string(utf8 ? "UTF-8" : "bytes") + ", " + std::to_string(blocks) + " blocks";
            const std::string bytes = LinesWith(
                100, {{40, "abc" + std::string(blocks * 8192, '\r') + "abc"}, {41, "abc 41"}});
            OpenAfresh(bytes, utf8, 250);
            const int polls = LooksWhileFinding("abc");
            ASSERT_EQ(TestTerminal::Marks(1), "######" + std::string(74, '.')) << name;

            OpenAfresh(bytes, utf8, 250);
            FindWithKeyAt("abc", polls - 1);
            EXPECT_EQ(TestTerminal::KeysLeft(), 1u) << name;
            EXPECT_EQ(ScreenRow(2), "abc 41") << name;
            for (int row = 1; row <= 24; ++row)
                EXPECT_EQ(TestTerminal::Marks(row), std::string(80, '.'))
                    << name << ", row " << row;
            // The window is where the drawing left it: a line on brings the
            // line after the page.
            TestTerminal::SetClockStep(0);
            Run(DoNextLine);
            EXPECT_EQ(ScreenRow(24), "line 64") << name;
        }
    }
}

// A match that starts a block, far out in a line begun in the block before:
// its column is counted up to the block's first byte, so that the shift
// shows it, in either reading, forward and back. "neeDLE" starts at column
// 190 there: the least shift that shows it whole is 120.
TEST_F(SearchTest, MatchStartingABlockFarOutInItsLine) {
    const std::string bytes =
        std::string(8000, 'a') + "\r\n" + std::string(190, 'b') + "neeDLE\r\n" + NumberedLines(40);
    ASSERT_EQ(bytes.find("neeDLE"), 8192u);
    for (bool utf8 : {false, true}) {
        for (bool forward : {true, false}) {
            const std::string name =
                std::string(utf8 ? "UTF-8" : "bytes") + (forward ? "" : ", back");
            TearDown();
            SetUp();
            Utf8Text = utf8;
            Open(bytes);
            if (!forward)
                Run(DoEndFile);
            Find("needle", forward);
            EXPECT_EQ(Page.ShiftColumns, 120) << name;
            EXPECT_EQ(ScreenRow(1), std::string(70, 'b') + "neeDLE") << name;
            EXPECT_EQ(TestTerminal::Marks(1), std::string(70, '.') + "######" + std::string(4, '.'))
                << name;
        }
    }
}

// A key seen at the block after the characters that a match begun in view
// may run on past a row's cut: the row's marks are written before the rest
// of the line is passed over, so the row is marked; seen inside the row's
// visible part (a run of carriage returns), it is not. The block the key is
// seen at shows in the progress figure; the run's length moves the row's
// cut over the marking's looks at the keyboard, one every 8 blocks.
TEST_F(SearchTest, MarkingStoppedAfterTheCharactersPastACut) {
    const size_t start = LinesWith(39, {}).size();  // where line 40 starts
    for (bool utf8 : {false, true}) {
        bool seenAfterTheCut = false;
        for (int blocks = 8; blocks < 16; ++blocks) {
            const std::string name =
                std::string(utf8 ? "UTF-8" : "bytes") + ", " + std::to_string(blocks) + " blocks";
            // "abc", the run, 78 columns to the cut and xyz past it, the
            // last byte of a block; the rest of the line in the next one.
            const size_t edge = size_t(blocks + 1) * 8192;
            const std::string line = "abc" + std::string(edge - start - 84, '\r') +
                                     std::string(78, '.') + "xyz" + "rest";
            const std::string bytes = LinesWith(100, {{40, line}});
            const int restBlock = blocks + 2;
            const int lastBlock = int((bytes.size() + 8191) / 8192);
            OpenAfresh(bytes, utf8, 250);
            const int polls = LooksWhileFinding("abc");
            ASSERT_EQ(TestTerminal::Marks(1), "###" + std::string(77, '.')) << name;

            OpenAfresh(bytes, utf8, 250);
            FindWithKeyAt("abc", polls - 1);
            ASSERT_EQ(TestTerminal::KeysLeft(), 1u) << name;
            std::string progress;
            for (const std::string& text : TestTerminal::StatusHistory())
                if (text.find("Press Any Key to Stop") != std::string::npos)
                    progress = text;
            const bool afterTheCut =
                progress.find(" " + std::to_string(restBlock * 100 / lastBlock) + "%") !=
                std::string::npos;
            seenAfterTheCut = seenAfterTheCut || afterTheCut;
            EXPECT_EQ(
                TestTerminal::Marks(1),
                (afterTheCut ? "###" : "") + std::string(80, '.').substr(0, afterTheCut ? 77 : 80))
                << name << ", " << progress;
            for (int row = 2; row <= 24; ++row)
                EXPECT_EQ(TestTerminal::Marks(row), std::string(80, '.'))
                    << name << ", row " << row;
        }
        EXPECT_TRUE(seenAfterTheCut) << (utf8 ? "UTF-8" : "bytes");
    }
}

// A file cut at a block's edge between the drawing of the page found and
// its marking, inside a row: the marking ends where the file now ends, with
// the marks of what it read before and none beyond. In the UTF-8 reading no
// mark for C3h, the last byte left, whose A9h the cut took off: read alone
// it would be a C, and abcC a match, as it is in the default reading.
TEST_F(SearchTest, FileCutUnderTheMarking) {
    const size_t start = LinesWith(40, {{40, "abcc"}}).size();  // where line 41 starts
    const std::string line41 = "abc" + std::string(8192 - start - 4, '\r') + "\xC3\xA9 tail";
    const std::string bytes = LinesWith(100, {{40, "abcc"}, {41, line41}});
    for (bool utf8 : {false, true}) {
        const std::string name = utf8 ? "UTF-8" : "bytes";
        const std::string marks2 = (utf8 ? "" : "####") + std::string(80, '.');
        TearDown();
        SetUp();
        Utf8Text = utf8;
        Open(bytes);
        int reads = 0;
        TestTerminal::OnClockRead([&] { ++reads; });
        Find("abcc");
        ASSERT_EQ(ScreenRow(1), "abcc") << name;
        ASSERT_EQ(TestTerminal::Marks(2), marks2.substr(0, 80)) << name;
        const int marking = reads;  // the last reading of the clock: the marking's start

        TearDown();
        SetUp();
        Utf8Text = utf8;
        Open(bytes);
        reads = 0;
        TestTerminal::OnClockRead([&] {
            if (++reads == marking) {
                ASSERT_EQ(truncate("t.txt", 8192), 0);
            }
        });
        Find("abcc");
        TestTerminal::OnClockRead(nullptr);
        EXPECT_EQ(ScreenRow(2).substr(0, 3), "abc") << name;
        EXPECT_EQ(TestTerminal::Marks(1), "####" + std::string(76, '.')) << name;
        EXPECT_EQ(TestTerminal::Marks(2), marks2.substr(0, 80)) << name;
        for (int row = 3; row <= 24; ++row)
            EXPECT_EQ(TestTerminal::Marks(row), std::string(80, '.')) << name << ", row " << row;
    }
}
