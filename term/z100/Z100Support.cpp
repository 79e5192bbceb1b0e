// Z100Support: which Z-100 key gives which command, and the help screen that
// lists those keys.
#include "core/KeyTable.h"
#include "core/Terminal.h"
#include "term/z100/Z100Keys.h"

namespace {

// The Z-100's own keys, one row each, beside the keys common to every
// machine (core/KeyTable.h); a key without a row in either has no command.
constexpr KeyBinding KeyTable[] = {
    {KeyHelp, Help},     {KeyUp, BackLine},    {KeyDown, NextLine},      {KeyRight, MoveRight},
    {KeyLeft, MoveLeft}, {KeyHome, BeginFile}, {KeyShiftUp, ScrollBack}, {KeyShiftDown, ScrollNext},
};

// The help screen's rows: the left column is padded to 31 characters, so the
// keys start in column 32.
const char HelpTitle[] = "            Z100 Help Screen";
const char HelpHeading[] = "Function                       Key";
const char HelpDashes[] = "--------                       ---";
// The longest row is 57 characters; each array holds its NUL.
const char HelpRows[][58] = {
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
};

template <size_t N>
void WriteHelpRow(const char (&text)[N]) {
    WriteString(text);
    WriteLn();
}

}  // namespace

Command GetCommand() {
    return LookUpCommand(KeyTable, ReadKey());
}

// Rows 1 to 20 from the cursor (the help command has just cleared the
// screen), row 21 empty, the cursor left at column 1 of row 22.
void ShowHelp() {
    WriteHelpRow(HelpTitle);
    WriteLn();
    WriteHelpRow(HelpHeading);
    WriteHelpRow(HelpDashes);
    WriteLn();
    for (const auto& row : HelpRows) {
        WriteHelpRow(row);
    }
    WriteLn();
}
