// The emulated PC's BIOS and DOS console services, its keyboard table and
// its paint, read back through the video memory and the BIOS.

#include <gtest/gtest.h>

#include "platform/Bios.h"
#include "platform/Dos.h"
#include "platform/host/pc/EmulatedPc.h"

namespace {

// Cells by BIOS position (from 0).
uint8_t CharAt(int row, int column) {
    return EmulatedPcVideo()[(row * 80 + column) * 2];
}
uint8_t AttrAt(int row, int column) {
    return EmulatedPcVideo()[(row * 80 + column) * 2 + 1];
}

// Every cell holds a mark of its row ('A' + row) and the row as attribute, so
// that moved rows can be told apart.
void MarkRows() {
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) {
            PokeVideo(0xB800, static_cast<uint16_t>((r * 80 + c) * 2),
                      static_cast<uint8_t>('A' + r));
            PokeVideo(0xB800, static_cast<uint16_t>((r * 80 + c) * 2 + 1),
                      static_cast<uint8_t>(0x10 + r));
        }
    }
}

HostKey Named(HostKeyName name) {
    return HostKey{name, 0};
}
HostKey Char(char32_t ch) {
    return HostKey{HostKeyName::Char, ch};
}
HostKey Alt(HostKey key) {
    key.Alt = true;
    return key;
}

}  // namespace

TEST(EmulatedPc, StartsAsDosLeavesIt) {
    EmulatedPcStartUp();
    uint8_t row = 9, column = 9;
    BiosReadCursor(0, row, column);
    EXPECT_EQ(BiosVideoMode(), 3);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 0);
    for (int r = 0; r < 25; ++r) {
        for (int c = 0; c < 80; ++c) {
            ASSERT_EQ(CharAt(r, c), ' ');
            ASSERT_EQ(AttrAt(r, c), 0x07);
        }
    }
}

TEST(EmulatedPc, SetModeBlanksTheScreenAndHomesTheCursor) {
    EmulatedPcReset(1, 12, 30);
    MarkRows();
    BiosSetVideoMode(2);
    uint8_t row = 9, column = 9;
    BiosReadCursor(0, row, column);
    EXPECT_EQ(BiosVideoMode(), 2);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(CharAt(12, 30), ' ');
    EXPECT_EQ(AttrAt(24, 79), 0x07);
}

// A reset leaves nothing of what came before: no key, no half-read key, no
// bell, no cursor on any page, and the next paint a whole one even into the
// frame painted last (which may now be another frame in the same place).
TEST(EmulatedPc, ResetStartsAfresh) {
    EmulatedPcReset(3, 0, 0);
    HostFrame frame;
    EmulatedPcPaint(frame);
    for (int page = 0; page < 8; ++page)
        BiosSetCursor(static_cast<uint8_t>(page), 9, 9);
    PokeVideo(0xB800, 0, 'x');
    DosDirectConsoleOutput(7);
    EmulatedPcQueueKey(Named(HostKeyName::Up));
    EmulatedPcQueueKey(Char('q'));
    EXPECT_EQ(DosDirectConsoleInput(), 0) << "half of the Up key read";
    frame.Cells[3][4] = HostCell{U'#', true};

    EmulatedPcReset(7, 2, 3);
    EXPECT_EQ(BiosVideoMode(), 7);
    EXPECT_EQ(EmulatedPcBells(), 0);
    EXPECT_EQ(CharAt(0, 0), ' ');
    EXPECT_EQ(DosInputStatus(), 0) << "no key, nor the rest of one, waits";
    EmulatedPcQueueKey(Char('z'));
    EXPECT_EQ(DosDirectConsoleInput(), 'z');
    for (int page = 0; page < 8; ++page) {
        uint8_t row = 0, column = 0;
        BiosReadCursor(static_cast<uint8_t>(page), row, column);
        EXPECT_EQ(row, page == 0 ? 2 : 0) << "page " << page;
        EXPECT_EQ(column, page == 0 ? 3 : 0) << "page " << page;
    }
    EmulatedPcPaint(frame);
    EXPECT_EQ(frame.Cells[3][4].Glyph, U' ');
    EXPECT_FALSE(frame.Cells[3][4].Reverse);
}

TEST(EmulatedPc, VideoMemoryAnswersAtTheAdapterSegmentOnly) {
    struct Case {
        uint8_t Mode;
        uint16_t Segment;
        uint16_t Offset;
        bool Stored;
    } cases[] = {
        {3, 0xB800, 0, true},  {3, 0xB000, 0, false},   {7, 0xB000, 0, true},
        {7, 0xB800, 0, false}, {2, 0xB800, 3999, true}, {3, 0xB800, 4000, false},
    };
    for (const Case& c : cases) {
        EmulatedPcReset(c.Mode, 0, 0);
        PokeVideo(c.Segment, c.Offset, 'x');
        int found = 0;
        for (int i = 0; i < PcVideoBytes; ++i)
            found += EmulatedPcVideo()[i] == 'x';
        EXPECT_EQ(BiosVideoMode(), c.Mode) << "nothing past video memory is reached";
        EXPECT_EQ(found, c.Stored ? 1 : 0) << "mode " << int(c.Mode) << " segment " << std::hex
                                           << c.Segment << " offset " << std::dec << c.Offset;
        if (c.Stored) {
            EXPECT_EQ(EmulatedPcVideo()[c.Offset], 'x');
        }
    }
}

// Rows of the screen after a scroll, as their marks: '.' for a blank row.
std::string RowMarks(int column) {
    std::string marks;
    for (int r = 0; r < 25; ++r)
        marks += CharAt(r, column) == ' ' ? '.' : static_cast<char>(CharAt(r, column));
    return marks;
}

TEST(EmulatedPc, ScrollServicesClampTheWindowAndFillWithTheAttribute) {
    struct Case {
        const char* What;
        bool Up;
        uint8_t Lines, Top, Left, Bottom, Right;
        int Column;         // the column whose rows are compared
        const char* Marks;  // rows 0 to 24 afterwards
    } cases[] = {
        {"up 1, rows 0-23", true, 1, 0, 0, 23, 79, 40, "BCDEFGHIJKLMNOPQRSTUVWX.Y"},
        {"up 2, rows 5-9", true, 2, 5, 0, 9, 79, 0, "ABCDEHIJ..KLMNOPQRSTUVWXY"},
        {"down 1, rows 0-23", false, 1, 0, 0, 23, 79, 79, ".ABCDEFGHIJKLMNOPQRSTUVWY"},
        {"down 1, rows 10-23", false, 1, 10, 0, 23, 79, 5, "ABCDEFGHIJ.KLMNOPQRSTUVWY"},
        {"up 0 blanks the window", true, 0, 0, 0, 24, 79, 79, "........................."},
        {"down 0 blanks the window", false, 0, 3, 0, 4, 79, 0, "ABC..FGHIJKLMNOPQRSTUVWXY"},
        {"as many lines as rows blank it", true, 5, 0, 0, 4, 79, 0, ".....FGHIJKLMNOPQRSTUVWXY"},
        {"more lines than rows blank it", false, 200, 20, 0, 24, 79, 0,
         "ABCDEFGHIJKLMNOPQRST....."},
        {"bottom and right clamped", true, 1, 20, 0, 200, 255, 79, "ABCDEFGHIJKLMNOPQRSTVWXY."},
        {"outside the window: unchanged", true, 1, 0, 10, 24, 20, 9, "ABCDEFGHIJKLMNOPQRSTUVWXY"},
        {"inside the column range: moved", true, 1, 0, 10, 24, 20, 20, "BCDEFGHIJKLMNOPQRSTUVWXY."},
        {"top below bottom: nothing", true, 1, 10, 0, 5, 79, 0, "ABCDEFGHIJKLMNOPQRSTUVWXY"},
        {"top below the screen: nothing", false, 1, 30, 0, 40, 79, 0, "ABCDEFGHIJKLMNOPQRSTUVWXY"},
        {"left beyond right: nothing", true, 1, 0, 30, 24, 20, 25, "ABCDEFGHIJKLMNOPQRSTUVWXY"},
        {"bottom 25 is clamped", true, 1, 20, 0, 25, 79, 0, "ABCDEFGHIJKLMNOPQRSTVWXY."},
        {"right 80 is clamped", true, 1, 0, 0, 24, 80, 79, "BCDEFGHIJKLMNOPQRSTUVWXY."},
        {"down, right clamped", false, 1, 20, 0, 24, 255, 0, "ABCDEFGHIJKLMNOPQRST.UVWX"},
        {"one line fewer than rows", true, 4, 20, 0, 24, 79, 0, "ABCDEFGHIJKLMNOPQRSTY...."},
        {"one line more than rows", true, 6, 20, 0, 24, 79, 0, "ABCDEFGHIJKLMNOPQRST....."},
        {"one line more than rows, down", false, 6, 20, 0, 24, 79, 0, "ABCDEFGHIJKLMNOPQRST....."},
    };
    for (const Case& c : cases) {
        EmulatedPcReset(3, 0, 0);
        MarkRows();
        if (c.Up) {
            BiosScrollUp(c.Lines, 0x4E, c.Top, c.Left, c.Bottom, c.Right);
        } else {
            BiosScrollDown(c.Lines, 0x4E, c.Top, c.Left, c.Bottom, c.Right);
        }
        EXPECT_EQ(RowMarks(c.Column), c.Marks) << c.What;
        // Nothing outside the window, as clamped to the screen, changes: no
        // cell, nor the mode and cursor kept beside video memory.
        const int bottom = c.Bottom < 25 ? c.Bottom : 24, right = c.Right < 80 ? c.Right : 79;
        for (int r = 0; r < 25; ++r) {
            for (int col = 0; col < 80; ++col) {
                if (r >= c.Top && r <= bottom && col >= c.Left && col <= right)
                    continue;
                ASSERT_EQ(CharAt(r, col), 'A' + r) << c.What << " row " << r << " column " << col;
                ASSERT_EQ(AttrAt(r, col), 0x10 + r) << c.What << " row " << r << " column " << col;
            }
        }
        uint8_t row = 9, column = 9;
        BiosReadCursor(0, row, column);
        EXPECT_EQ(BiosVideoMode(), 3) << c.What;
        EXPECT_EQ(row, 0) << c.What;
        EXPECT_EQ(column, 0) << c.What;
        // Blank cells carry the fill attribute; moved cells keep their own.
        for (int r = 0; r < 25; ++r) {
            if (CharAt(r, c.Column) == ' ') {
                EXPECT_EQ(AttrAt(r, c.Column), 0x4E) << c.What << " row " << r;
            } else {
                EXPECT_EQ(AttrAt(r, c.Column), 0x10 + (CharAt(r, c.Column) - 'A'))
                    << c.What << " row " << r;
            }
        }
    }
}

TEST(EmulatedPc, CursorIsKeptPerPage) {
    EmulatedPcStartUp();
    BiosSetCursor(0, 23, 79);
    BiosSetCursor(1, 5, 6);
    uint8_t row = 0, column = 0;
    BiosReadCursor(0, row, column);
    EXPECT_EQ(row, 23);
    EXPECT_EQ(column, 79);
    BiosReadCursor(1, row, column);
    EXPECT_EQ(row, 5);
    EXPECT_EQ(column, 6);
}

TEST(PcKeyboard, HostKeysGiveThePcKeyboardsCharacterAndScanCode) {
    struct Case {
        const char* What;
        HostKey Key;
        uint16_t Word;  // scan code high, character low
    } cases[] = {
        {"Enter", Named(HostKeyName::Enter), 0x1C0D},
        {"Tab", Named(HostKeyName::Tab), 0x0F09},
        {"Esc", Named(HostKeyName::Escape), 0x011B},
        {"Backspace", Named(HostKeyName::Backspace), 0x0E08},
        {"Up", Named(HostKeyName::Up), 0x4800},
        {"Down", Named(HostKeyName::Down), 0x5000},
        {"Left", Named(HostKeyName::Left), 0x4B00},
        {"Right", Named(HostKeyName::Right), 0x4D00},
        {"Shift-Up", Named(HostKeyName::ShiftUp), 0x4800},
        {"Shift-Down", Named(HostKeyName::ShiftDown), 0x5000},
        {"Home", Named(HostKeyName::Home), 0x4700},
        {"End", Named(HostKeyName::End), 0x4F00},
        {"PgUp", Named(HostKeyName::PageUp), 0x4900},
        {"PgDn", Named(HostKeyName::PageDown), 0x5100},
        {"Ins", Named(HostKeyName::Insert), 0x5200},
        {"Del", Named(HostKeyName::Delete), 0x5300},
        {"F1", Named(HostKeyName::F1), 0x3B00},
        {"F5", Named(HostKeyName::F5), 0x3F00},
        {"F10", Named(HostKeyName::F10), 0x4400},
        {"F11", Named(HostKeyName::F11), 0x8500},
        {"F12", Named(HostKeyName::F12), 0x8600},
        {"a", Char('a'), 0x1E61},
        {"A", Char('A'), 0x1E41},
        {"q", Char('q'), 0x1071},
        {"z", Char('z'), 0x2C7A},
        {"space", Char(' '), 0x3920},
        {"1", Char('1'), 0x0231},
        {"0", Char('0'), 0x0B30},
        {"!", Char('!'), 0x0221},
        {"?", Char('?'), 0x353F},
        {"/", Char('/'), 0x352F},
        {"~", Char('~'), 0x297E},
        {"\\", Char('\\'), 0x2B5C},
        {"Ctrl-A", Char(1), 0x1E01},
        {"Ctrl-C", Char(3), 0x2E03},
        {"Ctrl-D", Char(4), 0x2004},
        {"Ctrl-E", Char(5), 0x1205},
        {"Ctrl-R", Char(18), 0x1312},
        {"Ctrl-U", Char(21), 0x1615},
        {"Ctrl-X", Char(24), 0x2D18},
        {"Ctrl-Z", Char(26), 0x2C1A},
        {"Ctrl-\\", Char(28), 0x2B1C},
        {"Ctrl-2 (NUL)", Char(0), 0x0300},
        // Characters beyond ASCII: their code page 437 byte, as Alt and the
        // keypad type it; one the code page lacks is no key.
        {"U+255F, Alt-keypad 199", Char(U'\u255F'), 0x00C7},
        {"e-acute, Alt-keypad 130", Char(U'\u00E9'), 0x0082},
        {"the euro sign", Char(U'\u20AC'), PcNoSuchKey},
        {"U+0080, a C1 control", Char(0x80), PcNoSuchKey},
        {"bytes the host could not decode", Named(HostKeyName::None), PcNoSuchKey},
        // Keys held with Alt, as the BIOS gives them. Letters: no character,
        // the letter's own scan code, in either case.
        {"Alt-Q", Alt(Char('q')), 0x1000},
        {"Alt-Shift-Q", Alt(Char('Q')), 0x1000},
        {"Alt-A", Alt(Char('a')), 0x1E00},
        {"Alt-M", Alt(Char('m')), 0x3200},
        {"Alt-Z", Alt(Char('Z')), 0x2C00},
        // The top row has scan codes of Alt's own, shifted or not.
        {"Alt-1", Alt(Char('1')), 0x7800},
        {"Alt-!", Alt(Char('!')), 0x7800},
        {"Alt-0", Alt(Char('0')), 0x8100},
        {"Alt--", Alt(Char('-')), 0x8200},
        {"Alt-=", Alt(Char('=')), 0x8300},
        // The other punctuation keys, as the enhanced keyboard gives them.
        {"Alt-[", Alt(Char('[')), 0x1A00},
        {"Alt-;", Alt(Char(';')), 0x2700},
        {"Alt-?", Alt(Char('?')), 0x3500},
        {"Alt-\\", Alt(Char('\\')), 0x2B00},
        // The space bar gives its blank with Alt as without.
        {"Alt-Space", Alt(Char(' ')), 0x3920},
        // Ctrl and Alt with a key: Alt wins.
        {"Ctrl-Alt-X", Alt(Char(24)), 0x2D00},
        {"Ctrl-Alt-C", Alt(Char(3)), 0x2E00},
        {"Ctrl-Alt-2", Alt(Char(0)), 0x7900},
        // The named keys.
        {"Alt-Enter", Alt(Named(HostKeyName::Enter)), 0x1C00},
        {"Alt-Tab", Alt(Named(HostKeyName::Tab)), 0xA500},
        {"Alt-Esc", Alt(Named(HostKeyName::Escape)), 0x0100},
        {"Alt-Backspace", Alt(Named(HostKeyName::Backspace)), 0x0E00},
        {"Alt-Up", Alt(Named(HostKeyName::Up)), 0x9800},
        {"Alt-Shift-Down", Alt(Named(HostKeyName::ShiftDown)), 0xA000},
        {"Alt-Left", Alt(Named(HostKeyName::Left)), 0x9B00},
        {"Alt-Right", Alt(Named(HostKeyName::Right)), 0x9D00},
        {"Alt-Home", Alt(Named(HostKeyName::Home)), 0x9700},
        {"Alt-End", Alt(Named(HostKeyName::End)), 0x9F00},
        {"Alt-PgUp", Alt(Named(HostKeyName::PageUp)), 0x9900},
        {"Alt-PgDn", Alt(Named(HostKeyName::PageDown)), 0xA100},
        {"Alt-Ins", Alt(Named(HostKeyName::Insert)), 0xA200},
        {"Alt-Del", Alt(Named(HostKeyName::Delete)), 0xA300},
        {"Alt-F1", Alt(Named(HostKeyName::F1)), 0x6800},
        {"Alt-F10", Alt(Named(HostKeyName::F10)), 0x7100},
        {"Alt-F11", Alt(Named(HostKeyName::F11)), 0x8B00},
        {"Alt-F12", Alt(Named(HostKeyName::F12)), 0x8C00},
        // A character no key of the PC types has no Alt form either.
        {"Alt-e-acute", Alt(Char(U'\u00E9')), PcNoSuchKey},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PcKeyWord(c.Key), c.Word) << c.What;
    }
}

// The US layout, key by key: each row of the main block has consecutive
// scan codes; a key types one character alone and another with Shift.
TEST(PcKeyboard, EveryAsciiCharacterComesFromItsKeyOnTheUsLayout) {
    struct KeyRun {
        uint8_t FirstScanCode;
        const char* Plain;
        const char* Shifted;
    } runs[] = {
        {0x02, "1234567890-=", "!@#$%^&*()_+"},  {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
        {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"}, {0x2B, "\\", "|"},
        {0x2C, "zxcvbnm,./", "ZXCVBNM<>?"},      {0x39, " ", " "},
    };
    // Scan code of the key that types each ASCII character; 0 for none yet.
    uint8_t keyOf[128] = {};
    for (const KeyRun& run : runs) {
        for (const char* keys : {run.Plain, run.Shifted}) {
            for (int i = 0; keys[i] != '\0'; ++i)
                keyOf[static_cast<uint8_t>(keys[i])] = static_cast<uint8_t>(run.FirstScanCode + i);
        }
    }
    // The control characters are Ctrl with a key: Ctrl-A to Ctrl-Z, Ctrl-2
    // (NUL), Ctrl-[ Ctrl-\ Ctrl-], Ctrl-6, Ctrl-- and Ctrl-Backspace (DEL).
    for (int letter = 1; letter <= 26; ++letter)
        keyOf[letter] = keyOf['a' + letter - 1];
    const char ctrlKeys[][2] = {{0x00, '2'}, {0x1B, '['}, {0x1C, '\\'},
                                {0x1D, ']'}, {0x1E, '6'}, {0x1F, '-'}};
    for (const auto& ctrl : ctrlKeys)
        keyOf[static_cast<uint8_t>(ctrl[0])] = keyOf[static_cast<uint8_t>(ctrl[1])];
    keyOf[0x7F] = 0x0E;

    for (int ch = 0; ch < 128; ++ch) {
        ASSERT_NE(keyOf[ch], 0) << "character " << ch << " has a key";
        const uint16_t scan = keyOf[ch];
        EXPECT_EQ(PcKeyWord(Char(static_cast<char32_t>(ch))), scan << 8 | ch) << "character " << ch;
        // With Alt: no character and the key's scan code; the top row has
        // codes of Alt's own (78h up), and the space bar keeps its blank.
        const uint16_t alt = scan == 0x39                   ? 0x3920
                             : scan >= 0x02 && scan <= 0x0D ? (scan - 0x02 + 0x78) << 8
                                                            : scan << 8;
        EXPECT_EQ(PcKeyWord(Alt(Char(static_cast<char32_t>(ch)))), alt)
            << "Alt with character " << ch;
    }
}

// F1 to F10 have consecutive scan codes, and with Alt codes of their own.
TEST(PcKeyboard, FunctionKeysRunOnInOrder) {
    const HostKeyName keys[] = {HostKeyName::F1, HostKeyName::F2, HostKeyName::F3, HostKeyName::F4,
                                HostKeyName::F5, HostKeyName::F6, HostKeyName::F7, HostKeyName::F8,
                                HostKeyName::F9, HostKeyName::F10};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(PcKeyWord(Named(keys[i])), (0x3B + i) << 8) << "F" << i + 1;
        EXPECT_EQ(PcKeyWord(Alt(Named(keys[i]))), (0x68 + i) << 8) << "Alt-F" << i + 1;
    }
}

TEST(PcKeyboard, KeyboardBufferFeedsBiosAndDosAlike) {
    EmulatedPcStartUp();
    EmulatedPcQueueKey(Char('a'));
    EmulatedPcQueueKey(Char('b'));
    BiosReadKey();
    BiosReadKey();
    EmulatedPcStartUp();
    EXPECT_EQ(BiosReadKey(), 0) << "without a host an empty buffer gives 0";
    EXPECT_EQ(DosInputStatus(), 0);
    EXPECT_TRUE(EmulatedPcQueueKey(Char('x')));
    EXPECT_TRUE(EmulatedPcQueueKey(Named(HostKeyName::Down)));
    EXPECT_TRUE(EmulatedPcQueueKey(Named(HostKeyName::None)));
    EXPECT_EQ(DosInputStatus(), 0xFF);
    EXPECT_EQ(DosInputStatus(), 0xFF) << "the status check takes nothing";
    EXPECT_EQ(BiosReadKey(), 0x2D78);
    // Direct console input: a key without a character comes as 0, then its scan code.
    EXPECT_EQ(DosDirectConsoleInput(), 0);
    EXPECT_EQ(DosInputStatus(), 0xFF) << "the scan code still waits";
    EXPECT_EQ(DosDirectConsoleInput(), 0x50);
    EXPECT_EQ(BiosReadKey(), PcNoSuchKey)
        << "bytes the host could not decode are a key, of no command";
    EXPECT_EQ(DosInputStatus(), 0);
    EmulatedPcQueueBiosKey(0x3B00);
    EXPECT_EQ(BiosReadKey(), 0x3B00);
    // A key with a character comes to direct console input in one call.
    EmulatedPcQueueKey(Char('y'));
    EXPECT_EQ(DosDirectConsoleInput(), 'y');
    EXPECT_EQ(DosInputStatus(), 0) << "nothing of the key is left";
}

TEST(PcKeyboard, AFullBufferRefusesAKeyInsteadOfDroppingIt) {
    EmulatedPcStartUp();
    // Letters a to z over and over, until the buffer refuses one.
    int queued = 0;
    while (queued < 1000 && EmulatedPcQueueKey(Char(U'a' + queued % 26)))
        ++queued;
    ASSERT_LT(queued, 1000) << "a buffer that takes every key drops some";
    ASSERT_GT(queued, 15) << "at least as many as the BIOS holds";
    const char32_t refused = U'a' + queued % 26;
    EXPECT_FALSE(EmulatedPcQueueBiosKey(0x3B00)) << "a BIOS word is refused alike";
    // One taken makes room for the refused key, which then comes last.
    EXPECT_EQ(BiosReadKey() & 0xFF, 'a');
    EXPECT_TRUE(EmulatedPcQueueKey(Char(refused)));
    EXPECT_FALSE(EmulatedPcQueueKey(Char('z')));
    for (int i = 1; i < queued; ++i)
        ASSERT_EQ(BiosReadKey() & 0xFF, static_cast<uint16_t>('a' + i % 26)) << "key " << i;
    EXPECT_EQ(BiosReadKey() & 0xFF, static_cast<uint16_t>(refused));
    EXPECT_EQ(DosInputStatus(), 0) << "nothing else was queued";
}

TEST(DosConsole, BellRingsWithoutTouchingTheScreen) {
    EmulatedPcReset(3, 4, 7);
    DosDirectConsoleOutput(7);
    DosDirectConsoleOutput(7);
    EXPECT_EQ(EmulatedPcBells(), 2);
    uint8_t row = 0, column = 0;
    BiosReadCursor(0, row, column);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(column, 7);
    for (int i = 0; i < PcVideoBytes; i += 2)
        ASSERT_EQ(EmulatedPcVideo()[i], ' ');
    EmulatedPcReset(3, 0, 0);
    EXPECT_EQ(EmulatedPcBells(), 0);
}

TEST(DosConsole, OtherBytesAreWrittenTeletypeStyle) {
    EmulatedPcReset(3, 24, 78);
    PokeVideo(0xB800, 0, 'T');
    for (uint8_t ch : {'a', 'b', 'c', '\r', '\n', 'd', '\b', 'e'})
        DosDirectConsoleOutput(ch);
    // 'a' at column 78, 'b' at 79 wraps and scrolls the whole screen.
    EXPECT_EQ(CharAt(22, 78), 'a');
    EXPECT_EQ(CharAt(22, 79), 'b');
    EXPECT_EQ(CharAt(23, 0), 'c');
    EXPECT_EQ(CharAt(24, 0), 'e');
    EXPECT_NE(CharAt(0, 0), 'T') << "the top row scrolled away";
}

TEST(DosConsole, TeletypeMovesTheCursorWithinTheScreen) {
    struct Case {
        const char* What;
        uint8_t Row, Column;  // the cursor before
        const char* Bytes;    // written, the last one 'x'
        int XRow, XColumn;    // where the 'x' is
        int Row2, Column2;    // the cursor after
    } cases[] = {
        {"line feed moves down a row", 5, 10, "\nx", 6, 10, 6, 11},
        {"carriage return goes to column 0", 5, 10, "\rx", 5, 0, 5, 1},
        {"backspace in column 0 stays there", 3, 0, "\bx", 3, 0, 3, 1},
        {"a cursor below the screen writes on its last row", 25, 5, "x", 24, 5, 24, 6},
        {"a cursor right of the screen writes in its last column", 7, 80, "x", 7, 79, 8, 0},
    };
    for (const Case& c : cases) {
        EmulatedPcReset(3, c.Row, c.Column);
        for (const char* b = c.Bytes; *b != '\0'; ++b)
            DosDirectConsoleOutput(static_cast<uint8_t>(*b));
        EXPECT_EQ(CharAt(c.XRow, c.XColumn), 'x') << c.What;
        uint8_t row = 0, column = 0;
        BiosReadCursor(0, row, column);
        EXPECT_EQ(row, c.Row2) << c.What;
        EXPECT_EQ(column, c.Column2) << c.What;
        EXPECT_EQ(BiosVideoMode(), 3) << c.What;
    }
}

TEST(EmulatedPc, PaintShowsCp437GlyphsReverseAndTheCursor) {
    EmulatedPcReset(3, 23, 79);
    // Then the looks by attribute: reverse when the background is lighter
    // than the foreground, hidden when they are the same without intensity.
    const uint8_t cells[][2] = {{0x01, 0x07}, {0x0C, 0x07}, {0x1B, 0x07}, {0xC4, 0x07},
                                {'A', 0x70},  {'B', 0x00},  {0x00, 0x07}, {0x7F, 0x1F},
                                {'C', 0x10},  {'D', 0x21},  {'E', 0x7F},  {'F', 0x08},
                                {0x00, 0x70}, {0x00, 0x00}, {0xFF, 0x70}, {0xFF, 0x07}};
    constexpr int Count = sizeof cells / sizeof cells[0];
    for (uint16_t i = 0; i < Count; ++i) {
        PokeVideo(0xB800, static_cast<uint16_t>(i * 2), cells[i][0]);
        PokeVideo(0xB800, static_cast<uint16_t>(i * 2 + 1), cells[i][1]);
    }
    HostFrame frame;
    EmulatedPcPaint(frame);
    const char32_t glyphs[Count] = {U'☺', U'♀', U'←', U'─', U'A', U' ', U' ',      U'⌂',
                                    U'C', U'D', U'E', U'F', U' ', U' ', U'\u00A0', U'\u00A0'};
    const bool reverse[Count] = {false, false, false, false, true, false, false, false,
                                 true,  true,  false, false, true, false, true,  false};
    for (int i = 0; i < Count; ++i) {
        EXPECT_EQ(frame.Cells[0][i].Glyph, glyphs[i]) << "cell " << i;
        EXPECT_EQ(frame.Cells[0][i].Reverse, reverse[i]) << "cell " << i;
    }
    EXPECT_EQ(frame.CursorRow, 24);
    EXPECT_EQ(frame.CursorColumn, 80);
    EXPECT_TRUE(frame.CursorVisible);
}

// The cells are painted again whenever video memory changed since the last
// paint, into the same frame or another; the cursor every time.
TEST(EmulatedPc, PaintFollowsVideoMemory) {
    EmulatedPcReset(3, 0, 0);
    HostFrame frame;
    EmulatedPcPaint(frame);
    PokeVideo(0xB800, 0, 'x');
    BiosSetCursor(0, 4, 5);
    EmulatedPcPaint(frame);
    EXPECT_EQ(frame.Cells[0][0].Glyph, U'x');
    EXPECT_EQ(frame.CursorRow, 5);
    EXPECT_EQ(frame.CursorColumn, 6);
    HostFrame other;
    EmulatedPcPaint(other);
    EXPECT_EQ(other.Cells[0][0].Glyph, U'x');
    EmulatedPcPaint(frame);
    // Video memory all zero bytes (NULs, black on black) is a change too.
    for (uint16_t i = 0; i < PcVideoBytes; ++i)
        PokeVideo(0xB800, i, 0);
    EmulatedPcPaint(frame);
    EXPECT_EQ(frame.Cells[0][0].Glyph, U' ');
    // A cursor off the screen is not shown.
    const struct {
        uint8_t Row, Column;
        bool Visible;
    } cursors[] = {{24, 79, true}, {25, 0, false}, {0, 80, false}, {25, 80, false}};
    for (const auto& cursor : cursors) {
        BiosSetCursor(0, cursor.Row, cursor.Column);
        EmulatedPcPaint(frame);
        EXPECT_EQ(frame.CursorVisible, cursor.Visible)
            << "row " << int(cursor.Row) << " column " << int(cursor.Column);
    }
}
