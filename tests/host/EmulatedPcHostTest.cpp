// The emulated PC shown on a stand-in host terminal: what it hands the host
// (its paint, its bells, the check before its screen is first cleared) and
// the keys it takes from there when none is queued.

#include <string.h>

#include <deque>

#include <gtest/gtest.h>

#include "HostTerminalDouble.h"
#include "platform/Bios.h"
#include "platform/Dos.h"
#include "platform/host/pc/EmulatedPc.h"

namespace {

using hostdouble::Char;
using hostdouble::Named;

// Host keys for the machine to take, in order.
std::deque<HostKey> HostKeys;

void StartOnTheHost() {
    hostdouble::Reset();
    HostKeys.clear();
    hostdouble::KeyWaiting = [] { return !HostKeys.empty(); };
    hostdouble::NextKey = [] {
        if (HostKeys.empty()) {
            ADD_FAILURE() << "the machine took more keys than the host had";
            return Char('q');
        }
        HostKey key = HostKeys.front();
        HostKeys.pop_front();
        return key;
    };
    EmulatedPcStartUp();
    EmulatedPcAttachHost("vuer-ibm");
}

}  // namespace

TEST(PcOnTheHost, TheHostShowsTheMachinesPaint) {
    StartOnTheHost();
    EXPECT_EQ(hostdouble::AttachedPaint, &EmulatedPcPaint);
    ASSERT_NE(hostdouble::AttachedName, nullptr);
    EXPECT_STREQ(hostdouble::AttachedName, "vuer-ibm");
}

TEST(PcOnTheHost, TheBellSoundsOnTheHost) {
    StartOnTheHost();
    DosDirectConsoleOutput(7);
    DosDirectConsoleOutput('x');
    DosDirectConsoleOutput(7);
    EXPECT_EQ(hostdouble::Bells, 2);
    EXPECT_EQ(EmulatedPcBells(), 2);
}

// Every service that blanks the screen, or a window of it, has the terminal
// checked first (the lines written before viewing begins go to the normal
// screen then); a scroll that moves lines does not.
TEST(PcOnTheHost, BlankingChecksTheTerminalFirst) {
    struct Case {
        const char* What;
        void (*Service)();
        int Checks;
    } cases[] = {
        {"set mode", [] { BiosSetVideoMode(3); }, 1},
        {"scroll up 0 lines", [] { BiosScrollUp(0, 0x07, 0, 0, 23, 79); }, 1},
        {"scroll down 0 lines", [] { BiosScrollDown(0, 0x07, 5, 0, 6, 79); }, 1},
        {"scroll as many lines as rows", [] { BiosScrollUp(5, 0x07, 0, 0, 4, 79); }, 1},
        {"scroll more lines than rows", [] { BiosScrollDown(9, 0x07, 0, 0, 4, 79); }, 1},
        {"scroll 1 line", [] { BiosScrollUp(1, 0x07, 0, 0, 23, 79); }, 0},
        {"scroll one line fewer than rows", [] { BiosScrollDown(4, 0x07, 0, 0, 4, 79); }, 0},
        {"teletype at the bottom",
         [] {
             BiosSetCursor(0, 24, 0);
             DosDirectConsoleOutput('\n');
         },
         0},
    };
    for (const Case& c : cases) {
        StartOnTheHost();
        c.Service();
        EXPECT_EQ(hostdouble::Checks, c.Checks) << c.What;
    }
}

TEST(PcOnTheHost, KeysComeFromTheHostWhenNoneIsQueued) {
    StartOnTheHost();
    HostKeys = {Char('a'), Named(HostKeyName::Up), Named(HostKeyName::Down), Char('b')};
    EXPECT_EQ(BiosReadKey(), 0x1E61);
    EXPECT_EQ(hostdouble::KeysTaken, 1);

    // The status check takes the host's key into the buffer, and only one.
    EXPECT_EQ(DosInputStatus(), 0xFF);
    EXPECT_EQ(DosInputStatus(), 0xFF);
    EXPECT_EQ(hostdouble::KeysTaken, 2);
    EXPECT_EQ(BiosReadKey(), 0x4800) << "the key the check took";
    EXPECT_EQ(hostdouble::KeysTaken, 2);

    // Direct console input: the Down arrow as 0, then its scan code.
    EXPECT_EQ(DosDirectConsoleInput(), 0);
    EXPECT_EQ(DosDirectConsoleInput(), 0x50);
    EXPECT_EQ(DosDirectConsoleInput(), 'b');
    EXPECT_EQ(hostdouble::KeysTaken, 4);
    EXPECT_EQ(DosInputStatus(), 0) << "the host has nothing waiting";

    // A queued key comes before the host is asked.
    EmulatedPcQueueKey(Char('x'));
    HostKeys = {Char('y')};
    EXPECT_EQ(BiosReadKey(), 0x2D78);
    EXPECT_EQ(hostdouble::KeysTaken, 4);
    EXPECT_EQ(BiosReadKey(), 0x1579);
}
