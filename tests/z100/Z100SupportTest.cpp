// Which Z-100 key gives which command, and the help screen as the console
// shows it.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Z100LayerDouble.h"
#include "core/Terminal.h"
#include "term/z100/Z100Keys.h"
#include "tests/support/GoldenText.h"

namespace {

// Every key with a command, letters in both cases. Every other code from 0
// to 255 gives BadKey.
const std::map<int, Command> Bindings = {
    {KeyCtrlC, NextScreen},
    {KeyCtrlD, ScrollNext},
    {KeyCtrlE, BackLine},
    {KeyReturn, NextLine},
    {KeyCtrlR, BackScreen},
    {KeyCtrlU, ScrollBack},
    {KeyCtrlX, NextLine},
    {KeySpace, NextScreen},
    {'?', Help},
    {'B', BackScreen},
    {'b', BackScreen},
    {'D', DirectoryOfFiles},
    {'d', DirectoryOfFiles},
    {'E', EndFile},
    {'e', EndFile},
    {'F', NewFile},
    {'f', NewFile},
    {'H', Help},
    {'h', Help},
    {'N', NextFile},
    {'n', NextFile},
    {'Q', Quit},
    {'q', Quit},
    // The searches, an extension of ours on keys the system left free.
    {'/', SearchForward},
    {'\\', SearchBack},
    {KeyHelp, Help},
    {KeyUp, BackLine},
    {KeyDown, NextLine},
    {KeyRight, MoveRight},
    {KeyLeft, MoveLeft},
    {KeyHome, BeginFile},
    {KeyShiftUp, ScrollBack},
    {KeyShiftDown, ScrollNext},
};

// Each code alone: codes of 80h and more that lie 20h above a bound code
// (B5h above HELP, C5h above Up arrow, ...) show that they are not folded.
TEST(Z100Support, GetCommandMapsEveryCode) {
    for (int code = 0; code <= 0xFF; ++code) {
        z100test::Reset();
        z100test::QueueKeys({static_cast<uint8_t>(code)});
        const auto bound = Bindings.find(code);
        const Command expected = bound == Bindings.end() ? Command{BadKey} : bound->second;
        EXPECT_EQ(GetCommand(), expected) << "code " << std::hex << code;
    }
}

TEST(Z100Support, GetCommandReadsExactlyOneKey) {
    z100test::Reset();
    z100test::QueueKeys({'x', 'q'});
    EXPECT_EQ(GetCommand(), BadKey);
    EXPECT_EQ(z100test::KeysLeft(), 1u);
    EXPECT_EQ(GetCommand(), Quit);
}

TEST(Z100Support, ShowHelpFillsRowsOneToTwenty) {
    const std::vector<std::string> rows = GoldenRows("Z100HelpScreen.txt");
    ASSERT_EQ(rows.size(), 20u) << "tests/support/Z100HelpScreen.txt";
    z100test::Reset();
    const Z100Console& screen = z100test::Screen();
    ShowHelp();
    for (int row = 1; row <= 22; ++row) {
        EXPECT_EQ(screen.RowText(row), row <= 20 ? rows[row - 1] : std::string()) << "row " << row;
    }
    EXPECT_EQ(screen.CursorRow(), 22);
    EXPECT_EQ(screen.CursorColumn(), 1);
    // Written with WriteString and WriteLn only: no control sequence.
    for (uint8_t byte : z100test::Sent()) {
        EXPECT_NE(byte, 0x1B);
    }
}

}  // namespace
