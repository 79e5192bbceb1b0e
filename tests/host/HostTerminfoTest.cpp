// The terminal's description as the host reads it, from entries of the test's
// own compiled with tic into a folder of their own (TERMINFO): every control
// string found by its capability's name, the 8-bit controls given in their
// 7-bit forms, numbers and flags, the padding marks left out, and a type no
// description has refused.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/host/terminal/HostScreen.h"
#include "platform/host/terminal/HostTerminfo.h"
#include "tests/host/TerminalModel.h"

namespace {

// Every string the screen uses, each one different from the others, so that
// a string read under another capability's name shows.
const char* const OwnEntry =
    "vuer-own|a terminal of the tests' own,\n"
    "\tam, xenl,\n"
    "\tcols#91, it#1, lines#33,\n"
    "\tbel=^G, civis=\\E[?25l, clear=\\E[H\\E[2J, cnorm=\\E[?25h, cr=^M,\n"
    "\tcsr=\\E[%i%p1%d;%p2%dr, cub1=^H, cud1=\\E[B, cup=\\E[%i%p1%d;%p2%dH,\n"
    "\tdl=\\E[%p1%dM, dl1=\\E[M, el=\\E[K, enacs=\\E)0, hpa=\\E[%i%p1%dG,\n"
    "\thome=\\E[H, ich=\\E[%p1%d@, ich1=\\E[@, il=\\E[%p1%dL, il1=\\E[L,\n"
    "\tind=^J, indn=\\E[%p1%dS, ri=\\EM, rin=\\E[%p1%dT, rmacs=^O,\n"
    "\trmam=\\E[?7l, rmir=\\E[4l, rev=\\E[7m, sgr0=\\E[m, smacs=^N,\n"
    "\tsmam=\\E[?7h, smir=\\E[4h,\n"
    "\tflash=\\E[?5h$<100/>\\E[?5l,\n"
    // Written with 8-bit controls: CSI as 9Bh, and the first and last C1
    // bytes, after the first byte, beside the bytes just outside them (DEL,
    // NBSP in Latin-1).
    "vuer-own-8bit|the same with 8-bit controls,\n"
    "\tcup=\\233%i%p1%d;%p2%dH, el=\\233K, rev=\\177\\200\\237\\240,\n"
    "\tuse=vuer-own,\n"
    // Reverse video with no way to end it: no sgr0, nor anything else that
    // turns attributes off.
    "vuer-no-sgr0|reverse video it cannot end,\n"
    "\tam,\n"
    "\tcols#80, lines#25,\n"
    "\tclear=\\E[H\\E[J, cr=^M, cup=\\E[%i%p1%d;%p2%dH, el=\\E[K, ind=^J,\n"
    "\trev=\\E[7m,\n";

// The entries above compiled into a folder of their own, which TERMINFO
// names while the test runs.
class HostTerminfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/vuer-terminfo-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        Folder = name;
        const std::string source = Folder + "/own.src";
        std::ofstream(source) << OwnEntry;
        const std::string command = "tic -o '" + Folder + "' '" + source + "' 2>&1";
        ASSERT_EQ(system(command.c_str()), 0) << "tic (ncurses-bin) cannot compile the entries";
        const char* terminfo = getenv("TERMINFO");
        const char* term = getenv("TERM");
        SavedTerminfo = terminfo != nullptr ? terminfo : "";
        SavedTerm = term != nullptr ? term : "";
        HadTerminfo = terminfo != nullptr;
        HadTerm = term != nullptr;
        setenv("TERMINFO", Folder.c_str(), 1);
    }

    void TearDown() override {
        if (Loaded)
            TerminfoUnload();
        HadTerminfo ? setenv("TERMINFO", SavedTerminfo.c_str(), 1) : unsetenv("TERMINFO");
        HadTerm ? setenv("TERM", SavedTerm.c_str(), 1) : unsetenv("TERM");
        std::error_code ignored;
        std::filesystem::remove_all(Folder, ignored);
    }

    bool Load(const char* type, int& reason) {
        setenv("TERM", type, 1);
        if (Loaded)
            TerminfoUnload();
        Loaded = TerminfoLoad(STDIN_FILENO, reason);
        return Loaded;
    }

    std::string Folder, SavedTerminfo, SavedTerm;
    bool HadTerminfo = false, HadTerm = false, Loaded = false;
};

std::string Text(const char* text) {
    return text != nullptr ? text : "(none)";
}

TEST_F(HostTerminfoTest, EveryStringOfTheScreenIsFoundByItsName) {
    int reason = -2;
    ASSERT_TRUE(Load("vuer-own", reason));
    EXPECT_EQ(reason, 1);
    const HostScreenStrings s = HostScreenStringsOfTerminal();
    struct Case {
        const char* Name;
        const char* Got;
        const char* Want;
    } cases[] = {
        {"cup", s.CursorAddress, "\033[%i%p1%d;%p2%dH"},
        {"home", s.CursorHome, "\033[H"},
        {"clear", s.ClearScreen, "\033[H\033[2J"},
        {"el", s.ClearToEnd, "\033[K"},
        {"csr", s.ScrollRegion, "\033[%i%p1%d;%p2%dr"},
        {"ind", s.ScrollForward, "\n"},
        {"ri", s.ScrollReverse, "\033M"},
        {"cud1", s.CursorDown, "\033[B"},
        {"cr", s.CarriageReturn, "\r"},
        {"hpa", s.ColumnAddress, "\033[%i%p1%dG"},
        {"rev", s.EnterReverse, "\033[7m"},
        {"sgr0", s.ExitAttributes, "\033[m"},
        {"civis", s.CursorInvisible, "\033[?25l"},
        {"cnorm", s.CursorNormal, "\033[?25h"},
        {"bel", s.Bell, "\a"},
        {"cub1", s.CursorLeft, "\b"},
        {"indn", s.ScrollForwardBy, "\033[%p1%dS"},
        {"rin", s.ScrollReverseBy, "\033[%p1%dT"},
        {"il1", s.InsertLine, "\033[L"},
        {"il", s.InsertLines, "\033[%p1%dL"},
        {"dl1", s.DeleteLine, "\033[M"},
        {"dl", s.DeleteLines, "\033[%p1%dM"},
        {"ich1", s.InsertCharacter, "\033[@"},
        {"ich", s.InsertCharacters, "\033[%p1%d@"},
        {"smir", s.EnterInsert, "\033[4h"},
        {"rmir", s.ExitInsert, "\033[4l"},
        {"rmam", s.MarginsOff, "\033[?7l"},
        {"smam", s.MarginsOn, "\033[?7h"},
        {"enacs", s.EnableCharacterSets, "\033)0"},
        {"smacs", s.EnterAlternateSet, "\016"},
        {"rmacs", s.ExitAlternateSet, "\017"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.Got), c.Want) << c.Name;
    EXPECT_TRUE(s.AutoMargins);
    EXPECT_TRUE(s.WrapGlitch);
    // Numbers: as the entry has them, 0 for one it lacks.
    EXPECT_EQ(TerminfoNumber("lines"), 33);
    EXPECT_EQ(TerminfoNumber("cols"), 91);
    EXPECT_EQ(TerminfoNumber("it"), 1);
    EXPECT_EQ(TerminfoNumber("xmc"), 0);
    // A string the entry lacks, one that is no string, a flag it lacks.
    EXPECT_EQ(TerminfoString("blink"), nullptr);
    EXPECT_EQ(TerminfoString("cols"), nullptr);
    EXPECT_FALSE(TerminfoFlag("bw"));
}

std::string ScreenBytes;
void CaptureScreenBytes(const char* bytes, size_t length) {
    ScreenBytes.append(bytes, length);
}

TEST_F(HostTerminfoTest, ReverseVideoThatCannotBeEndedIsNotUsed) {
    // Once on, it would stay on over every row drawn after the status row,
    // and over the shell's screen after the program: the screen is shown in
    // normal video throughout.
    int reason = 0;
    ASSERT_TRUE(Load("vuer-no-sgr0", reason));
    HostScreen screen;
    TerminalModel model(25, 80, false);
    ScreenBytes.clear();
    screen.Start(HostScreenStringsOfTerminal(), 25, 80, CaptureScreenBytes);
    HostFrame frame = {};
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        // A reverse status row, text rows that change after it in each
        // frame, and at the end a frame without reverse cells.
        for (int r = 0; r < 25; ++r) {
            for (int c = 0; c < 80; ++c) {
                const bool text = c < (r * 7 + step * 13) % 60 + 5;
                frame.Cells[r][c] =
                    HostCell{text ? static_cast<char32_t>(U'a' + (r + c + step) % 26) : U' ',
                             r == 24 && step < 2};
            }
        }
        frame.CursorRow = 26;  // hidden
        frame.CursorColumn = 1;
        ScreenBytes.clear();
        screen.Show(frame);
        model.Play(ScreenBytes);
        for (int r = 0; r < 25; ++r) {
            for (int c = 0; c < (r < 24 ? 80 : 79); ++c) {  // the corner is left alone
                ASSERT_EQ(model.At(r, c).Glyph, frame.Cells[r][c].Glyph) << r << "," << c;
                ASSERT_FALSE(model.At(r, c).Reverse) << r << "," << c;
            }
        }
    }
    ScreenBytes.clear();
    screen.Leave();
    model.Play(ScreenBytes);
    EXPECT_FALSE(model.Reverse) << "the terminal is given back in normal video";
}

TEST_F(HostTerminfoTest, EightBitControlsComeInTheirSevenBitFormsEveryTime) {
    int reason = 0;
    ASSERT_TRUE(Load("vuer-own-8bit", reason));
    // Asked for again and again (each screen started reads them), the same
    // forms, long after as many as one entry holds.
    for (int time = 0; time < 300; ++time) {
        SCOPED_TRACE(time);
        EXPECT_EQ(Text(TerminfoString("cup")), "\033[%i%p1%d;%p2%dH");
        EXPECT_EQ(Text(TerminfoString("el")), "\033[K");
        EXPECT_EQ(Text(TerminfoString("rev")), "\177\033@\033_\240");
        EXPECT_EQ(Text(TerminfoString("sgr0")), "\033[m");  // from the entry it uses
        if (HasFailure())
            return;
    }
    EXPECT_EQ(Text(HostScreenStringsOfTerminal().CursorAddress), "\033[%i%p1%d;%p2%dH");
    EXPECT_EQ(Text(TerminfoFill(TerminfoString("cup"), 4, 9)), "\033[5;10H");
}

TEST_F(HostTerminfoTest, ATypeNoDescriptionHasIsRefused) {
    int reason = -2;
    EXPECT_FALSE(Load("vuer-no-such-terminal", reason));
    EXPECT_EQ(reason, 0);
    EXPECT_TRUE(Load("vuer-own", reason));
}

TEST_F(HostTerminfoTest, ControlBytesLeaveOutPaddingAndWhatDoesNotFit) {
    int reason = 0;
    ASSERT_TRUE(Load("vuer-own", reason));
    ControlBytes bytes;
    bytes.Add(nullptr);
    bytes.AddCapability("flash");  // padding between two parts
    bytes.AddCapability("blink");  // not in the entry: nothing
    bytes.AddCapability("cup", 2, 4);
    bytes.AddCapability("blink", 2, 4);
    // A '$' or a '<' of its own is no padding mark; a mark never closed is
    // kept as it is.
    bytes.Add("\033[<1;2M$5$<5*>\033[>c$<7");
    EXPECT_EQ(std::string(bytes.Bytes, bytes.Length),
              "\033[?5h\033[?5l\033[3;5H\033[<1;2M$5\033[>c$<7");
    // More than the bytes hold: the first ones are kept, the rest left out.
    bytes.Clear();
    const std::string many(300, 'x');
    bytes.Add("ab$<2>");
    bytes.Add(many.c_str());
    bytes.Add("yz");
    EXPECT_EQ(bytes.Length, sizeof bytes.Bytes);
    EXPECT_EQ(std::string(bytes.Bytes, bytes.Length),
              "ab" + many.substr(0, sizeof bytes.Bytes - 2));
}

}  // namespace
