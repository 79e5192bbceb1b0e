// Continuous scroll: forwards and backwards, stopped by a key or by the end
// or top of the file.

#include <algorithm>

#include "CoreTest.h"
#include "core/Scroll.h"

// Drives continuous scrolling through key scripts fed to a fake terminal, then checks the rows,
// status line, page flags, pauses and bells it leaves. Each test opens a file of numbered lines
// and queues its keys before running the command: first the speed answer, then, where wanted, a
// stop key with the number of checks it stays unseen. A stop key held back n checks therefore
// allows n + 1 one-line steps.
class ScrollTest : public CoreTest {
protected:
    void Open(int lines) {
        MakeFile("s.txt", NumberedLines(lines));
        StartOn({"s.txt"});
    }
    // Searches the whole status history, because by the end of a scroll row 25 no longer holds the
    // prompt.
    bool Prompted() {
        for (const std::string& text : TestTerminal::StatusHistory())
            if (text.find("Select Scroll Speed") != std::string::npos)
                return true;
        return false;
    }
    void ExpectPage(int first) {
        for (int row = 1; row <= 24; ++row)
            EXPECT_EQ(ScreenRow(row), "line " + std::to_string(first + row - 1)) << row;
    }
};

TEST_F(ScrollTest, RefusedAtTheEndAndAtTheTopWithoutAskingTheSpeed) {
    Open(10);
    Run(DoScrollNext);
    EXPECT_EQ(ScreenRow(25), "-- Cannot Move Past End of File --");
    Run(DoScrollBack);
    EXPECT_EQ(ScreenRow(25), "-- Cannot Move Past Top of File --");
    EXPECT_EQ(TestTerminal::Bells(), 2);
    EXPECT_FALSE(Prompted());
    // No key was queued, so a count of 0 shows that neither refusal tried to read one.
    EXPECT_EQ(TestTerminal::KeysMissing(), 0);
}

TEST_F(ScrollTest, KeyStopsTheScrollAndIsConsumed) {
    Open(100);
    TestTerminal::PushKey('1');
    TestTerminal::PushKey('Q', 3);  // seen at the fourth check
    Run(DoScrollNext);
    EXPECT_TRUE(Prompted());
    EXPECT_EQ(TestTerminal::KeysLeft(), 0u);
    ExpectPage(5);
    EXPECT_FALSE(Page.AtTop);
    EXPECT_EQ(ScreenRow(25), StatusFor("s.txt", 27));
    EXPECT_EQ(TestTerminal::Pauses().size(), 4u);
    // While it scrolls, the status row says how to stop it.
    const std::vector<std::string> texts = TestTerminal::StatusHistory();
    auto prompt = std::find_if(texts.begin(), texts.end(), [](const std::string& t) {
        return t.find("Select Scroll Speed") != std::string::npos;
    });
    ASSERT_NE(prompt, texts.end());
    // Must stop the test here, since the next check dereferences prompt + 1.
    ASSERT_NE(prompt + 1, texts.end());
    EXPECT_EQ(*(prompt + 1), "-- Press Any Key to Stop Scroll --");
}

TEST_F(ScrollTest, PauseIsProportionalToTheDigit) {
    struct Case {
        uint16_t Key;
        // The expected multiplier: digits 1 to 9 count as themselves, anything else, 0 included,
        // as 1.
        uint16_t Speed;
    } cases[] = {{'1', 1}, {'5', 5}, {'9', 9}, {'0', 1}, {'x', 1}, {200, 1}};
    for (const Case& c : cases) {
        // Each case needs a fresh fixture, or pauses and keys of the previous one would be counted
        // too.
        TearDown();
        SetUp();
        Open(100);
        TestTerminal::PushKey(c.Key);
        TestTerminal::PushKey(' ', 1);
        Run(DoScrollNext);
        ASSERT_EQ(TestTerminal::Pauses().size(), 2u);
        for (uint16_t pause : TestTerminal::Pauses())
            EXPECT_EQ(pause, c.Speed * ScrollUnitMilliseconds) << c.Key;
    }
}

TEST_F(ScrollTest, ScrollToTheEndStopsByItself) {
    Open(40);
    TestTerminal::PushKey('3');
    Run(DoScrollNext);
    EXPECT_TRUE(Page.AtEnd);
    // The last full page of 40 lines starts at 40 - 24 + 1 = 17.
    ExpectPage(17);
    EXPECT_EQ(ScreenRow(25), StatusFor("s.txt", 100));
    EXPECT_EQ(TestTerminal::KeysMissing(), 0);
    EXPECT_EQ(TestTerminal::Bells(), 0);
}

TEST_F(ScrollTest, ScrollBackToTheTopStopsByItself) {
    Open(100);
    Run(DoEndFile);
    TestTerminal::PushKey('2');
    Run(DoScrollBack);
    EXPECT_TRUE(Page.AtTop);
    EXPECT_FALSE(Page.AtEnd);
    ExpectPage(1);
    EXPECT_EQ(ScreenRow(25), StatusFor("s.txt", 1));  // the prompt gives way to the status
    EXPECT_EQ(TestTerminal::CursorColumn(), 80);
    EXPECT_EQ(TestTerminal::CursorRow(), 24);
    Run(DoBackLine);
    EXPECT_EQ(ScreenRow(25), "-- Cannot Move Past Top of File --");
    // Forward again from the page left by the backward scroll.
    Run(DoNextLine);
    ExpectPage(2);
}

TEST_F(ScrollTest, ContinuesFromALineMoveWithoutSkipping) {
    Open(100);
    Run(DoNextScreen);
    Run(DoBackLine);  // lines 24 to 47
    TestTerminal::PushKey('1');
    // Seen at the first check, so the scroll makes a single step, from 24 to 23.
    TestTerminal::PushKey('k');
    Run(DoScrollBack);
    ExpectPage(23);

    Run(DoBackLine);  // lines 22 to 45, the position after the top line
    TestTerminal::PushKey('1');
    TestTerminal::PushKey('k', 1);
    Run(DoScrollNext);
    ExpectPage(24);
    EXPECT_FALSE(Page.PosAfterTopLine);
}

TEST_F(ScrollTest, ShortLastPageGrowsWhileScrollingBack) {
    Open(30);
    Run(DoNextScreen);  // lines 25 to 30
    TestTerminal::PushKey('1');
    TestTerminal::PushKey('k', 2);
    Run(DoScrollBack);
    EXPECT_EQ(ScreenRow(1), "line 22");
    EXPECT_EQ(ScreenRow(9), "line 30");
    EXPECT_EQ(Page.LinesShown, 9);
    EXPECT_TRUE(Page.AtEnd);
}
