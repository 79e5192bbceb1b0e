// The main sequence: the usage screen, the command loop and the quit sequence.

#include "CoreTest.h"
#include "core/Notice.h"

using MainTest = CoreTest;

TEST_F(MainTest, NoNameShowsTheUsageScreen) {
    StartOn({});
    MainSequence();
    EXPECT_EQ(ScreenRow(1), "");
    EXPECT_EQ(ScreenRow(2), std::string("Vuer Version 1.2  ") + CopyrightNotice);
    EXPECT_EQ(ScreenRow(3), "");
    EXPECT_EQ(ScreenRow(4), "Usage: Vuer filename1.ext [filename2.ext ...]");
    EXPECT_EQ(TestTerminal::CursorRow(), 5);
    EXPECT_TRUE(TestTerminal::Calls().empty());
    EXPECT_EQ(TestTerminal::KeysMissing(), 0);
}

TEST_F(MainTest, NoFileOpensEndsWithoutPreparingTheTerminal) {
    std::vector<std::string> names = {"gone1", "gone2"};
    std::vector<char*> words;
    for (std::string& n : names)
        words.push_back(n.data());
    StartOn({});
    HostDosSetArguments(2, words.data());
    CmdEnvStartUp();
    MainSequence();
    EXPECT_EQ(ScreenRow(1), "Cannot Open gone1");
    EXPECT_EQ(ScreenRow(2), "Cannot Open gone2");
    EXPECT_TRUE(TestTerminal::Calls().empty());
    EXPECT_EQ(TestTerminal::KeysMissing(), 0);
}

TEST_F(MainTest, BadKeyBeepsAndChangesNothing) {
    MakeFile("a.txt", NumberedLines(40));
    std::vector<std::string> names = {"a.txt"};
    std::vector<char*> words = {names[0].data()};
    HostDosSetArguments(1, words.data());
    CmdEnvStartUp();
    TestTerminal::PushKeys(" ");
    TestTerminal::PushKey(187);  // a key with no command
    TestTerminal::PushKey('z');
    TestTerminal::PushKeys("Q");
    MainSequence();
    EXPECT_EQ(TestTerminal::Bells(), 2);
    EXPECT_EQ(TestTerminal::KeysMissing(), 0);
    // The quit sequence: the status row blank, the page left, the cursor on
    // row 24 after the last line feed, the terminal restored in order.
    EXPECT_EQ(ScreenRow(25), "");
    EXPECT_EQ(ScreenRow(15), "line 40");  // the page, moved up by the last line feed
    EXPECT_EQ(TestTerminal::CursorRow(), 24);
    EXPECT_EQ(TestTerminal::CursorColumn(), 1);
    EXPECT_EQ(TestTerminal::Calls(), (std::vector<std::string>{"InitScreen", "InitKeyboard",
                                                               "ResetScreen", "ResetKeyboard"}));
    EXPECT_FALSE(ViewFile.IsOpen);
}

TEST_F(MainTest, QuitClosesTheFileShownLast) {
    MakeFile("a.txt", "first\n");
    MakeFile("b.txt", "second\n");
    std::vector<std::string> names = {"a.txt", "b.txt"};
    std::vector<char*> words = {names[0].data(), names[1].data()};
    HostDosSetArguments(2, words.data());
    CmdEnvStartUp();
    TestTerminal::PushKeys("nynyny");
    TestTerminal::PushKeys("q");
    MainSequence();
    EXPECT_EQ(std::string(Files.CurrentEntry->name), "b.txt");
    EXPECT_FALSE(ViewFile.IsOpen);
}
