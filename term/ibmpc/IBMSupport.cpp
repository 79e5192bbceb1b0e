// IBMSupport: which IBM PC key gives which command, and the help screen that
// lists them.

#include "core/Vuer.h"

namespace {

struct KeyBinding {
    KeyCode Key;
    Command Meaning;
};

// Letters are looked up in upper case; special keys are 128 + scan code.
const KeyBinding KeyTable[] = {
    {3, NextScreen},          // Ctrl-C
    {4, ScrollNext},          // Ctrl-D
    {5, BackLine},            // Ctrl-E
    {13, NextLine},           // Enter
    {18, BackScreen},         // Ctrl-R
    {21, ScrollBack},         // Ctrl-U
    {24, NextLine},           // Ctrl-X
    {32, NextScreen},         // space bar
    {'?', Help},              // ?
    {'B', BackScreen},        // B
    {'D', DirectoryOfFiles},  // D
    {'E', EndFile},           // E
    {'F', NewFile},           // F
    {'H', Help},              // H
    {'N', NextFile},          // N
    {'Q', Quit},              // Q
    {128 + 71, BeginFile},    // Home
    {128 + 72, BackLine},     // Up arrow
    {128 + 73, BackScreen},   // PgUp
    {128 + 75, MoveLeft},     // Left arrow
    {128 + 77, MoveRight},    // Right arrow
    {128 + 79, EndFile},      // End
    {128 + 80, NextLine},     // Down arrow
    {128 + 81, NextScreen},   // PgDn
};

const char HelpTitle[] = "           IBM-PC Help Screen";
const char HelpHeading[] = "Function                       Key";
const char HelpDashes[] = "--------                       ---";

// One row per function, the keys from column 32.
const char HelpRows[15][58] = {
    "Next Line                      <CR>, <^X>, or <DownArrow>",
    "Next Screen                    <PgDown>, <SP> or <^C>",
    "Back One Line                  <^E> or <UpArrow>",
    "Back One Screen                <PgUp>, <^R> or B",
    "Continuous Scroll Next Line    <^D>",
    "Continuous Scroll Back A Line  <^U>",
    "Move Display Right             <RightArrow>",
    "Move Display Left              <LeftArrow>",
    "Beginning of File              <HOME>",
    "End of File                    <END> or E",
    "Next File                      N",
    "New File                       F",
    "Directory of Files             D",
    "Help (This Screen)             ? or H",
    "Quit                           Q",
};

}  // namespace

Command GetCommand() {
    KeyCode key = ReadKey();
    if (key >= 'a' && key <= 'z') key = static_cast<KeyCode>(key - 32);
    for (const KeyBinding& binding : KeyTable) {
        if (binding.Key == key) return binding.Meaning;
    }
    return BadKey;
}

void ShowHelp() {
    WriteString(HelpTitle);
    WriteLn();
    WriteLn();
    WriteString(HelpHeading);
    WriteLn();
    WriteString(HelpDashes);
    WriteLn();
    WriteLn();
    for (const char(&row)[58] : HelpRows) {
        WriteString(row);
        WriteLn();
    }
    WriteLn();
}
