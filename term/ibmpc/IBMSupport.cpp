// IBMSupport: which IBM PC key gives which command, and the help screen that
// lists them.

#include "core/KeyTable.h"
#include "core/Terminal.h"
#include "term/ibmpc/IBMKeys.h"

namespace {

// The PC's own keys, one row each, beside the keys common to every machine
// (core/KeyTable.h); a key without a row in either has no command.
constexpr KeyBinding KeyTable[] = {
    {KeyHome, BeginFile},  {KeyUp, BackLine}, {KeyPageUp, BackScreen}, {KeyLeft, MoveLeft},
    {KeyRight, MoveRight}, {KeyEnd, EndFile}, {KeyDown, NextLine},     {KeyPageDown, NextScreen},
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
    return LookUpCommand(KeyTable, ReadKey());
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
