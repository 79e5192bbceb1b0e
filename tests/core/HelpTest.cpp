// The help command: the help screen until any key, then the same page.

#include "CoreTest.h"
#include "core/Notice.h"

class HelpTest : public CoreTest {
protected:
    // Runs Help, looking at the screen while it waits for the key.
    void HelpWithKey(uint16_t key) {
        TestTerminal::PushKey(key);
        TestTerminal::OnKeyWait([this] {
            for (int row = 1; row <= 25; ++row)
                Waiting[row - 1] = ScreenRow(row);
            WaitingColumn = TestTerminal::CursorColumn();
            WaitingRow = TestTerminal::CursorRow();
        });
        Run(DoHelp);
        TestTerminal::OnKeyWait(nullptr);
    }
    std::string Waiting[25];
    int WaitingColumn = 0;
    int WaitingRow = 0;
};

TEST_F(HelpTest, ShowsTheHelpScreenThenTheSamePage) {
    MakeFile("h.txt", NumberedLines(50));
    StartOn({"h.txt"});
    HelpWithKey('x');
    EXPECT_EQ(Waiting[0], "Test Help Screen");  // the layer's own rows 1 to 20
    EXPECT_EQ(Waiting[19], "function row");
    EXPECT_EQ(Waiting[20], "");
    EXPECT_EQ(Waiting[21], "Press Any Key to Continue.");
    EXPECT_EQ(Waiting[22], "");
    EXPECT_EQ(Waiting[23], "");
    EXPECT_EQ(Waiting[24], std::string("-- Vuer Version 1.2  ") + CopyrightNotice + " --");
    EXPECT_EQ(WaitingColumn, 1);
    EXPECT_EQ(WaitingRow, 24);

    EXPECT_EQ(ScreenRow(1), "line 1");
    EXPECT_EQ(ScreenRow(24), "line 24");
    EXPECT_EQ(ScreenRow(25), StatusFor("h.txt", 47));
    EXPECT_TRUE(Page.AtTop);
    Run(DoBackLine);
    EXPECT_EQ(ScreenRow(25), "-- Cannot Move Past Top of File --");
}

TEST_F(HelpTest, AnyKeyOnlyEndsTheHelp) {
    MakeFile("h.txt", NumberedLines(30) + std::string(100, 'w') + "\n");
    StartOn({"h.txt"});
    Run(DoEndFile);
    Run(DoMoveRight);
    // Q on the help screen does not quit; the end of the file is drawn again,
    // not refused; the shift is kept.
    HelpWithKey('Q');
    EXPECT_EQ(TestTerminal::KeysLeft(), 0u);
    EXPECT_TRUE(Page.AtEnd);
    EXPECT_EQ(Page.ShiftColumns, 8);
    EXPECT_EQ(ScreenRow(1), "");  // "line 8" lies wholly in the hidden columns
    EXPECT_EQ(ScreenRow(24), std::string(80, 'w'));
    EXPECT_EQ(ScreenRow(25), StatusFor("h.txt", 100));
}

// A short last page, reached by paging on, is drawn again after the help
// screen as it was, still at the end.
TEST_F(HelpTest, ShortLastPageComesBackWhole) {
    MakeFile("h.txt", NumberedLines(30));
    StartOn({"h.txt"});
    Run(DoNextScreen);
    ASSERT_EQ(Page.LinesShown, 6);
    ASSERT_TRUE(Page.AtEnd);
    HelpWithKey('x');
    EXPECT_EQ(ScreenRow(1), "line 25");
    EXPECT_EQ(ScreenRow(6), "line 30");
    EXPECT_EQ(Page.LinesShown, 6);
    EXPECT_TRUE(Page.AtEnd);
    EXPECT_EQ(ScreenRow(25), StatusFor("h.txt", 100));
}
