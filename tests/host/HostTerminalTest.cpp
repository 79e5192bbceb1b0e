// The host terminal's pieces that need no real terminal: the glyph table,
// the lines left behind at the end, the size it takes on, and the refusal to
// run without a terminal.

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/Cp437.h"
#include "platform/host/terminal/HostTerminal.h"
#include "platform/host/terminal/HostTerminalParts.h"
#include "platform/host/terminal/HostTerminfo.h"
#include "platform/host/terminal/HostTty.h"
#include "platform/host/terminal/HostUtf8.h"

TEST(Cp437, GlyphsAsThePcDisplayShowsThem) {
    struct Case {
        uint8_t Byte;
        char32_t Glyph;
    } cases[] = {
        {0x00, U' '}, {0x01, U'☺'}, {0x07, U'•'}, {0x08, U'◘'},      {0x0A, U'◙'}, {0x0D, U'♪'},
        {0x1A, U'→'}, {0x1B, U'←'}, {0x1F, U'▼'}, {0x20, U' '},      {0x41, U'A'}, {0x7E, U'~'},
        {0x7F, U'⌂'}, {0x80, U'Ç'}, {0x9E, U'₧'}, {0xB0, U'░'},      {0xC9, U'╔'}, {0xDB, U'█'},
        {0xE1, U'ß'}, {0xE6, U'µ'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cp437Glyphs[c.Byte], c.Glyph) << std::hex << int(c.Byte);
    // Every byte shows as a character of its own, never as a control code.
    for (int b = 0; b < 256; ++b) {
        char32_t g = Cp437Glyphs[b];
        EXPECT_FALSE(g < 0x20 || (g >= 0x7F && g < 0xA0)) << std::hex << b;
    }
}

TEST(Cp437, HighBytesAreFoundFromTheirGlyphs) {
    EXPECT_EQ(Cp437HighByteFor(U'é'), 0x82);
    EXPECT_EQ(Cp437HighByteFor(U'╟'), 0xC7);
    EXPECT_EQ(Cp437HighByteFor(U'A'), -1);
    EXPECT_EQ(Cp437HighByteFor(U'€'), -1);
}

TEST(Cp437, Utf8Encoding) {
    struct Case {
        char32_t Glyph;
        const char* Bytes;
    } cases[] = {
        {U'A', "A"},
        {U'é', "\xC3\xA9"},
        {U'☺', "\xE2\x98\xBA"},
        {U'\U0001F600', "\xF0\x9F\x98\x80"},
        // The first and last of each length.
        {U'\x7F', "\x7F"},
        {U'\u0080', "\xC2\x80"},
        {U'\u07FF', "\xDF\xBF"},
        {U'\u0800', "\xE0\xA0\x80"},
        {U'\uFFFF', "\xEF\xBF\xBF"},
        {U'\U00010000', "\xF0\x90\x80\x80"},
        {U'\U0010FFFF', "\xF4\x8F\xBF\xBF"},
        // No characters: past Unicode, the surrogates (but not their
        // neighbours).
        {static_cast<char32_t>(0x110000), "\xEF\xBF\xBD"},
        {static_cast<char32_t>(0xD800), "\xEF\xBF\xBD"},
        {static_cast<char32_t>(0xDFFF), "\xEF\xBF\xBD"},
        {U'\uD7FF', "\xED\x9F\xBF"},
        {U'\uE000', "\xEE\x80\x80"},
    };
    for (const Case& c : cases) {
        char out[4];
        size_t n = EncodeUtf8(c.Glyph, out);
        EXPECT_EQ(std::string(out, n), c.Bytes) << std::hex << uint32_t(c.Glyph);
    }
}

namespace {

HostFrame BlankFrame() {
    HostFrame frame;
    for (auto& row : frame.Cells) {
        for (HostCell& cell : row)
            cell = HostCell{U' ', false};
    }
    frame.CursorRow = 1;
    frame.CursorColumn = 1;
    frame.CursorVisible = true;
    return frame;
}

void Put(HostFrame& frame, int row, int column, const std::u32string& text) {
    for (size_t i = 0; i < text.size(); ++i)
        frame.Cells[row - 1][column - 1 + i].Glyph = text[i];
}

// True when text holds no byte a terminal would act on: no control byte, no
// byte of 80h and up (the texts compared here are ASCII).
bool AllVisible(const char* text) {
    for (const char* at = text; *at != '\0'; ++at) {
        const unsigned char byte = static_cast<unsigned char>(*at);
        if (byte < 0x20 || byte >= 0x7F)
            return false;
    }
    return true;
}

std::string Lines(const HostFrame& frame, size_t size = 25 * 321) {
    std::string out(size, '\0');
    out.resize(HostFrameLines(frame, &out[0], size));
    return out;
}

}  // namespace

TEST(HostFrameLines, RowsAboveTheCursorTrimmedInUtf8) {
    HostFrame frame = BlankFrame();
    Put(frame, 2, 1, U"Vuer ☺ here   ");
    Put(frame, 4, 3, U"indented");
    Put(frame, 5, 1, U"the cursor's row");
    Put(frame, 6, 1, U"below");
    frame.CursorRow = 5;
    frame.CursorColumn = 10;
    EXPECT_EQ(Lines(frame), "\nVuer \xE2\x98\xBA here\n\n  indented\n");
}

TEST(HostFrameLines, EdgesOfTheFrame) {
    HostFrame frame = BlankFrame();
    EXPECT_EQ(Lines(frame), "") << "cursor on row 1: nothing above";
    Put(frame, 25, 1, U"bottom");
    frame.CursorRow = 26;  // below the screen: every row
    std::string all = Lines(frame);
    EXPECT_EQ(all, std::string(24, '\n') + "bottom\n");
    frame.Cells[0][79].Glyph = U'x';  // column 80 is kept
    EXPECT_EQ(Lines(frame).substr(0, 81), std::string(79, ' ') + "x\n");
    const std::string every = Lines(frame);
    frame.CursorRow = 40;  // far below: still every row, no more
    EXPECT_EQ(Lines(frame), every);
    // A buffer of just the size of the lines holds them all; one too small
    // for a line ends before that line.
    EXPECT_EQ(Lines(frame, every.size()), every);
    Put(frame, 1, 1, U"é");
    EXPECT_EQ(Lines(frame, 10), "");
}

TEST(HostTty, AShortWaitEndsItsMillisecondsLaterAcrossASecondsEnd) {
    // A wait of 50 ms (as giving back waits) begun at a time, and what is
    // left of it at a later one.
    struct Case {
        struct timespec Start;
        struct timespec Later;
        long Left;
    } cases[] = {
        {{5, 100000000}, {5, 100000000}, 50},
        {{5, 100000000}, {5, 140000000}, 10},
        {{5, 100000000}, {5, 150000000}, 0},
        {{5, 100000000}, {6, 0}, -850},
        // Begun late in a second, it ends in the next.
        {{5, 960000000}, {5, 960000000}, 50},
        {{5, 960000000}, {5, 999000000}, 11},
        {{5, 960000000}, {6, 0}, 10},
        {{5, 960000000}, {6, 10000000}, 0},
        {{5, 960000000}, {6, 30000000}, -20},
        {{5, 950000000}, {6, 0}, 0},
        {{5, 949000000}, {5, 999000000}, 0},
    };
    for (const Case& c : cases) {
        const struct timespec end = HostTtyDeadline(c.Start, 50);
        EXPECT_EQ(HostTtyMillisecondsLeft(end, c.Later), c.Left)
            << c.Start.tv_sec << "." << c.Start.tv_nsec << " to " << c.Later.tv_sec << "."
            << c.Later.tv_nsec;
    }
}

TEST(HostTerminal, RefusesToTakeOverWithoutATerminal) {
    HostTerminalAttach(nullptr, "vuer-test");
    EXPECT_EXIT(
        {
            int nothing = open("/dev/null", O_RDONLY);
            dup2(nothing, STDIN_FILENO);
            HostTakeKey();
        },
        testing::ExitedWithCode(1), "vuer-test: cannot view files without a terminal");
}

TEST(HostTerminal, SizesItTakesOnAndWhyNot) {
    // The size used is the one the terminal reports; only where it reports
    // none is it the description's, which the library takes from LINES and
    // COLUMNS when they are numbers.
    struct Case {
        long Rows, Columns;                    // as the terminal reports them
        long DescribedRows, DescribedColumns;  // as the description has them
        const char* Lines;
        const char* ColumnsVariable;
        bool Usable;
        const char* Says;
    } cases[] = {
        {25, 80, 24, 80, nullptr, nullptr, true, ""},
        {1000, 1000, 24, 80, nullptr, nullptr, true, ""},
        {30000, 30000, 24, 80, nullptr, nullptr, false, "the terminal has 30000 rows"},
        {25, 1001, 24, 80, nullptr, nullptr, false, "the terminal has 1001 columns"},
        // Where the terminal reports its size, the variables are never used,
        // so they refuse nothing...
        {25, 80, 99999, 80, "99999", nullptr, true, ""},
        {25, 80, 24, 80, nullptr, "99999999999999999999", true, ""},
        {25, 80, 2000, 3000, "2000", "3000", true, ""},
        // ...and hide nothing.
        {30000, 80, 40, 80, "40", nullptr, false, "the terminal has 30000 rows"},
        {30000, 80, 24, 80, "many", nullptr, false, "the terminal has 30000 rows"},
        {25, 80, 24, 80, "-5", "", true, ""},
        // Where it reports none, the size they give is used.
        {0, 0, 24, 80, "24", nullptr, true, ""},
        {0, 0, 2000, 80, "2000", nullptr, false, "LINES=2000 asks for more rows than the 1000"},
        {25, 0, 2000, 80, "2000", nullptr, false, "LINES=2000 asks for more rows"},
        {0, 0, 24, 4096, nullptr, "0x1000", false, "COLUMNS=0x1000 asks for more columns"},
        {0, 0, 5000, 80, "many", nullptr, false, "the terminal's description gives 5000 rows"},
        {0, 0, 5000, 80, nullptr, nullptr, false, "the terminal's description gives 5000 rows"},
        {0, 0, 2000, 80, "2000x", nullptr, false, "the terminal's description gives 2000 rows"},
        // A size with a side of 0 is no size reported.
        {0, 80, 2000, 80, "2000", nullptr, false, "LINES=2000 asks for more rows"},
        // Values the library does not take as numbers are never used; their
        // bytes never reach a message unmade visible.
        {25, 80, 24, 80, "99999\x1b[2J", nullptr, true, ""},
        {0, 0, 24, 80, nullptr, "5000\x1b]0;pwned\x07", true, ""},
        {0, 0, 24, 80, "2000\x9bK", nullptr, true, ""},
    };
    for (const Case& c : cases) {
        char why[200] = "";
        errno = ERANGE;  // left by whatever came before: not the reading's
        EXPECT_EQ(HostSizeUsable(c.Rows, c.Columns, c.DescribedRows, c.DescribedColumns, c.Lines,
                                 c.ColumnsVariable, why, sizeof why),
                  c.Usable)
            << c.Rows << "x" << c.Columns << " " << (c.Lines ? c.Lines : "-");
        EXPECT_NE(std::string(why).find(c.Says), std::string::npos) << why;
        EXPECT_TRUE(AllVisible(why)) << why;
    }
}

TEST(HostVisibleText, BytesATerminalWouldActOnAreShownAsEscapes) {
    struct Case {
        const char* What;
        std::string Text;
        std::string Shown;
    } cases[] = {
        {"a terminal type", "xterm-256color", "xterm-256color"},
        {"a clipboard write and a clear", "zz\x1b]52;c;aGk=\x07\x1b[2J",
         "zz\\e]52;c;aGk=\\a\\e[2J"},
        {"a window title", "5000\x1b]0;pwned\x07", "5000\\e]0;pwned\\a"},
        {"the named controls", "\b\t\n\v\f\r", "\\b\\t\\n\\v\\f\\r"},
        {"other controls and DEL", "\x01\x1f\x7f", "\\x01\\x1f\\x7f"},
        {"a backslash, doubled", "a\\e", "a\\\\e"},
        {"an 8-bit control introducer", "\x9bK", "\\x9bK"},
        {"a C1 control in UTF-8", "\xc2\x9bK\xc2\x9d", "\\xc2\\x9bK\\xc2\\x9d"},
        {"characters in UTF-8 stay", "caf\xc3\xa9 \xe2\x98\xba \xf0\x9f\x98\x80",
         "caf\xc3\xa9 \xe2\x98\xba \xf0\x9f\x98\x80"},
        {"no-break space stays", "a\xc2\xa0z", "a\xc2\xa0z"},
        {"a second byte of 80h", "\xc3\x80 \xe2\x80\xa2", "\xc3\x80 \xe2\x80\xa2"},
        {"a Latin-1 byte", "caf\xe9", "caf\\xe9"},
        {"a cut character", "\xe2\x98", "\\xe2\\x98"},
        {"an overlong form", "\xc0\xaf", "\\xc0\\xaf"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"a lead byte then text", "\xc3q", "\\xc3q"},
        {"nothing", "", ""},
    };
    for (const Case& c : cases) {
        char shown[100];
        EXPECT_EQ(std::string(HostVisibleText(c.Text.c_str(), shown, sizeof shown)), c.Shown)
            << c.What;
    }
}

TEST(HostVisibleText, WhatDoesNotFitEndsInDotsNeverInsideAnEscape) {
    struct Case {
        std::string Text;
        size_t Size;
        std::string Shown;
    } cases[] = {
        {"\x1b\x1b\x1b\x1b", 9, "\\e\\e\\e\\e"},  // just fits, with its NUL
        {"\x01\x01\x01\x01", 12, "\\x01\\x01..."},
        {"\x01\x01\x01\x01", 11, "\\x01..."},
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 8, "\xc3\xa9\xc3\xa9..."},
        {"abcdefgh", 8, "abcd..."},
        {"abcdefgh", 4, "..."},
        {"abcdefgh", 1, ""},
    };
    for (const Case& c : cases) {
        std::string shown(c.Size, '#');
        HostVisibleText(c.Text.c_str(), &shown[0], c.Size);
        EXPECT_EQ(std::string(shown.c_str()), c.Shown) << c.Size;
    }
}

TEST(HostTerminal, TheTerminalTypeIsShownVisibleWhenRefused) {
    const char* saved = getenv("TERM");
    const std::string before = saved != nullptr ? saved : "";
    // A long type is cut after 92 bytes, so that the message stays short.
    const std::string longType = std::string(200, 'x');
    const std::string longShown = "'" + std::string(92, 'x') + "...' is not known";
    struct Case {
        const char* Type;
        const char* Says;
    } cases[] = {
        {longType.c_str(), longShown.c_str()},
        {"zz\x1b]52;c;aGk=\x07\x1b[2J",
         "the terminal type 'zz\\e]52;c;aGk=\\a\\e[2J' is not known"},
        {"vt\x9bm", "'vt\\x9bm' is not known"},
    };
    for (const Case& c : cases) {
        setenv("TERM", c.Type, 1);
        char why[256] = "";
        EXPECT_FALSE(HostTerminalUsable(STDOUT_FILENO, why, sizeof why));
        EXPECT_NE(std::string(why).find(c.Says), std::string::npos) << why;
        EXPECT_TRUE(AllVisible(why)) << why;
    }
    if (saved != nullptr) {
        setenv("TERM", before.c_str(), 1);
    } else {
        unsetenv("TERM");
    }
}

namespace {

// Runs check in a child process (limits lowered there stay there); true
// when it returned true.
bool InAChild(bool (*check)()) {
    pid_t child = fork();
    if (child == 0)
        _exit(check() ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The stack limits of the cases below, and what each gives.
rlim_t Soft, Hard;
bool Usable;
rlim_t SoftAfter;
char Why[200];

bool StackAsExpected() {
    struct rlimit limit = {Soft, Hard};
    if (setrlimit(RLIMIT_STACK, &limit) != 0)
        return false;
    char why[200] = "";
    bool usable = HostStackUsable(HostStackNeeded, why, sizeof why);
    getrlimit(RLIMIT_STACK, &limit);
    return usable == Usable && limit.rlim_cur == SoftAfter && std::string(why) == Why;
}

// With every descriptor in use, the description cannot be read: the
// refusal says so, and does not blame the type.
bool RefusedForWantOfDescriptors() {
    int master, slave;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return false;
    setenv("TERM", "xterm", 1);
    struct rlimit files;
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = 64;
    if (setrlimit(RLIMIT_NOFILE, &files) != 0)
        return false;
    while (dup(STDIN_FILENO) >= 0) {
    }
    char why[256] = "";
    const bool usable = HostTerminalUsable(slave, why, sizeof why);
    const std::string says = why;
    return !usable && says == "cannot read terminal type 'xterm': Too many open files";
}

}  // namespace

TEST(HostTerminal, WithNoDescriptorLeftTheTypeIsNotBlamed) {
    EXPECT_TRUE(InAChild(RefusedForWantOfDescriptors));
}

TEST(HostTerminal, TheStackLimitIsRaisedToWhatViewingNeedsWhereItCanBe) {
    const rlim_t needed = HostStackNeeded;
    struct Case {
        rlim_t Soft, Hard;
        bool Usable;
        rlim_t SoftAfter;
        const char* Says;
    } cases[] = {
        {RLIM_INFINITY, RLIM_INFINITY, true, RLIM_INFINITY, ""},
        {needed * 4, RLIM_INFINITY, true, needed * 4, ""},
        {needed, needed, true, needed, ""},
        {64 * 1024, RLIM_INFINITY, true, needed, ""},
        {64 * 1024, needed, true, needed, ""},
        {64 * 1024, 64 * 1024, false, 64 * 1024,
         "the stack limit (ulimit -s) is 64 KiB; viewing needs 256 KiB"},
        {64 * 1024, needed - 1, false, 64 * 1024,
         "the stack limit (ulimit -s) is 64 KiB; viewing needs 256 KiB"},
    };
    for (const Case& c : cases) {
        Soft = c.Soft;
        Hard = c.Hard;
        Usable = c.Usable;
        SoftAfter = c.SoftAfter;
        snprintf(Why, sizeof Why, "%s", c.Says);
        EXPECT_TRUE(InAChild(StackAsExpected)) << c.Soft << " " << c.Hard;
    }
}

TEST(HostTerminal, TheTerminalsItCanShowOn) {
    const char* saved = getenv("TERM");
    const std::string before = saved != nullptr ? saved : "";
    struct Case {
        const char* Type;  // nullptr: TERM unset
        unsigned short Rows, Columns;
        bool Usable;
        const char* Says;
    } cases[] = {
        {nullptr, 25, 80, false, "TERM is not set, so the terminal's type is unknown"},
        {"", 25, 80, false, "TERM is not set, so the terminal's type is unknown"},
        {"dumb", 25, 80, false, "the terminal type 'dumb' has no cursor addressing (cup)"},
        {"xterm", 25, 80, true, ""},
        {"xterm", 25, 1001, false, "the terminal has 1001 columns, more than the 1000"},
    };
    for (const Case& c : cases) {
        int master, slave;
        struct winsize size = {c.Rows, c.Columns, 0, 0};
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
        if (c.Type != nullptr) {
            setenv("TERM", c.Type, 1);
        } else {
            unsetenv("TERM");
        }
        char why[256] = "";
        const bool usable = HostTerminalUsable(slave, why, sizeof why);
        EXPECT_EQ(usable, c.Usable) << (c.Type ? c.Type : "(unset)") << " " << why;
        EXPECT_NE(std::string(why).find(c.Says), std::string::npos) << why;
        if (usable)
            TerminfoUnload();
        close(slave);
        close(master);
    }
    if (saved != nullptr) {
        setenv("TERM", before.c_str(), 1);
    } else {
        unsetenv("TERM");
    }
}

TEST(HostTerminal, APauseEndsWhereItsMillisecondsTakeTheClock) {
    struct {
        struct timespec Start;
        uint16_t Ms;
        struct timespec End;
    } after[] = {
        {{5, 0}, 0, {5, 0}},
        {{5, 0}, 180, {5, 180000000}},
        {{5, 820000000}, 179, {5, 999000000}},
        {{5, 820000000}, 180, {6, 0}},  // a whole second: carried
        {{5, 999999999}, 1, {6, 999999}},
        {{5, 500000000}, 1200, {6, 700000000}},
        {{5, 900000000}, 1999, {7, 899000000}},
        {{5, 0}, 65535, {70, 535000000}},
    };
    for (const auto& c : after) {
        const struct timespec end = HostTimeAfter(c.Start, c.Ms);
        EXPECT_EQ(end.tv_sec, c.End.tv_sec) << c.Start.tv_nsec << " + " << c.Ms;
        EXPECT_EQ(end.tv_nsec, c.End.tv_nsec) << c.Start.tv_nsec << " + " << c.Ms;
    }
    struct {
        struct timespec End, Now;
        bool Left;
        struct timespec Rest;  // when some is left
    } left[] = {
        {{6, 0}, {5, 820000000}, true, {0, 180000000}},
        {{6, 0}, {5, 0}, true, {1, 0}},
        {{6, 5}, {5, 10}, true, {0, 999999995}},
        {{7, 100}, {5, 200}, true, {1, 999999900}},
        {{6, 100}, {6, 100}, true, {0, 0}},  // at the end itself
        {{6, 100}, {6, 101}, false, {}},
        {{6, 0}, {7, 0}, false, {}},
        {{6, 900000000}, {7, 0}, false, {}},
    };
    for (const auto& c : left) {
        struct timespec rest = {-9, -9};
        EXPECT_EQ(HostTimeLeft(c.End, c.Now, rest), c.Left) << c.End.tv_sec << " " << c.Now.tv_sec;
        if (c.Left) {
            EXPECT_EQ(rest.tv_sec, c.Rest.tv_sec) << c.End.tv_nsec << " - " << c.Now.tv_nsec;
            EXPECT_EQ(rest.tv_nsec, c.Rest.tv_nsec) << c.End.tv_nsec << " - " << c.Now.tv_nsec;
        }
    }
}
