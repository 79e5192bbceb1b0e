// Z100Support: which Z-100 key gives which command, and the help screen that
// lists those keys.
#include "core/Vuer.h"

namespace {

struct KeyBinding {
    KeyCode Code;
    Command Cmd;
};

// One row per key; a key without a row has no command. Letters appear in
// upper case only: GetCommand folds lower case first.
constexpr KeyBinding KeyTable[] = {
    {0x03, NextScreen},        // Ctrl-C
    {0x04, ScrollNext},        // Ctrl-D
    {0x05, BackLine},          // Ctrl-E
    {0x0D, NextLine},          // RETURN
    {0x12, BackScreen},        // Ctrl-R
    {0x15, ScrollBack},        // Ctrl-U
    {0x18, NextLine},          // Ctrl-X
    {0x20, NextScreen},        // space bar
    {0x3F, Help},              // ?
    {0x42, BackScreen},        // B
    {0x44, DirectoryOfFiles},  // D
    {0x45, EndFile},           // E
    {0x46, NewFile},           // F
    {0x48, Help},              // H
    {0x4E, NextFile},          // N
    {0x51, Quit},              // Q
    {0x95, Help},              // HELP
    {0xA5, BackLine},          // Up arrow
    {0xA6, NextLine},          // Down arrow
    {0xA7, MoveRight},         // Right arrow
    {0xA8, MoveLeft},          // Left arrow
    {0xA9, BeginFile},         // HOME
    {0xE5, ScrollBack},        // Shift and Up arrow
    {0xE6, ScrollNext},        // Shift and Down arrow
};

// Lower-case letters a to z become upper case; every other code, the special
// keys of 80h and up included, stays as it is.
KeyCode FoldLetter(KeyCode code) {
    if (code >= 'a' && code <= 'z') {
        return static_cast<KeyCode>(code - 0x20);
    }
    return code;
}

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
    const KeyCode code = FoldLetter(ReadKey());
    for (const KeyBinding& binding : KeyTable) {
        if (binding.Code == code) {
            return binding.Cmd;
        }
    }
    return BadKey;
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
