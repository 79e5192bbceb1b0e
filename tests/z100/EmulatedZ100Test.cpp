// The emulated Z-100 over a stand-in host terminal: the ROM output, the DOS
// console functions, the key mapping and the paint.
#include <deque>
#include <string>

#include <gtest/gtest.h>

#include "HostTerminalDouble.h"
#include "platform/Dos.h"
#include "platform/Z100Rom.h"
#include "platform/host/z100/EmulatedZ100.h"
#include "term/z100/Z100Keys.h"

namespace {

using hostdouble::Char;
using hostdouble::Named;

HostKey Alt(HostKey key) {
    key.Alt = true;
    return key;
}

// Host keys for the machine to take, in order.
std::deque<HostKey> HostKeys;

void ResetMachine() {
    EmulatedZ100Reset();
    hostdouble::Reset();
    HostKeys.clear();
    hostdouble::KeyWaiting = [] { return !HostKeys.empty(); };
    hostdouble::NextKey = [] {
        HostKey key = HostKeys.front();
        HostKeys.pop_front();
        return key;
    };
}

// ESC E, kept apart from the E that would be read as a hex digit.
const std::string ClearDisplay = std::string("\x1b") + 'E';

void Output(const std::string& bytes) {
    for (char byte : bytes) {
        MonitorOutputChar(static_cast<uint8_t>(byte));
    }
}

TEST(EmulatedZ100, KeyMapping) {
    struct Case {
        HostKey Key;
        uint8_t Code;
    };
    const Case cases[] = {
        {Named(HostKeyName::Up), KeyUp},
        {Named(HostKeyName::Down), KeyDown},
        {Named(HostKeyName::Right), KeyRight},
        {Named(HostKeyName::Left), KeyLeft},
        {Named(HostKeyName::Home), KeyHome},
        {Named(HostKeyName::ShiftUp), KeyShiftUp},
        {Named(HostKeyName::ShiftDown), KeyShiftDown},
        {Named(HostKeyName::F1), KeyHelp},
        {Named(HostKeyName::Enter), 0x0D},
        {Named(HostKeyName::Backspace), 0x08},
        {Named(HostKeyName::Delete), 0x7F},
        {Named(HostKeyName::Escape), 0x1B},
        {Named(HostKeyName::Tab), 0x09},
        {Char('a'), 'a'},
        {Char('Q'), 'Q'},
        {Char(' '), ' '},
        {Char('?'), '?'},
        {Char('~'), '~'},
        {Char(0x03), 0x03},  // Ctrl-C
        {Char(0x1A), 0x1A},  // Ctrl-Z
        // No Z-100 counterpart: a code no key table binds.
        {Named(HostKeyName::End), Z100NoSuchKey},
        {Named(HostKeyName::PageUp), Z100NoSuchKey},
        {Named(HostKeyName::PageDown), Z100NoSuchKey},
        {Named(HostKeyName::Insert), Z100NoSuchKey},
        {Named(HostKeyName::F2), Z100NoSuchKey},
        {Named(HostKeyName::F12), Z100NoSuchKey},
        {Char(0x80), Z100NoSuchKey},                // the first code of the special keys
        {Char(0xC3), Z100NoSuchKey},                // a host byte that is no Z-100 key
        {Char(0xE5), Z100NoSuchKey},                // not to be taken for Shift and Up arrow
        {Named(HostKeyName::None), Z100NoSuchKey},  // bytes the host could not decode
        // The Z-100 keyboard has no Alt key: with Alt, no key is its own.
        {Alt(Char('q')), Z100NoSuchKey},
        {Alt(Char(' ')), Z100NoSuchKey},
        {Alt(Char(0x03)), Z100NoSuchKey},
        {Alt(Named(HostKeyName::Enter)), Z100NoSuchKey},
        {Alt(Named(HostKeyName::Escape)), Z100NoSuchKey},
        {Alt(Named(HostKeyName::Up)), Z100NoSuchKey},
        {Alt(Named(HostKeyName::F1)), Z100NoSuchKey},
    };
    for (const Case& c : cases) {
        uint8_t code = 0;
        EXPECT_TRUE(Z100KeyCode(c.Key, code));
        EXPECT_EQ(code, c.Code) << "host key " << static_cast<int>(c.Key.Name) << "/"
                                << static_cast<int>(c.Key.Char);
    }
}

TEST(EmulatedZ100, DirectConsoleInputWaitsOnTheHost) {
    ResetMachine();
    HostKeys = {Named(HostKeyName::None), Named(HostKeyName::Up), Char('q')};
    EXPECT_EQ(DosDirectConsoleInput(), Z100NoSuchKey) << "undecodable bytes: a key of no command";
    EXPECT_EQ(DosDirectConsoleInput(), KeyUp);
    EXPECT_EQ(DosDirectConsoleInput(), 'q');
    EXPECT_EQ(hostdouble::KeysTaken, 3);
}

TEST(EmulatedZ100, InputStatusAndInputShareOneQueue) {
    ResetMachine();
    EXPECT_EQ(DosInputStatus(), 0x00);

    HostKeys = {Named(HostKeyName::ShiftDown)};
    EXPECT_EQ(DosInputStatus(), 0xFF);
    EXPECT_EQ(DosInputStatus(), 0xFF) << "the check does not take the key";
    EXPECT_EQ(DosDirectConsoleInput(), KeyShiftDown);
    EXPECT_EQ(hostdouble::KeysTaken, 1);
    EXPECT_EQ(DosInputStatus(), 0x00);

    // Keys queued by a test come first, without the host.
    EmulatedZ100QueueKey('x');
    EXPECT_EQ(DosInputStatus(), 0xFF);
    EXPECT_EQ(DosDirectConsoleInput(), 'x');
    EXPECT_EQ(hostdouble::KeysTaken, 1);

    // Undecodable bytes are a key waiting, one no table binds.
    HostKeys = {Named(HostKeyName::None)};
    EXPECT_EQ(DosInputStatus(), 0xFF);
    EXPECT_EQ(DosDirectConsoleInput(), Z100NoSuchKey);
}

// The queue is a ring: keys come out in the order they went in, round and
// round; one that finds it full (64 keys) is dropped; a reset empties it.
TEST(EmulatedZ100, TheKeyQueueKeepsItsOrder) {
    ResetMachine();
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 65; ++i)
            EmulatedZ100QueueKey(static_cast<uint8_t>(i));
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(DosDirectConsoleInput(), i) << "round " << round << " key " << i;
        EXPECT_EQ(DosInputStatus(), 0x00) << "the 65th key was dropped";
        // Part of the ring again, so that the next round starts elsewhere in it.
        for (int i = 0; i < 5; ++i)
            EmulatedZ100QueueKey('a');
        for (int i = 0; i < 5; ++i)
            ASSERT_EQ(DosDirectConsoleInput(), 'a');
    }
    EmulatedZ100QueueKey('z');
    EmulatedZ100Reset();
    EXPECT_EQ(DosInputStatus(), 0x00);
    EXPECT_EQ(hostdouble::KeysTaken, 0);
}

TEST(EmulatedZ100, OutputReachesTheConsoleAndTheBellTheHost) {
    ResetMachine();
    Output("\x1bx1\x1bY8 status\x1bY  ab");
    DosDirectConsoleOutput('c');
    DosDirectConsoleOutput(0x07);
    const Z100Console& screen = EmulatedZ100Screen();
    EXPECT_EQ(screen.RowText(1), "abc");
    EXPECT_EQ(screen.RowText(25), "status");
    EXPECT_TRUE(screen.StatusLineEnabled());
    EXPECT_EQ(screen.CursorColumn(), 4);
    EXPECT_EQ(screen.Bells(), 1u);
    EXPECT_EQ(hostdouble::Bells, 1);
    Output("\x1b]title\x07");
    EXPECT_EQ(hostdouble::Bells, 1) << "BEL ending a string is no bell";
}

// ESC E has the host terminal checked before viewing begins; nothing else
// the console is sent does, an E of another sequence or of text included.
TEST(EmulatedZ100, ClearingTheScreenChecksTheTerminal) {
    ResetMachine();
    Output("E\x1bY E\x1bH" + ClearDisplay);
    EXPECT_EQ(hostdouble::Checks, 1);
    EXPECT_EQ(EmulatedZ100Screen().RowText(1), "");
}

TEST(EmulatedZ100, PaintShowsGlyphsReverseAndTheCursor) {
    ResetMachine();
    Output(
        "A\x1bpB\x1bq\x1b"
        "Fa\x1bG\x01");
    HostFrame frame{};
    Z100Paint(frame);
    EXPECT_EQ(frame.Cells[0][0].Glyph, U'A');
    EXPECT_FALSE(frame.Cells[0][0].Reverse);
    EXPECT_EQ(frame.Cells[0][1].Glyph, U'B');
    EXPECT_TRUE(frame.Cells[0][1].Reverse);
    EXPECT_EQ(frame.Cells[0][2].Glyph, U'\u2502') << "graphics a: a vertical line";
    EXPECT_EQ(frame.Cells[0][3].Glyph, U'\u2401') << "control code 01h as its picture";
    EXPECT_EQ(frame.Cells[0][4].Glyph, U' ');
    EXPECT_EQ(frame.Cells[24][0].Glyph, U' ') << "row 25 does not exist yet";
    EXPECT_EQ(frame.CursorRow, 1);
    EXPECT_EQ(frame.CursorColumn, 5);
    EXPECT_TRUE(frame.CursorVisible);

    Output("\x1bY oZ\x1bx1\x1bY8 S\x1bx5");
    Z100Paint(frame);
    EXPECT_EQ(frame.Cells[0][79].Glyph, U'Z') << "column 80";
    EXPECT_EQ(frame.Cells[24][0].Glyph, U'S');
    EXPECT_EQ(frame.CursorRow, 25);
    EXPECT_EQ(frame.CursorColumn, 2);
    EXPECT_FALSE(frame.CursorVisible);
}

// The cells are painted again whenever the console's changed since the last
// paint, into the same frame or another, and after a reset.
TEST(EmulatedZ100, PaintFollowsTheConsole) {
    ResetMachine();
    Output(std::string("B\0", 2));
    HostFrame frame{};
    Z100Paint(frame);
    EXPECT_EQ(frame.Cells[0][1].Glyph, U'\u2400') << "NUL as its picture";
    HostFrame other{};
    Z100Paint(other);
    EXPECT_EQ(other.Cells[0][0].Glyph, U'B') << "another frame";
    Z100Paint(frame);
    Output("\x1bHA");  // one byte lower than before
    Z100Paint(frame);
    EXPECT_EQ(frame.Cells[0][0].Glyph, U'A');
    Output(ClearDisplay);  // back to blank, as the console began
    Z100Paint(frame);
    EXPECT_EQ(frame.Cells[0][0].Glyph, U' ');
    // A frame in the place of the last one after a reset is a new frame.
    frame.Cells[2][3] = HostCell{U'#', true};
    EmulatedZ100Reset();
    Z100Paint(frame);
    EXPECT_EQ(frame.Cells[2][3].Glyph, U' ');
    EXPECT_FALSE(frame.Cells[2][3].Reverse);
}

// No byte the console stores is ever shown as a raw control byte, in either
// character set.
TEST(EmulatedZ100, GlyphsAreNeverControlBytes) {
    // The ends of the graphics: ^ a small square, ~ a paragraph sign.
    EXPECT_EQ(Z100Glyph(Z100Cell{'^', false, true}), U'\u25AA');
    EXPECT_EQ(Z100Glyph(Z100Cell{'~', false, true}), U'\u00B6');
    for (int ch = 0; ch <= 0xFF; ++ch) {
        for (bool graphics : {false, true}) {
            const char32_t glyph = Z100Glyph(Z100Cell{static_cast<uint8_t>(ch), false, graphics});
            EXPECT_GE(glyph, U' ') << ch;
            EXPECT_FALSE(glyph >= 0x7F && glyph < 0xA0) << ch;
            if (ch >= 0x20 && ch < 0x7F && !(graphics && ch >= 0x5E)) {
                EXPECT_EQ(glyph, static_cast<char32_t>(ch)) << "ASCII as itself: " << ch;
            }
        }
    }
}

}  // namespace
