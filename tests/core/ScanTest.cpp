// Long scans: a command that reads for a while shows its progress and gives
// up when a key is pressed, leaving the page and the window in agreement,
// and the key waiting for the command loop.
//
// The fixtures hold a run of 4 MiB of NULs without a line end (sparse). The
// test terminal's clock moves on by 50 ms at each reading, so a scan asks
// for the keyboard after a few dozen blocks; with the clock standing still
// it never does.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "CoreTest.h"
#include "core/Render.h"
#include "core/Scroll.h"
#include "core/Status.h"
#include "platform/Clock.h"

namespace {

constexpr off_t Gap = off_t(4) << 20;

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

View Now(uint16_t BufferPos) {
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

bool ProgressWasShown() {
    for (const std::string& text : TestTerminal::StatusHistory())
        if (text.find("Reading the File: ") != std::string::npos &&
            text.find("Press Any Key to Stop") != std::string::npos)
            return true;
    return false;
}

}  // namespace

class ScanTest : public CoreTest {
protected:
    // head, then the NULs, then tail; the NULs run on from head's last line
    // end to tail's first byte, so they are one line of their own when tail
    // starts with a line end.
    void MakeGapFile(const std::string& name, const std::string& head, const std::string& tail) {
        int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        off_t size = off_t(head.size()) + Gap + off_t(tail.size());
        ASSERT_EQ(ftruncate(fd, size), 0);
        ASSERT_EQ(pwrite(fd, head.data(), head.size(), 0), ssize_t(head.size()));
        ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), size - off_t(tail.size())),
                  ssize_t(tail.size()));
        close(fd);
    }

    // 30 lines, a line of 4 MiB of NULs, 30 lines.
    void OpenGapFile() {
        MakeGapFile("gap", NumberedLines(30), "\n" + NumberedLines(30, "tail"));
        StartOn({"gap"});
    }
};

// Reading on into the long line: the page ends before it (its row blank),
// the window stands at its start, and the key waits. Once the line has been
// read through (no key), the page goes on after it.
TEST_F(ScanTest, StoppedLineForwardEndsThePageBeforeIt) {
    OpenGapFile();
    TestTerminal::SetClockStep(50);
    TestTerminal::PushKey('x');
    Run(DoNextScreen);
    EXPECT_TRUE(ProgressWasShown());
    EXPECT_EQ(TestTerminal::KeysLeft(), 1u) << "the key is left for the command loop";
    EXPECT_EQ(ScreenRow(1), "line 25");
    EXPECT_EQ(ScreenRow(6), "line 30");
    EXPECT_EQ(ScreenRow(7), "");
    EXPECT_EQ(Page.LinesShown, 6);
    EXPECT_FALSE(Page.AtEnd);
    EXPECT_FALSE(Page.AtTop);
    EXPECT_EQ(ScreenRow(25).rfind("-- Looking at: gap", 0), 0u) << ScreenRow(25);

    // A line on, stopped again: the short page stays as it is.
    ReadKey();
    TestTerminal::PushKey('x');
    Run(DoNextLine);
    EXPECT_EQ(TestTerminal::KeysLeft(), 1u);
    EXPECT_EQ(ScreenRow(1), "line 25");
    EXPECT_EQ(ScreenRow(6), "line 30");
    EXPECT_EQ(ScreenRow(7), "");
    EXPECT_EQ(Page.LinesShown, 6);

    // A line back from there: the line above the page's top.
    ReadKey();
    Run(DoBackLine);
    EXPECT_EQ(ScreenRow(1), "line 24");
    EXPECT_EQ(ScreenRow(7), "line 30");
    EXPECT_EQ(Page.LinesShown, 7);

    // Read through without a key: the long line is drawn below the page.
    Run(DoNextLine);
    EXPECT_FALSE(Watch.ScanStopped);
    EXPECT_EQ(Page.LinesShown, 8);
    EXPECT_EQ(TestTerminal::Row(8), std::string(80, '\0'));
    Run(DoNextLine);
    EXPECT_EQ(ScreenRow(9), "tail 1");
    Run(DoNextScreen);
    EXPECT_EQ(ScreenRow(1), "tail 2");
}

// A file that is one long line: the first page is stopped before its only
// line, which is read when asked for again.
TEST_F(ScanTest, StoppedFirstPageIsEmptyAndReadAgainOnTheNextMove) {
    MakeGapFile("nuls", "", "");
    TestTerminal::SetClockStep(50);
    TestTerminal::PushKey('x');
    StartOn({"nuls"});
    EXPECT_EQ(TestTerminal::KeysLeft(), 1u);
    EXPECT_EQ(Page.LinesShown, 0);
    EXPECT_TRUE(Page.AtTop);
    EXPECT_FALSE(Page.AtEnd);
    EXPECT_EQ(Window.BlockNumber, 1u);
    EXPECT_EQ(BufferPos, 1);
    EXPECT_EQ(ScreenRow(1), "");
    EXPECT_EQ(ScreenRow(25), StatusFor("nuls", 1));

    ReadKey();
    Run(DoBackLine);
    EXPECT_EQ(ScreenRow(25), "-- Cannot Move Past Top of File --");
    Run(DoNextLine);
    EXPECT_TRUE(Page.AtEnd);
    EXPECT_TRUE(Page.AtTop);
    EXPECT_EQ(Page.LinesShown, 1);
    EXPECT_EQ(ScreenRow(25), StatusFor("nuls", 100));

    // A page on, asked for instead, is the same page from the file's top.
    TearDown();
    SetUp();
    MakeGapFile("nuls", "", "");
    TestTerminal::SetClockStep(50);
    TestTerminal::PushKey('x');
    StartOn({"nuls"});
    ReadKey();
    TestTerminal::SetClockStep(0);
    Run(DoNextScreen);
    EXPECT_TRUE(Page.AtTop);
    EXPECT_TRUE(Page.AtEnd);
    EXPECT_EQ(Page.LinesShown, 1);
    Run(DoBackLine);
    EXPECT_EQ(ScreenRow(25), "-- Cannot Move Past Top of File --");

    // The end, from such a page, when the last page starts a block: its top
    // is no top of the file, and a line back shows the long line.
    TearDown();
    SetUp();
    {
        int fd = open("nuls", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const std::string rest = "\n" + NumberedLines(24, "tail");
        ASSERT_EQ(ftruncate(fd, Gap - 1 + off_t(rest.size())), 0);
        ASSERT_EQ(pwrite(fd, rest.data(), rest.size(), Gap - 1), ssize_t(rest.size()));
        close(fd);
    }
    TestTerminal::SetClockStep(50);
    TestTerminal::PushKey('x');
    StartOn({"nuls"});
    ASSERT_EQ(Page.LinesShown, 0);
    ReadKey();
    TestTerminal::SetClockStep(0);
    Run(DoEndFile);
    EXPECT_EQ(ScreenRow(1), "tail 1");
    EXPECT_FALSE(Page.AtTop);
    Run(DoBackLine);
    EXPECT_EQ(TestTerminal::Row(1), std::string(80, '\0'));
    EXPECT_EQ(ScreenRow(2), "tail 1");
}

// A search back over the long line that a key stops changes nothing: the
// page, the window and the status line are as before the command.
TEST_F(ScanTest, StoppedSearchBackLeavesEverythingAsItWas) {
    struct Case {
        const char* Name;
        int TailLines;  // lines after the long one
        void (*Before)(FileRecord&, BlockData&, uint16_t&);
        int Times;
        void (*Command)(FileRecord&, BlockData&, uint16_t&);
    } cases[] = {
        {"a page back from the end", 30, DoEndFile, 1, DoBackScreen},
        {"a line back at the line after it", 30, DoBackLine, 6, DoBackLine},
        {"End, fewer than a page after it", 10, nullptr, 0, DoEndFile},
        {"a shift of a page that holds it", 30, DoNextScreen, 1, DoMoveRight},
        {"a shift back of a page that holds it", 30,
         [](FileRecord& file, BlockData& block, uint16_t& pos) {
             DoNextScreen(file, block, pos);
             DoMoveRight(file, block, pos);
         },
         1, DoMoveLeft},
        // The bottom of the page is sought again, over the long line on it.
        {"a line on after a line back, over a page that holds it", 30,
         [](FileRecord& file, BlockData& block, uint16_t& pos) {
             DoNextScreen(file, block, pos);
             DoBackLine(file, block, pos);
         },
         1, DoNextLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        MakeGapFile("gap", NumberedLines(30), "\n" + NumberedLines(c.TailLines, "tail"));
        StartOn({"gap"});
        if (c.Before == DoBackLine)
            Run(DoEndFile);
        for (int i = 0; i < c.Times; ++i)
            Run(c.Before);
        ASSERT_FALSE(Watch.ScanStopped);
        View before = Now(BufferPos);

        TestTerminal::SetClockStep(50);
        TestTerminal::PushKey('x');
        Run(c.Command);
        EXPECT_TRUE(Watch.ScanStopped);
        EXPECT_TRUE(ProgressWasShown());
        EXPECT_EQ(TestTerminal::KeysLeft(), 1u);
        EXPECT_TRUE(Now(BufferPos) == before);
        EXPECT_EQ(TestTerminal::Bells(), 0);
    }
}

// Continuous scroll into the long line, either way: the key that stops the
// scan stops the scroll and, as any key that stops a scroll, is consumed.
TEST_F(ScanTest, StoppedScanStopsAContinuousScroll) {
    OpenGapFile();
    TestTerminal::SetClockStep(50);
    TestTerminal::PushKey('1');
    TestTerminal::PushKey('x', 6);  // unseen by the scroll's six own checks
    Run(DoScrollNext);
    EXPECT_TRUE(ProgressWasShown());
    EXPECT_EQ(TestTerminal::KeysLeft(), 0u);
    EXPECT_EQ(ScreenRow(1), "line 8");
    EXPECT_EQ(ScreenRow(23), "line 30");
    EXPECT_EQ(ScreenRow(24), "");
    EXPECT_EQ(Page.LinesShown, 23);
    EXPECT_FALSE(Page.AtTop);
    EXPECT_EQ(ScreenRow(25).rfind("-- Looking at: gap", 0), 0u);

    TearDown();
    SetUp();
    OpenGapFile();
    Run(DoEndFile);
    TestTerminal::SetClockStep(50);
    TestTerminal::PushKey('1');
    TestTerminal::PushKey('x', 6);
    Run(DoScrollBack);
    EXPECT_EQ(TestTerminal::KeysLeft(), 0u);
    EXPECT_EQ(ScreenRow(1), "tail 1");
    EXPECT_EQ(ScreenRow(24), "tail 24");
    EXPECT_TRUE(Page.PosAfterTopLine);
    EXPECT_FALSE(Page.AtTop);
    // The next line back, without a key, is the long line.
    TestTerminal::SetClockStep(0);
    Run(DoBackLine);
    EXPECT_EQ(TestTerminal::Row(1), std::string(80, '\0'));
    EXPECT_EQ(ScreenRow(2), "tail 1");

    // Without a key the scroll reads through the long line and runs on to
    // the end; its prompt comes back after the reading's progress.
    TearDown();
    SetUp();
    OpenGapFile();
    TestTerminal::SetClockStep(50);
    TestTerminal::PushKey('1');
    Run(DoScrollNext);
    EXPECT_TRUE(Page.AtEnd);
    EXPECT_EQ(ScreenRow(24), "tail 30");
    std::vector<std::string> texts = TestTerminal::StatusHistory();
    auto reading = std::find_if(texts.begin(), texts.end(), [](const std::string& t) {
        return t.find("Reading the File: ") != std::string::npos;
    });
    ASSERT_NE(reading, texts.end());
    EXPECT_NE(std::find(reading, texts.end(), "-- Press Any Key to Stop Scroll --"), texts.end());
}

// Each command's watch starts unpolled: after a command whose long scan
// showed its progress, a scroll that reads little writes its prompt once,
// not again after every line, in either direction.
TEST_F(ScanTest, ScrollAfterALongScanWritesItsPromptOnce) {
    for (bool back : {false, true}) {
        SCOPED_TRACE(back ? "back" : "on");
        TearDown();
        SetUp();
        MakeGapFile("gap", NumberedLines(30), "\n" + NumberedLines(60, "tail"));
        StartOn({"gap"});
        TestTerminal::SetClockStep(50);
        Run(DoNextScreen);  // reads the long line through, its progress shown
        ASSERT_TRUE(ProgressWasShown());
        Run(DoNextScreen);
        TestTerminal::SetClockStep(0);
        TestTerminal::PushKey('1');
        TestTerminal::PushKey('x', 3);
        Run(back ? DoScrollBack : DoScrollNext);
        const std::vector<std::string> texts = TestTerminal::StatusHistory();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "-- Press Any Key to Stop Scroll --"), 1);
        EXPECT_EQ(TestTerminal::Pauses().size(), 4u);
    }
}

// A scroll back that a key stops on its first step, wherever that step is
// stopped: the page stays, the key is taken, the status row tells the place
// again, and the window stands where the page says, so that the next move
// goes on from the page.
TEST_F(ScanTest, ScrollBackStoppedOnItsFirstStep) {
    // From just after the top line, with the long line above it: the way
    // back over two lines is stopped.
    OpenGapFile();
    Run(DoNextScreen);
    for (int i = 0; i < 8; ++i)
        Run(DoNextLine);
    Run(DoBackLine);
    ASSERT_EQ(ScreenRow(1), "tail 1");
    ASSERT_TRUE(Page.PosAfterTopLine);
    TestTerminal::SetClockStep(50);
    TestTerminal::PushKey('1');
    TestTerminal::PushKey('x');
    Run(DoScrollBack);
    EXPECT_EQ(TestTerminal::KeysLeft(), 0u);
    EXPECT_EQ(ScreenRow(1), "tail 1");
    EXPECT_EQ(ScreenRow(24), "tail 24");
    EXPECT_EQ(ScreenRow(25).rfind("-- Looking at: gap", 0), 0u) << ScreenRow(25);
    TestTerminal::SetClockStep(0);
    Run(DoBackLine);
    EXPECT_EQ(TestTerminal::Row(1), std::string(80, '\0'));
    EXPECT_EQ(ScreenRow(2), "tail 1");

    // From after the bottom line, with the long line inside the page: the
    // way to just after the top line is stopped.
    TearDown();
    SetUp();
    OpenGapFile();
    Run(DoNextScreen);
    ASSERT_EQ(ScreenRow(1), "line 25");
    ASSERT_FALSE(Page.PosAfterTopLine);
    TestTerminal::SetClockStep(50);
    TestTerminal::PushKey('1');
    TestTerminal::PushKey('x');
    Run(DoScrollBack);
    EXPECT_EQ(TestTerminal::KeysLeft(), 0u);
    EXPECT_EQ(TestTerminal::KeysMissing(), 0);
    EXPECT_EQ(ScreenRow(1), "line 25");
    EXPECT_EQ(ScreenRow(24), "tail 17");
    EXPECT_EQ(ScreenRow(25).rfind("-- Looking at: gap", 0), 0u) << ScreenRow(25);
    TestTerminal::SetClockStep(0);
    Run(DoBackLine);
    EXPECT_EQ(ScreenRow(1), "line 24");
    EXPECT_EQ(ScreenRow(24), "tail 16");

    // From the page's end, with the long line the next line up: the way back
    // to it is read, then reading the line itself is stopped. The page is
    // drawn again in front of the line, empty, and the key is taken.
    TearDown();
    SetUp();
    OpenGapFile();
    Run(DoEndFile);
    ASSERT_EQ(ScreenRow(1), "tail 7");
    for (int i = 0; i < 6; ++i)
        Run(DoBackLine);
    ASSERT_EQ(ScreenRow(1), "tail 1");
    TestTerminal::SetClockStep(50);
    TestTerminal::PushKey('1');
    TestTerminal::PushKey('x', 30);  // unseen until the way back has been read
    Run(DoScrollBack);
    EXPECT_TRUE(Watch.ScanStopped);
    EXPECT_EQ(TestTerminal::KeysLeft(), 0u);
    EXPECT_EQ(TestTerminal::KeysMissing(), 0);
    EXPECT_EQ(Page.LinesShown, 0);
    for (int row = 1; row <= 24; ++row)
        EXPECT_EQ(ScreenRow(row), "") << row;
    TestTerminal::SetClockStep(0);
    Run(DoNextLine);
    EXPECT_EQ(TestTerminal::Row(1), std::string(80, '\0'));
}

// A scroll back from the empty page drawn in front of the long line: its
// first step is the line just above that page, each step after it the line
// above that.
TEST_F(ScanTest, ScrollBackFromAnEmptyPageStartsWithTheLineAboveIt) {
    MakeGapFile("gap", NumberedLines(30), "\n" + NumberedLines(24, "tail"));
    StartOn({"gap"});
    Run(DoEndFile);
    TestTerminal::SetClockStep(50);
    TestTerminal::PushKey('x', 30);
    Run(DoBackLine);
    ReadKey();
    ASSERT_EQ(Page.LinesShown, 0);
    TestTerminal::SetClockStep(0);
    TestTerminal::PushKey('1');
    TestTerminal::PushKey('x', 2);  // seen after the third line
    Run(DoScrollBack);
    EXPECT_EQ(ScreenRow(1), "line 28");
    EXPECT_EQ(ScreenRow(2), "line 29");
    EXPECT_EQ(ScreenRow(3), "line 30");
    EXPECT_EQ(ScreenRow(4), "");
    EXPECT_EQ(Page.LinesShown, 3);
    Run(DoBackLine);
    EXPECT_EQ(ScreenRow(1), "line 27");
    EXPECT_EQ(ScreenRow(4), "line 30");
}

// A file cut while a line of it is read, just before a key stops that
// reading: the window goes back to the line's start, which the file no
// longer holds, so it stands at the file's new end instead. The page stays
// as drawn before the line; the next page is the end, an empty page.
TEST_F(ScanTest, FileCutAsAKeyStopsALineEndsAtItsNewEnd) {
    struct Case {
        const char* Name;
        int HeadLines;
        int Pages;  // pages on before the one that meets the long line
        std::string LastShown;
    } cases[] = {
        {"the line's start in the first block", 30, 1, "line 30"},
        {"the line's start in the third block", 2000, 83, "line 2000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        MakeGapFile("gap", NumberedLines(c.HeadLines), "\n" + NumberedLines(30, "tail"));
        StartOn({"gap"});
        for (int i = 1; i < c.Pages; ++i)
            Run(DoNextScreen);
        bool cut = false;
        TestTerminal::OnClockRead([&] {
            if (!cut && Window.BlockNumber >= 40) {
                cut = true;
                EXPECT_EQ(truncate("gap", 100), 0);
            }
        });
        TestTerminal::SetClockStep(50);
        TestTerminal::PushKey('x');
        Run(DoNextScreen);
        TestTerminal::OnClockRead(nullptr);
        ASSERT_TRUE(cut);
        EXPECT_TRUE(Watch.ScanStopped);
        EXPECT_EQ(TestTerminal::KeysLeft(), 1u);
        const int shown = Page.LinesShown;
        ASSERT_GT(shown, 0);
        EXPECT_EQ(ScreenRow(shown), c.LastShown);
        EXPECT_EQ(ScreenRow(shown + 1), "");
        EXPECT_FALSE(Page.AtEnd);

        ReadKey();
        TestTerminal::SetClockStep(0);
        Run(DoNextScreen);
        EXPECT_TRUE(Page.AtEnd);
        EXPECT_EQ(Window.FileBytes, 100u);
        for (int row = 1; row <= 24; ++row)
            EXPECT_EQ(ScreenRow(row), "") << row;
        EXPECT_EQ(ScreenRow(25), StatusFor("gap", 100));
        Run(DoNextScreen);
        EXPECT_EQ(ScreenRow(25), "-- Cannot Move Past End of File --");
        // The empty page holds no line of the file: a line back brings the
        // file's last line, the part of a line the cut left.
        const std::string kept = NumberedLines(c.HeadLines).substr(0, 100);
        Run(DoBackLine);
        EXPECT_EQ(ScreenRow(1), kept.substr(kept.rfind('\n') + 1));
        EXPECT_EQ(ScreenRow(2), "");
    }
}

// The same empty page with a second long line above it: the scroll's first
// step, the way back to that line, is stopped. The page stays empty, and a
// line back then is that long line.
TEST_F(ScanTest, ScrollBackFromAnEmptyPageStoppedOnItsFirstStep) {
    {
        const std::string head = NumberedLines(30);
        const std::string tail = "\n" + NumberedLines(24, "tail");
        const off_t half = off_t(2) << 20;
        const off_t size = off_t(head.size()) + 2 * half + off_t(tail.size());
        int fd = open("gaps", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, size), 0);
        ASSERT_EQ(pwrite(fd, head.data(), head.size(), 0), ssize_t(head.size()));
        ASSERT_EQ(pwrite(fd, "\n", 1, off_t(head.size()) + half), 1);
        ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), size - off_t(tail.size())),
                  ssize_t(tail.size()));
        close(fd);
    }
    StartOn({"gaps"});
    Run(DoEndFile);
    ASSERT_EQ(ScreenRow(1), "tail 1");
    // A line back: the way back over the second long line is read, then a
    // key comes while the line itself is read forward.
    BlockIndex lowest = Window.BlockNumber;
    bool pushed = false;
    TestTerminal::OnClockRead([&] {
        lowest = std::min(lowest, Window.BlockNumber);
        if (!pushed && Window.BlockNumber > lowest + 16) {
            pushed = true;
            TestTerminal::PushKey('x');
        }
    });
    TestTerminal::SetClockStep(50);
    Run(DoBackLine);
    TestTerminal::OnClockRead(nullptr);
    ASSERT_TRUE(pushed);
    ReadKey();
    ASSERT_EQ(Page.LinesShown, 0);

    TestTerminal::PushKey('1');
    TestTerminal::PushKey('x');
    Run(DoScrollBack);
    EXPECT_TRUE(Watch.ScanStopped);
    EXPECT_EQ(TestTerminal::KeysLeft(), 0u);
    EXPECT_EQ(Page.LinesShown, 0);
    EXPECT_EQ(ScreenRow(1), "");
    TestTerminal::SetClockStep(0);
    Run(DoBackLine);
    EXPECT_EQ(TestTerminal::Row(1), std::string(80, '\0'));
    EXPECT_EQ(ScreenRow(2), "");
}

// The watch is cheap and quiet: commands that read little never ask whether
// a key waits, so keys typed ahead are commands, not stops; and a long scan
// with no key pressed shows its progress and runs to its end.
TEST_F(ScanTest, OnlyLongScansLookAtTheKeyboard) {
    MakeFile("text", NumberedLines(20000));
    TestTerminal::SetClockStep(1);
    TestTerminal::PushKey('x');
    StartOn({"text"});
    for (int i = 0; i < 2000 && !Page.AtEnd; ++i)
        Run(DoNextScreen);
    EXPECT_TRUE(Page.AtEnd);
    Run(DoBeginFile);
    EXPECT_EQ(TestTerminal::InputStatusPolls(), 0);
    EXPECT_EQ(TestTerminal::KeysLeft(), 1u);

    TearDown();
    SetUp();
    OpenGapFile();
    TestTerminal::SetClockStep(50);
    Run(DoNextScreen);
    EXPECT_TRUE(ProgressWasShown());
    EXPECT_GT(TestTerminal::InputStatusPolls(), 0);
    EXPECT_EQ(TestTerminal::Row(7), std::string(80, '\0'));
    EXPECT_EQ(ScreenRow(8), "tail 1");
    EXPECT_EQ(Page.LinesShown, 24);
    EXPECT_EQ(ScreenRow(25).rfind("-- Looking at: gap", 0), 0u);

    // A page of long lines, ten blocks of them: drawing it reads past the
    // first check of the watch. The time before the first page (the
    // start-up) and the time the help screen waits for its key are no part
    // of the reading, so the page drawn then asks nothing of the keyboard.
    std::string wide;
    for (int i = 1; i <= 40; ++i)
        wide += "row " + std::to_string(i) + std::string(3400, '.') + "\r\n";
    auto clockRunsFor = [](int ms) {
        for (int i = 0; i < ms / 50; ++i)
            ClockMilliseconds();
    };
    TearDown();
    SetUp();
    MakeFile("wide", wide);
    TestTerminal::SetClockStep(50);
    clockRunsFor(1000);
    TestTerminal::PushKey('x');  // typed ahead
    StartOn({"wide"});
    EXPECT_EQ(TestTerminal::InputStatusPolls(), 0);
    EXPECT_EQ(TestTerminal::KeysLeft(), 1u);
    EXPECT_EQ(ScreenRow(24).substr(0, 6), "row 24");
    ReadKey();

    TestTerminal::OnKeyWait([&] { clockRunsFor(1000); });
    TestTerminal::PushKey('h');  // ends the help screen
    TestTerminal::PushKey('x');
    Run(DoHelp);
    TestTerminal::OnKeyWait(nullptr);
    EXPECT_EQ(TestTerminal::InputStatusPolls(), 0);
    EXPECT_EQ(TestTerminal::KeysLeft(), 1u);
    EXPECT_EQ(ScreenRow(1).substr(0, 5), "row 1");
    EXPECT_EQ(ScreenRow(24).substr(0, 6), "row 24");
}

// Each reading is timed from its own start: not from the command's, while a
// prompt waited for its answer (a scroll's speed, Next File's Y or N), nor
// from an earlier line of a scroll. A line of 100 KB, read after the user
// took a second to answer, or a scroll over 700 KB of short lines, shows no
// progress and asks nothing of the keyboard but the scroll's own checks.
TEST_F(ScanTest, AReadingIsTimedFromItsOwnStart) {
    const std::string longLine = std::string(100000, 'w') + "\r\n";
    std::string wide;
    for (int i = 1; i <= 200; ++i)
        wide += "row " + std::to_string(i) + std::string(3400, '.') + "\r\n";
    auto aSecondPasses = [] {
        for (int i = 0; i < 20; ++i)
            ClockMilliseconds();
    };
    struct Case {
        const char* Name;
        std::string Bytes;
        int LinesOn;  // lines moved on before the command
        int LinesBack;
        void (*Command)(FileRecord&, BlockData&, uint16_t&);
        const char* Keys;
        std::string TopAfter;
    } cases[] = {
        {"a scroll on into the long line", NumberedLines(24) + longLine + NumberedLines(30, "tail"),
         0, 0, DoScrollNext, "1", "tail 7"},
        {"a scroll back over the long line",
         NumberedLines(24) + longLine + NumberedLines(30, "tail"), 26, 1, DoScrollBack, "1",
         "line 1"},
        {"leaving a page that holds the long line",
         NumberedLines(20) + longLine + NumberedLines(30, "tail"), 1, 0, DoNextFile, "y", "other"},
        {"a scroll over many short lines", wide, 0, 0, DoScrollNext, "9", "row 177"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        MakeFile("f", c.Bytes);
        MakeFile("other", "other\r\n");
        StartOn({"f", "other"});
        for (int i = 0; i < c.LinesOn; ++i)
            Run(DoNextLine);
        for (int i = 0; i < c.LinesBack; ++i)
            Run(DoBackLine);
        TestTerminal::SetClockStep(50);
        TestTerminal::OnKeyWait(aSecondPasses);
        TestTerminal::PushKeys(c.Keys);
        Run(c.Command);
        TestTerminal::OnKeyWait(nullptr);
        EXPECT_FALSE(ProgressWasShown());
        EXPECT_EQ(ScreenRow(1).substr(0, c.TopAfter.size()), c.TopAfter);
        EXPECT_EQ(TestTerminal::KeysMissing(), 0);
    }
}

// The figure of a scan is how far into the file its block stands.
TEST_F(ScanTest, ProgressFigureFollowsTheBlock) {
    struct Case {
        BlockIndex Block, Last;
        uint16_t Figure;
    } cases[] = {
        {1, 1, 100},
        {1, 512, 0},
        {256, 512, 50},
        {512, 512, 100},
        {513, 512, 100},
        {2000000, 4000000, 50},
        {4000000000u, 4000000000u, 100},
        {1000000000u, 4000000000u, 25},
        {101, 100, 100},
        {7, 100, 7},
    };
    for (const Case& c : cases) {
        Window.BlockNumber = c.Block;
        Window.LastBlock = c.Last;
        EXPECT_EQ(ScanFigure(), c.Figure) << c.Block << " of " << c.Last;
        // The status row gives the figure in three columns.
        ShowScanProgress();
        const std::string figure = std::to_string(c.Figure);
        EXPECT_EQ(ScreenRow(25), "-- Reading the File: " + std::string(3 - figure.size(), ' ') +
                                     figure + "%   Press Any Key to Stop --");
    }
    ResetWindow();
}

// Leaving a file whose page holds the long line: the search for the page's
// top line, which the entry keeps, is stopped by a key as well. A page at the
// top of the file needs no search and comes back as it was; another keeps
// the start of the line below the page, where it is shown again.
TEST_F(ScanTest, StoppedSearchWhenLeavingAFileKeepsALineStart) {
    struct Case {
        int HeadLines;
        bool PageOn;
        const char* TopAgain;
        bool AtTopAgain;
    } cases[] = {
        {30, true, "tail 18", false},
        {10, false, "line 1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.HeadLines);
        TearDown();
        SetUp();
        MakeGapFile("gap", NumberedLines(c.HeadLines), "\n" + NumberedLines(30, "tail"));
        MakeFile("other", "other\r\n");
        StartOn({"gap", "other"});
        if (c.PageOn)
            Run(DoNextScreen);
        ASSERT_EQ(ScreenRow(24).rfind("tail ", 0), 0u);

        TestTerminal::SetClockStep(50);
        TestTerminal::PushKey('y');
        TestTerminal::PushKey('x');
        Run(DoNextFile);
        EXPECT_EQ(ScreenRow(1), "other");
        EXPECT_EQ(TestTerminal::KeysLeft(), 1u);
        ReadKey();

        TestTerminal::SetClockStep(0);
        TestTerminal::PushKey('y');
        Run(DoNextFile);
        EXPECT_EQ(ScreenRow(1), c.TopAgain);
        EXPECT_EQ(Page.AtTop, c.AtTopAgain);
    }
}

// A line back whose new top line is the long line: the way back to its start
// is read through, and a key that comes while the line itself is read stops
// that. The page is then drawn again in front of the line and stopped at
// once: an empty page, not at the end, the window at the line's start, and
// the key left for the command loop. The next move reads the line.
TEST_F(ScanTest, StoppedNewTopLineLeavesAnEmptyPageInFrontOfIt) {
    MakeGapFile("gap", NumberedLines(30), "\n" + NumberedLines(24, "tail"));
    StartOn({"gap"});
    Run(DoEndFile);
    ASSERT_EQ(ScreenRow(1), "tail 1");
    ASSERT_TRUE(Page.AtEnd);

    TestTerminal::SetClockStep(50);
    TestTerminal::PushKey('x', 30);  // unseen until the way back has been read
    Run(DoBackLine);
    EXPECT_TRUE(Watch.ScanStopped);
    EXPECT_EQ(TestTerminal::KeysLeft(), 1u);
    for (int row = 1; row <= 24; ++row)
        EXPECT_EQ(ScreenRow(row), "") << row;
    EXPECT_EQ(Page.LinesShown, 0);
    EXPECT_FALSE(Page.AtEnd);
    EXPECT_FALSE(Page.AtTop);
    EXPECT_FALSE(Page.PosAfterTopLine);
    EXPECT_EQ(Window.BlockNumber, 1u);
    EXPECT_EQ(BufferPos, NumberedLines(30).size() + 1);
    EXPECT_EQ(ScreenRow(25), StatusFor("gap", 1));
    EXPECT_EQ(TestTerminal::CursorRow(), 1);
    EXPECT_EQ(TestTerminal::CursorColumn(), 1);

    ReadKey();
    TestTerminal::SetClockStep(0);
    Run(DoNextScreen);
    EXPECT_EQ(TestTerminal::Row(1), std::string(80, '\0'));
    EXPECT_EQ(ScreenRow(2), "tail 1");

    // The same from a short last page that shows the end: the empty page
    // drawn in front of the line is no longer at the end.
    TearDown();
    SetUp();
    MakeGapFile("gap", NumberedLines(30), "\n" + NumberedLines(24, "tail"));
    StartOn({"gap"});
    for (int i = 0; i < 8; ++i)
        Run(DoNextLine);
    Run(DoNextScreen);
    Run(DoBackLine);
    ASSERT_EQ(ScreenRow(1), "tail 1");
    ASSERT_TRUE(Page.AtEnd);
    ASSERT_TRUE(Page.PosAfterTopLine);
    TestTerminal::SetClockStep(50);
    TestTerminal::PushKey('x', 30);
    Run(DoBackLine);
    EXPECT_TRUE(Watch.ScanStopped);
    EXPECT_EQ(Page.LinesShown, 0);
    EXPECT_FALSE(Page.AtEnd);
    EXPECT_EQ(ScreenRow(1), "");
}

// The page drawn again after the help screen, when a key stops the way back
// to its top line: it is drawn from where the window stands, here just after
// the top line, which ends the first block's neighbour exactly; that place is
// not the top of the file, so a line back is a move, not refused.
TEST_F(ScanTest, StoppedRedrawAfterHelpDrawsFromTheWindow) {
    {
        int fd = open("gap", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const std::string rest = "\n" + NumberedLines(30, "tail");
        ASSERT_EQ(ftruncate(fd, Gap - 1 + off_t(rest.size())), 0);
        ASSERT_EQ(pwrite(fd, rest.data(), rest.size(), Gap - 1), ssize_t(rest.size()));
        close(fd);
    }
    StartOn({"gap"});
    Run(DoNextLine);
    Run(DoBackLine);  // the long line, the file's first, is the top line again
    ASSERT_TRUE(Page.AtTop);
    ASSERT_TRUE(Page.PosAfterTopLine);
    ASSERT_EQ(ScreenRow(2), "tail 1");

    TestTerminal::SetClockStep(50);
    TestTerminal::PushKey('h');  // ends the help screen
    TestTerminal::PushKey('x');
    Run(DoHelp);
    EXPECT_TRUE(Watch.ScanStopped);
    EXPECT_EQ(TestTerminal::KeysLeft(), 1u);
    EXPECT_EQ(ScreenRow(1), "tail 1");
    EXPECT_EQ(ScreenRow(24), "tail 24");
    EXPECT_EQ(Page.LinesShown, 24);
    EXPECT_FALSE(Page.AtTop);
    EXPECT_FALSE(Page.AtEnd);
    EXPECT_FALSE(Page.PosAfterTopLine);
    EXPECT_EQ(Window.BlockNumber, 513u);
    EXPECT_EQ(ScreenRow(25).rfind("-- Looking at: gap", 0), 0u);

    ReadKey();
    TestTerminal::SetClockStep(0);
    Run(DoBackLine);
    EXPECT_EQ(TestTerminal::Row(1), std::string(80, '\0'));
    EXPECT_EQ(ScreenRow(2), "tail 1");
}

// The same with the end of the file shown and the window after its end
// mark: the page drawn from there is the end, an empty page at 100% that
// holds no line of the file, and a page on is refused, as at any end,
// however the scan was stopped.
TEST_F(ScanTest, StoppedRedrawAtTheEndDrawsTheEnd) {
    MakeGapFile("gap", "", "\n" + NumberedLines(10, "tail"));
    StartOn({"gap"});
    ASSERT_TRUE(Page.AtEnd);
    ASSERT_EQ(ScreenRow(11), "tail 10");

    TestTerminal::SetClockStep(50);
    TestTerminal::PushKey('h');  // ends the help screen
    TestTerminal::PushKey('x');
    Run(DoHelp);
    EXPECT_TRUE(Watch.ScanStopped);
    EXPECT_EQ(TestTerminal::KeysLeft(), 1u);
    EXPECT_TRUE(Page.AtEnd);
    EXPECT_EQ(Page.LinesShown, 0);  // no line of the file
    for (int row = 1; row <= 24; ++row)
        EXPECT_EQ(ScreenRow(row), "") << row;
    EXPECT_EQ(ScreenRow(25), StatusFor("gap", 100));

    ReadKey();
    TestTerminal::SetClockStep(0);
    Run(DoNextScreen);
    EXPECT_EQ(ScreenRow(25), "-- Cannot Move Past End of File --");
    Run(DoBackScreen);
    EXPECT_EQ(ScreenRow(2), "tail 1");
    EXPECT_EQ(ScreenRow(11), "tail 10");
}

// Leaving a file just after a line back has made the long line the top
// line: the way back over it to the line's start is stopped, and the next
// file's page is its own, drawn from its top, with the window after its
// bottom, where a line on goes on.
TEST_F(ScanTest, StoppedSearchWhenLeavingAfterALineBack) {
    MakeGapFile("gap", NumberedLines(30), "\n" + NumberedLines(30, "tail"));
    MakeFile("other", NumberedLines(100, "other"));
    StartOn({"gap", "other"});
    Run(DoNextScreen);
    for (int i = 0; i < 7; ++i)
        Run(DoNextLine);
    Run(DoBackLine);
    ASSERT_TRUE(Page.PosAfterTopLine);
    ASSERT_EQ(ScreenRow(2), "tail 1");

    TestTerminal::SetClockStep(50);
    TestTerminal::PushKey('y');
    TestTerminal::PushKey('x');
    Run(DoNextFile);
    EXPECT_EQ(TestTerminal::KeysLeft(), 1u);
    EXPECT_EQ(ScreenRow(1), "other 1");
    EXPECT_FALSE(Page.PosAfterTopLine);
    ReadKey();
    Run(DoNextLine);
    EXPECT_EQ(ScreenRow(1), "other 2");
    EXPECT_EQ(ScreenRow(24), "other 25");
}
