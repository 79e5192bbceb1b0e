// vuer-z100 in one process: the viewer core, the Z-100 layer and the DOS
// services over the emulated Z-100, whose host terminal is a script. Each
// wait for a key is a point where the test looks at the console.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "HostTerminalDouble.h"
#include "core/FileList.h"
#include "core/Search.h"
#include "platform/Clock.h"
#include "platform/Program.h"
#include "platform/host/posixdos/HostDos.h"
#include "platform/host/z100/EmulatedZ100.h"
#include "tests/support/TestFiles.h"

// Continuous scroll's pause: not waited for here; and a clock that stands
// still, so that no scan is ever long.
void WaitMilliseconds(uint16_t) {}
uint32_t ClockMilliseconds() {
    return 0;
}

namespace {

using hostdouble::Char;
using hostdouble::Named;

// One wait for a key: what the test checks on the screen, then the key.
struct Step {
    std::function<void(const Z100Console&)> Check;
    HostKey Key;
};

// Each case is a run of its own program: the core's file list and search
// start empty, as in a new process, and the list a run leaves at its quit
// (the programs end there, and the system takes it back) is freed after it.
class Z100Program : public ::testing::Test {
protected:
    void SetUp() override {
        EmulatedZ100Reset();
        hostdouble::Reset();
        ResetFileList();
        ResetSearch();
    }

    void TearDown() override {
        ResetFileList();
        EXPECT_TRUE(folder_.Remove());
    }

    // Makes the file in the scratch folder; its whole path.
    std::string MakeFile(const std::string& name, const std::string& bytes) {
        EXPECT_TRUE(folder_.Write(name, bytes)) << name;
        return folder_.Path(name);
    }

    // Runs the program with the arguments, answering its waits with steps.
    int Run(std::vector<std::string> arguments, std::vector<Step> steps) {
        size_t next = 0;
        hostdouble::NextKey = [&]() -> HostKey {
            if (next == steps.size()) {
                ADD_FAILURE() << "more waits than steps";
                return Char('q');
            }
            const Step& step = steps[next++];
            if (step.Check)
                step.Check(EmulatedZ100Screen());
            return step.Key;
        };
        std::vector<char*> words;
        for (std::string& argument : arguments)
            words.push_back(argument.data());
        HostDosSetArguments(static_cast<int>(words.size()), words.data());
        const int status = RunProgram();
        EXPECT_EQ(next, steps.size()) << "steps left unused";
        hostdouble::NextKey = nullptr;
        return status;
    }

    ScratchFolder folder_{"z100"};
    const std::string dir_ = folder_.Path();
};

// The status row names the viewed file.
bool ShowsStatus(const Z100Console& screen) {
    return screen.RowText(25).find("Looking at: ") != std::string::npos;
}

TEST_F(Z100Program, UsageWithoutArgumentsLeavesTheConsoleAlone) {
    EXPECT_EQ(Run({}, {}), 0);
    const Z100Console& screen = EmulatedZ100Screen();
    bool usage = false;
    for (int row = 1; row <= 24; ++row) {
        usage = usage || screen.RowText(row) == "Usage: Vuer filename1.ext [filename2.ext ...]";
    }
    EXPECT_TRUE(usage);
    EXPECT_FALSE(screen.StatusLineEnabled());
    EXPECT_EQ(hostdouble::KeysTaken, 0);
}

TEST_F(Z100Program, CannotOpenWritesItsLineAndEnds) {
    const std::string missing = dir_ + "/missing.txt";
    EXPECT_EQ(Run({missing}, {}), 1);  // the run failed: no file opened
    const Z100Console& screen = EmulatedZ100Screen();
    EXPECT_EQ(screen.RowText(1), "Cannot Open " + missing);
    EXPECT_EQ(screen.CursorRow(), 2);
    EXPECT_FALSE(screen.StatusLineEnabled());
}

TEST_F(Z100Program, ViewsMovesShowsHelpAndQuits) {
    const std::string file = MakeFile("sample.txt", NumberedLines(30));
    const std::vector<Step> steps = {
        {[](const Z100Console& s) {
             EXPECT_EQ(s.RowText(1), "line 1");
             EXPECT_EQ(s.RowText(24), "line 24");
             EXPECT_TRUE(s.StatusLineEnabled());
             EXPECT_TRUE(ShowsStatus(s)) << s.RowText(25);
         },
         Named(HostKeyName::Down)},
        {[](const Z100Console& s) {
             EXPECT_EQ(s.RowText(1), "line 2");
             EXPECT_EQ(s.RowText(24), "line 25");
             EXPECT_TRUE(ShowsStatus(s)) << s.RowText(25);
         },
         Char('x')},  // no command: a beep
        {[](const Z100Console& s) {
             EXPECT_EQ(s.Bells(), 1u);
             EXPECT_EQ(s.RowText(1), "line 2");
         },
         Named(HostKeyName::F1)},  // HELP
        {[](const Z100Console& s) {
             EXPECT_EQ(s.RowText(1), "            Z100 Help Screen");
             EXPECT_EQ(s.RowText(20), "Quit                           Q");
         },
         Char(' ')},  // any key ends the help
        {[](const Z100Console& s) {
             EXPECT_EQ(s.RowText(1), "line 2");
             EXPECT_TRUE(ShowsStatus(s)) << s.RowText(25);
         },
         Named(HostKeyName::Up)},
        {[](const Z100Console& s) { EXPECT_EQ(s.RowText(1), "line 1"); }, Char('q')},
    };
    EXPECT_EQ(Run({file}, steps), 0);

    const Z100Console& screen = EmulatedZ100Screen();
    EXPECT_FALSE(screen.StatusLineEnabled());
    EXPECT_EQ(screen.RowText(25), "");
    EXPECT_EQ(screen.RowText(23), "line 24") << "the quit's new line scrolled the page up";
    EXPECT_EQ(screen.CursorRow(), 24);
    EXPECT_EQ(screen.CursorColumn(), 1);
    EXPECT_EQ(hostdouble::Bells, 1);
}

// A file's own escape sequences act on the console, but a string sequence
// never shows and the status line is still written where it belongs.
TEST_F(Z100Program, EscapeSequencesInTheFileDoNotBreakTheStatusLine) {
    const std::string file = MakeFile("escapes.txt",
                                      "a\x1b]0;title\x07"
                                      "b\r\n"
                                      "\x1b[1;31mred\x1b[0m\r\n"
                                      "\x1bpreverse\x1bq\r\n");
    const std::vector<Step> steps = {
        {[](const Z100Console& s) {
             EXPECT_EQ(s.RowText(1), "ab");
             EXPECT_EQ(s.RowText(2), "red");
             EXPECT_EQ(s.RowText(3), "reverse");
             EXPECT_TRUE(s.Cell(3, 1).Reverse);
             EXPECT_TRUE(ShowsStatus(s)) << s.RowText(25);
         },
         Char('q')},
    };
    EXPECT_EQ(Run({file}, steps), 0);
}

// A search marks each match on the page it finds in the console's reverse
// video, column 80 too, and the next drawing of the page shows them plain.
TEST_F(Z100Program, SearchMarksTheMatchesInReverseVideo) {
    std::string text;
    for (int i = 1; i <= 80; ++i)
        text += (i == 30 ? std::string(74, '.') + "needle x needle" : "line " + std::to_string(i)) +
                "\r\n";
    const std::string file = MakeFile("find.txt", text);
    const auto reverse = [](const Z100Console& s, int row) {
        std::string cells;
        for (int column = 1; column <= 80; ++column)
            cells += s.Cell(row, column).Reverse ? '#' : '.';
        return cells;
    };
    std::vector<Step> steps = {{nullptr, Char('/')}};
    for (char c : std::string("NEEDLE"))
        steps.push_back({nullptr, Char(c)});
    steps.push_back({[](const Z100Console& s) { EXPECT_EQ(s.RowText(25), "Search for: NEEDLE"); },
                     Named(HostKeyName::Enter)});
    steps.push_back({[&](const Z100Console& s) {
                         EXPECT_EQ(s.RowText(1), std::string(66, '.') + "needle x needl");
                         EXPECT_EQ(s.RowText(2), "");
                         EXPECT_EQ(reverse(s, 1), std::string(66, '.') + std::string(6, '#') +
                                                      "..." + std::string(5, '#'));
                         EXPECT_EQ(reverse(s, 2), std::string(80, '.'));
                         EXPECT_TRUE(ShowsStatus(s)) << s.RowText(25);
                     },
                     Named(HostKeyName::Left)});
    steps.push_back({[&](const Z100Console& s) {
                         EXPECT_EQ(s.RowText(1), std::string(74, '.') + "needle");
                         EXPECT_EQ(reverse(s, 1), std::string(80, '.'));
                     },
                     Char('q')});
    EXPECT_EQ(Run({file}, steps), 0);
}

// Rows longer than the screen: column 80 holds the 80th character, the rest
// is discarded, and the next line starts on the next row.
TEST_F(Z100Program, LongLinesStopAtColumnEighty) {
    const std::string file = MakeFile("long.txt", std::string(100, 'w') + "\r\nshort\r\n");
    const std::vector<Step> steps = {
        {[](const Z100Console& s) {
             EXPECT_EQ(s.RowText(1), std::string(80, 'w'));
             EXPECT_EQ(s.RowText(2), "short");
         },
         Char('q')},
    };
    EXPECT_EQ(Run({file}, steps), 0);
}

}  // namespace
