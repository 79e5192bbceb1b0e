// Standard input viewed as a file: read through when it is measured, under
// the watch over long reads (its progress after a while, a key that stops
// it and is left for the command loop), and from then on a file like any
// other. Standard input is replaced by a pipe or a file of the test's; the
// test terminal's clock moves on by 50 ms at each reading where a test says
// so.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "CoreTest.h"
#include "core/Render.h"
#include "core/Status.h"
#include "platform/host/posixdos/HostFiles.h"

namespace {

class InputTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        HostFilesForgetInput();
    }
    void TearDown() override {
        CoreTest::TearDown();
        HostFilesForgetInput();
    }
};

// The progress texts the status row showed, in order.
std::vector<std::string> ProgressShown() {
    std::vector<std::string> shown;
    for (const std::string& text : TestTerminal::StatusHistory())
        if (text.rfind("-- Reading the File: ", 0) == 0)
            shown.push_back(text);
    return shown;
}

// A pipe that has ended is read at once: no progress, the page and the
// status line of a file of its length.
TEST_F(InputTest, AShortPipeIsViewedAtOnce) {
    ReplacedInput pipe(ReplacedInput::Kind::Pipe);
    ASSERT_TRUE(pipe.Replaced() && pipe.Write("alpha\nbeta\n"));
    pipe.CloseWriter();
    StartOn({"(stdin)"});
    ASSERT_TRUE(ViewFile.IsOpen);
    EXPECT_EQ(ScreenRow(1), "alpha");
    EXPECT_EQ(ScreenRow(2), "beta");
    EXPECT_EQ(ScreenRow(25), StatusFor("(stdin)", 100));
    EXPECT_EQ(Window.FileBytes, 11u);
    EXPECT_TRUE(ProgressShown().empty());
}

// A pipe that ends before the reading has gone on for long: nothing about
// the reading is shown, a key typed ahead is left for the command loop, and
// everything the pipe gave is the file. The pipe ends while the core reads
// it, at its third look at the clock (which stands still).
TEST_F(InputTest, AReadingThatEndsSoonIsQuiet) {
    ReplacedInput pipe(ReplacedInput::Kind::Pipe);
    ASSERT_TRUE(pipe.Replaced() && pipe.Write("early\n"));
    int readings = 0;
    TestTerminal::OnClockRead([&] {
        if (++readings == 3) {
            EXPECT_TRUE(pipe.Write("late\n"));
            pipe.CloseWriter();
        }
    });
    TestTerminal::PushKey('x');
    StartOn({"(stdin)"});
    TestTerminal::OnClockRead(nullptr);
    EXPECT_GE(readings, 3);
    EXPECT_TRUE(ProgressShown().empty());
    EXPECT_EQ(TestTerminal::KeysLeft(), 1u);
    EXPECT_EQ(ScreenRow(1), "early");
    EXPECT_EQ(ScreenRow(2), "late");
    EXPECT_EQ(Window.FileBytes, 11u);
}

// A pipe that goes on giving nothing: after a while the status row says how
// much has come and how to stop; a key stops the reading and does nothing
// else (it is taken, so no command acts on a page not yet seen), and the
// first page shows what came, with its status line. What the pipe gives
// later is no part of the file, also when it is opened again.
TEST_F(InputTest, AKeyStopsALongReadAndWhatCameIsTheFile) {
    ReplacedInput pipe(ReplacedInput::Kind::Pipe);
    const std::string early = NumberedLines(300);  // 2,892 bytes
    ASSERT_TRUE(pipe.Replaced() && pipe.Write(early));
    TestTerminal::SetClockStep(50);
    TestTerminal::PushKey(' ', 2);  // seen at the third look; Space is Next Screen
    StartOn({"(stdin)"});
    ASSERT_TRUE(ViewFile.IsOpen);
    const std::vector<std::string> shown = ProgressShown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0], "-- Reading the File: 2 KB   Press Any Key to Stop --");
    EXPECT_EQ(TestTerminal::KeysLeft(), 0u) << "the key that stopped the reading is taken";
    EXPECT_EQ(Window.FileBytes, early.size());
    EXPECT_EQ(ScreenRow(1), "line 1");
    EXPECT_EQ(ScreenRow(24), "line 24");
    EXPECT_EQ(ScreenRow(25), StatusFor("(stdin)", 7));
    EXPECT_EQ(Page.LinesShown, 24) << "the page after the stop is whole";

    ASSERT_TRUE(pipe.Write("late\n"));
    pipe.CloseWriter();
    Run(DoEndFile);
    EXPECT_EQ(ScreenRow(24), "line 300");
    TestTerminal::PushKeys("-\r");
    Run(DoNewFile);
    EXPECT_EQ(std::string(Files.CurrentEntry->name), "(stdin)");
    EXPECT_EQ(Window.FileBytes, early.size());
    Run(DoEndFile);
    EXPECT_EQ(ScreenRow(24), "line 300");
}

// "-" typed at New File is standard input, named "(stdin)" on the status
// row and in the offers of Next File, as it is named from the command line.
TEST_F(InputTest, NewFileDashIsNamedAsStandardInput) {
    ReplacedInput pipe(ReplacedInput::Kind::Pipe);
    ASSERT_TRUE(pipe.Replaced() && pipe.Write("from the pipe\n"));
    pipe.CloseWriter();
    MakeFile("a.txt", "a file\n");
    StartOn({"a.txt"});
    TestTerminal::PushKeys("-\r");
    Run(DoNewFile);
    EXPECT_EQ(ScreenRow(1), "from the pipe");
    EXPECT_EQ(ScreenRow(25), StatusFor("(stdin)", 100));
    TestTerminal::PushKeys("y");
    Run(DoNextFile);
    EXPECT_EQ(ScreenRow(1), "a file");
    TestTerminal::PushKeys("y");
    Run(DoNextFile);
    const std::vector<std::string> rows = TestTerminal::StatusHistory();
    EXPECT_NE(std::find(rows.begin(), rows.end(), "-- Next File: (stdin)   (Y/N) --"), rows.end());
    EXPECT_EQ(ScreenRow(1), "from the pipe");
    EXPECT_EQ(ScreenRow(25), StatusFor("(stdin)", 100));
}

// Leaving a file whose page's top line takes long to find: a key stops that
// search. Standard input, opened by New File and still open, is then read
// under a watch of its own, started anew: after a while its progress is
// shown, the waiting key stops that reading too and is taken, and what came
// is the file.
TEST_F(InputTest, AStoppedLeavingStartsTheReadingsWatchAnew) {
    ReplacedInput pipe(ReplacedInput::Kind::Pipe);
    const std::string piped = NumberedLines(30, "piped");  // 291 bytes
    ASSERT_TRUE(pipe.Replaced() && pipe.Write(piped));
    {
        // 30 lines, then 4 MiB of NULs, a line of its own, then 30 more.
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
    }
    StartOn({"gap"});
    Run(DoNextScreen);  // the long line in the page's middle
    ASSERT_EQ(ScreenRow(24).rfind("tail ", 0), 0u);

    TestTerminal::SetClockStep(50);
    TestTerminal::PushKeys("-\r");
    TestTerminal::PushKey('x');
    Run(DoNewFile);
    const std::vector<std::string> shown = ProgressShown();
    EXPECT_NE(std::find(shown.begin(), shown.end(),
                        "-- Reading the File: 291 Bytes   Press Any Key to Stop --"),
              shown.end());
    EXPECT_EQ(TestTerminal::KeysLeft(), 0u);
    EXPECT_EQ(ScreenRow(1), "piped 1");
    EXPECT_EQ(ScreenRow(24), "piped 24");
    EXPECT_EQ(ScreenRow(25), StatusFor("(stdin)", 79));
    EXPECT_EQ(Window.FileBytes, piped.size());
}

// Read through, it is a file like any other: the end, a page back, the next
// file and back to the same page, the top. Here standard input is a file of
// more than a megabyte.
TEST_F(InputTest, ReadThroughItIsAFileLikeAnyOther) {
    const std::string lines = NumberedLines(100000);
    MakeFile("lines.txt", lines);
    MakeFile("other.txt", "the other file\n");
    ReplacedInput file("lines.txt");
    ASSERT_TRUE(file.Replaced());
    StartOn({"(stdin)", "other.txt"});
    EXPECT_EQ(Window.FileBytes, lines.size());

    Run(DoEndFile);
    EXPECT_EQ(ScreenRow(1), "line 99977");
    EXPECT_EQ(ScreenRow(24), "line 100000");
    EXPECT_EQ(ScreenRow(25), StatusFor("(stdin)", 100));
    Run(DoBackScreen);
    EXPECT_EQ(ScreenRow(1), "line 99953");
    TestTerminal::PushKeys("y");
    Run(DoNextFile);
    EXPECT_EQ(ScreenRow(1), "the other file");
    TestTerminal::PushKeys("y");
    Run(DoNextFile);
    EXPECT_EQ(ScreenRow(1), "line 99953");
    EXPECT_EQ(Window.FileBytes, lines.size());
    Run(DoBeginFile);
    EXPECT_EQ(ScreenRow(1), "line 1");
}

// The amount read, as the progress shows it: bytes below a kilobyte, whole
// KB below a megabyte, whole MB from there.
TEST(InputProgress, TellsTheAmountInBytesThenKBThenMB) {
    struct Case {
        FilePosition bytes;
        const char* amount;
    };
    const Case cases[] = {
        {0, "0 Bytes"},
        {1, "1 Byte"},
        {81, "81 Bytes"},
        {1023, "1023 Bytes"},
        {1024, "1 KB"},
        {(FilePosition(1) << 20) - 1, "1023 KB"},
        {FilePosition(1) << 20, "1 MB"},
        {FilePosition(5) << 30, "5120 MB"},
    };
    for (const Case& c : cases) {
        TestTerminal::Reset();
        ShowReadProgress(c.bytes);
        EXPECT_EQ(ScreenRow(25),
                  std::string("-- Reading the File: ") + c.amount + "   Press Any Key to Stop --")
            << c.bytes;
    }
}

}  // namespace
