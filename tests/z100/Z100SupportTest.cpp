// Which Z-100 key gives which command, and the help screen as the console
// shows it.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "Z100LayerDouble.h"
#include "core/Terminal.h"
#include "term/z100/Z100Keys.h"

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
    const std::string rows[] = {
        "            Z100 Help Screen",
        "",
        "Function                       Key",
        "--------                       ---",
        "",
        "Next Line                      <CR>, <^X>, or <DownArrow>",
        "Next Screen                    <SP> or <^C>",
        "Back One Line                  <^E> or <UpArrow>",
        "Back One Screen                <^R> or B",
        "Continuous Scroll Next Line    Shift<DownArrow> or <^D>",
        "Continuous Scroll Back A Line  Shift<UpArrow> or <^U>",
        "Move Display Right             <RightArrow>",
        "Move Display Left              <LeftArrow>",
        "Beginning of File              <HOME>",
        "End of File                    E",
        "Next File                      N",
        "New File                       F",
        "Directory of Files             D",
        "Help (This Screen)             <HELP>, ?, or H",
        "Quit                           Q",
        "",
        "",
    };
    z100test::Reset();
    const Z100Console& screen = z100test::Screen();
    ShowHelp();
    for (int row = 1; row <= 22; ++row) {
        EXPECT_EQ(screen.RowText(row), rows[row - 1]) << "row " << row;
    }
    EXPECT_EQ(screen.CursorRow(), 22);
    EXPECT_EQ(screen.CursorColumn(), 1);
    // Written with WriteString and WriteLn only: no control sequence.
    for (uint8_t byte : z100test::Sent()) {
        EXPECT_NE(byte, 0x1B);
    }
}

}  // namespace
