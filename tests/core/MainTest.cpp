// The main sequence: the usage screen, the command loop and the quit sequence.

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "CoreTest.h"
#include "core/Notice.h"

namespace {

// The descriptors the test program holds open.
int OpenDescriptors() {
    int n = 0;
    if (DIR* folder = opendir("/proc/self/fd")) {
        while (readdir(folder) != nullptr)
            ++n;
        closedir(folder);
    }
    return n;
}

// Gives the program these names on its command line.
void CommandLine(std::vector<std::string>& names) {
    static std::vector<char*> words;
    words.clear();
    for (std::string& n : names)
        words.push_back(n.data());
    HostDosSetArguments(int(names.size()), words.data());
    CmdEnvStartUp();
}

}  // namespace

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
    const int before = OpenDescriptors();
    MainSequence();
    EXPECT_EQ(std::string(Files.CurrentEntry->name), "b.txt");
    EXPECT_FALSE(ViewFile.IsOpen);
    EXPECT_EQ(OpenDescriptors(), before) << "the file shown last is closed at the quit";
}

// The quit blanks the whole status row wherever the last command left the
// cursor: here a line back, which leaves it at the end of row 24.
TEST_F(MainTest, QuitBlanksTheStatusRowFromAnyCursor) {
    MakeFile("a.txt", NumberedLines(40));
    std::vector<std::string> names = {"a.txt"};
    CommandLine(names);
    TestTerminal::PushKeys(" ");
    TestTerminal::PushKey(5);  // Line Back
    TestTerminal::PushKeys("Q");
    MainSequence();
    EXPECT_EQ(ScreenRow(25), "");
    EXPECT_EQ(ScreenRow(1), "line 25");  // moved up a row by the quit's line feed
    EXPECT_EQ(ScreenRow(16), "line 40");
    EXPECT_EQ(TestTerminal::CursorRow(), 24);
    EXPECT_EQ(TestTerminal::CursorColumn(), 1);
}

// Each command's reading is watched from its own start: a key that stopped
// one command's long scan is the next command, whose own scan is not
// stopped by it. Here a page on stops before the long line (the line feed
// waiting), and the line feed, a line on, then reads the long line through.
TEST_F(MainTest, AKeyThatStoppedAScanIsTheNextCommand) {
    const std::string head = NumberedLines(30);
    const std::string tail = "\n" + NumberedLines(30, "tail");
    const off_t size = off_t(head.size()) + (off_t(4) << 20) + off_t(tail.size());
    int fd = open("gap", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, size), 0);
    ASSERT_EQ(pwrite(fd, head.data(), head.size(), 0), ssize_t(head.size()));
    ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), size - off_t(tail.size())),
              ssize_t(tail.size()));
    close(fd);
    std::vector<std::string> names = {"gap"};
    CommandLine(names);
    TestTerminal::SetClockStep(50);
    TestTerminal::PushKeys(" \r");
    TestTerminal::PushKey('Q', 1000);  // unseen by the scans
    MainSequence();
    EXPECT_EQ(TestTerminal::KeysLeft(), 0u);
    // The page, moved up a row by the quit's line feed: lines 25 to 30, then
    // the long line.
    EXPECT_EQ(ScreenRow(5), "line 30");
    EXPECT_EQ(TestTerminal::Row(6), std::string(80, '\0'));
    EXPECT_EQ(ScreenRow(7), "");
}
