// IBMKYBD and IBMSupport on the emulated PC: keys typed on its keyboard
// become key codes and commands; the help screen lands in video memory.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/Cp437.h"
#include "term/ibmpc/IBMKeys.h"
#include "tests/ibmpc/PcScreen.h"
#include "tests/support/GoldenText.h"

using namespace pcscreen;

namespace {

HostKey Named(HostKeyName name) {
    return HostKey{name, 0};
}
// The key that types the byte: ASCII as itself, a byte of 80h and up by the
// character code page 437 shows for it.
HostKey Char(uint8_t ch) {
    return HostKey{HostKeyName::Char, ch < 0x80 ? char32_t{ch} : Cp437Glyphs[ch]};
}

}  // namespace

TEST(IBMKYBD, ReadKeyGivesTheCharacterOr128PlusTheScanCode) {
    struct Case {
        const char* What;
        HostKey Key;
        KeyCode Code;
    } cases[] = {
        {"a", Char('a'), 97},
        {"Enter", Named(HostKeyName::Enter), 13},
        {"Backspace", Named(HostKeyName::Backspace), 8},
        {"Down", Named(HostKeyName::Down), KeyDown},
        {"F1", Named(HostKeyName::F1), 187},
        {"F12", Named(HostKeyName::F12), 128 + 0x86},
        {"Ctrl-2", Char(0), 131},
        {"Alt-keypad 199", Char(199), 199},
        {"Alt-keypad 255", Char(255), 255},
    };
    for (const Case& c : cases) {
        Start();
        ASSERT_TRUE(EmulatedPcQueueKey(c.Key)) << c.What;
        EXPECT_EQ(ReadKey(), c.Code) << c.What;
    }
}

// The character a key typed beyond ASCII: the code page's for a byte of 80h
// and up, none for ASCII or for a key without a character, though its code
// (128 plus the scan code) lies in the same range.
TEST(IBMKYBD, TypedCharacterIsTheCodePagesForAHighByte) {
    struct Case {
        const char* What;
        HostKey Key;
        uint32_t Character;
    } cases[] = {
        {"é", Char(0x82), U'é'},
        {"Ç, the first high byte", Char(0x80), U'Ç'},
        {"the no-break space, the last", Char(0xFF), U'\u00A0'},
        {"╔", Char(0xC9), U'╔'},
        {"a", Char('a'), 0},
        {"Down", Named(HostKeyName::Down), 0},
        {"F1", Named(HostKeyName::F1), 0},
    };
    for (const Case& c : cases) {
        Start();
        ASSERT_TRUE(EmulatedPcQueueKey(c.Key)) << c.What;
        ReadKey();
        EXPECT_EQ(TypedCharacter(), c.Character) << c.What;
    }
}

TEST(IBMSupport, GetCommandFoldsLettersAndLooksUpTheKeyTable) {
    struct Case {
        const char* What;
        HostKey Key;
        Command Expected;
    } cases[] = {
        // The whole key table.
        {"Ctrl-C", Char(3), NextScreen},
        {"Ctrl-D", Char(4), ScrollNext},
        {"Ctrl-E", Char(5), BackLine},
        {"Enter", Named(HostKeyName::Enter), NextLine},
        {"Ctrl-R", Char(18), BackScreen},
        {"Ctrl-U", Char(21), ScrollBack},
        {"Ctrl-X", Char(24), NextLine},
        {"space", Char(' '), NextScreen},
        {"?", Char('?'), Help},
        {"B", Char('B'), BackScreen},
        {"D", Char('D'), DirectoryOfFiles},
        {"E", Char('E'), EndFile},
        {"F", Char('F'), NewFile},
        {"H", Char('H'), Help},
        {"N", Char('N'), NextFile},
        {"Q", Char('Q'), Quit},
        // The searches, an extension of ours on keys the system left free.
        {"/", Char('/'), SearchForward},
        {"\\", Char('\\'), SearchBack},
        {"Home", Named(HostKeyName::Home), BeginFile},
        {"Up", Named(HostKeyName::Up), BackLine},
        {"PgUp", Named(HostKeyName::PageUp), BackScreen},
        {"Left", Named(HostKeyName::Left), MoveLeft},
        {"Right", Named(HostKeyName::Right), MoveRight},
        {"End", Named(HostKeyName::End), EndFile},
        {"Down", Named(HostKeyName::Down), NextLine},
        {"PgDn", Named(HostKeyName::PageDown), NextScreen},
        // Lower-case letters fold to the upper-case entries.
        {"b", Char('b'), BackScreen},
        {"d", Char('d'), DirectoryOfFiles},
        {"e", Char('e'), EndFile},
        {"f", Char('f'), NewFile},
        {"h", Char('h'), Help},
        {"n", Char('n'), NextFile},
        {"q", Char('q'), Quit},
        // Alt with 199 on the keypad cannot be told from Home.
        {"Alt-keypad 199", Char(199), BeginFile},
        // Keys without a row.
        {"F1", Named(HostKeyName::F1), BadKey},
        {"F10", Named(HostKeyName::F10), BadKey},
        {"keypad digit", Char('5'), BadKey},
        {"x", Char('x'), BadKey},
        {"Z", Char('Z'), BadKey},
        {"|", Char('|'), BadKey},
        {"Esc", Named(HostKeyName::Escape), BadKey},
        {"Tab", Named(HostKeyName::Tab), BadKey},
        {"Backspace", Named(HostKeyName::Backspace), BadKey},
        {"Ins", Named(HostKeyName::Insert), BadKey},
        {"Del", Named(HostKeyName::Delete), BadKey},
        {"Ctrl-A", Char(1), BadKey},
        {"Ctrl-Z", Char(26), BadKey},
        {"Alt-keypad 200 acts as the Up arrow", Char(200), BackLine},
        {"Alt-keypad 130", Char(130), BadKey},
    };
    for (const Case& c : cases) {
        Start();
        ASSERT_TRUE(EmulatedPcQueueKey(c.Key)) << c.What;
        EmulatedPcQueueKey(Char('Q'));
        EXPECT_EQ(GetCommand(), c.Expected) << c.What;
        EXPECT_EQ(GetCommand(), Quit) << c.What << ": exactly one key taken";
    }
}

TEST(IBMSupport, ShowHelpWritesRows1To20AndEndsOnRow22) {
    const std::vector<std::string> rows = GoldenRows("IBMHelpScreen.txt");
    ASSERT_EQ(rows.size(), 20u) << "tests/support/IBMHelpScreen.txt";
    Start();
    ClearScreen();
    ShowHelp();
    for (int r = 1; r <= 22; ++r)
        EXPECT_EQ(Row(r), r <= 20 ? rows[r - 1] : std::string()) << "row " << r;
    EXPECT_EQ(Cursor(), (Position{1, 22}));
}

TEST(IBMSupport, KeyReportedByTheInputStatusCheckIsReadAtOnce) {
    Start();
    EXPECT_EQ(DosInputStatus(), 0);
    EmulatedPcQueueKey(Named(HostKeyName::PageDown));
    EXPECT_EQ(DosInputStatus(), 0xFF);
    EXPECT_EQ(GetCommand(), NextScreen);
    EXPECT_EQ(DosInputStatus(), 0);
}
