// The emulated Z-100 as vuer-z100 finds it, never reset: in a program of its
// own, so that nothing has run on the machine before.
#include <gtest/gtest.h>

#include "HostTerminalDouble.h"
#include "platform/Dos.h"
#include "platform/host/z100/EmulatedZ100.h"

TEST(EmulatedZ100AtStart, NoKeyWaitsAndTheScreenIsBlank) {
    hostdouble::Reset();
    hostdouble::KeyWaiting = [] { return false; };
    EXPECT_EQ(DosInputStatus(), 0x00);
    EXPECT_EQ(hostdouble::KeysTaken, 0);
    HostFrame frame{};
    frame.Cells[0][0] = HostCell{U'#', true};
    Z100Paint(frame);
    for (int row = 0; row < 25; ++row) {
        for (int column = 0; column < 80; ++column) {
            ASSERT_EQ(frame.Cells[row][column].Glyph, U' ') << row << ", " << column;
            ASSERT_FALSE(frame.Cells[row][column].Reverse) << row << ", " << column;
        }
    }
    EXPECT_EQ(frame.CursorRow, 1);
    EXPECT_EQ(frame.CursorColumn, 1);
    EXPECT_TRUE(frame.CursorVisible);
}
