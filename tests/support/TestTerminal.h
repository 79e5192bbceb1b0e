// A terminal for testing the core: the eighteen terminal operations over an
// 80x25 grid of characters, with the contract the core relies on (row 25
// never scrolls, a character past the last column never moves the cursor to
// another row, one saved position), a bell counter, and keys from a script.
//
// It also stands in for the machine services the core calls besides the
// terminal: the DOS input-status check, the pause of continuous scroll and the
// clock.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace TestTerminal {

// Starts over: a blank screen, the cursor at (1, 1), no keys, no counts.
void Reset();

// Queues a key for ReadKey. pollsBefore: how many times the input-status check
// answers "no key" before this key is seen waiting (for continuous scroll).
void PushKey(uint16_t code, int pollsBefore = 0);
void PushKeys(const std::string& text);
// Queues the keys that type a UTF-8 text as the PC types it: ASCII as is, a
// character beyond it as its code page 437 byte (TypedCharacter gives the
// character), and one the code page lacks as no key at all.
void PushTyped(const std::string& text);

// Called each time the core waits for a key, before the key is taken: a test
// looks at the screen as the user sees it while the program waits.
void OnKeyWait(std::function<void()> hook);

// The row as shown, columns 1 to 80 (trailing blanks kept).
std::string Row(int row);
// The row without trailing blanks.
std::string Text(int row);
char Cell(int column, int row);
// The row's cells in reverse video (WriteMarked) as '#', the others as '.',
// columns 1 to 80. A cell is normal again once written or blanked.
std::string Marks(int row);
// The row as UTF-8, trailing blanks dropped: each cell's byte, or for a cell
// written by WriteGlyph its character (which Row and Cell show as 7Fh).
std::string Shown(int row);

// Everything written on row 25 since it was last blanked with ClearEOL,
// including what fell beyond column 80.
std::string StatusRowWritten();
// The texts row 25 held before each time it was blanked, oldest first, and
// what it holds now.
std::vector<std::string> StatusHistory();

int CursorColumn();
int CursorRow();
int Bells();

// Keys the script did not have when the core asked for one. When the script
// is empty ReadKey answers carriage return and GetCommand answers Quit, so a
// test never hangs.
int KeysMissing();
size_t KeysLeft();

// Line feeds written with the cursor on row 25 (never while viewing).
int LineFeedsOnStatusRow();

// The calls of InitScreen, ResetScreen, InitKeyboard and ResetKeyboard, and
// the pauses asked for, in order.
const std::vector<std::string>& Calls();
const std::vector<uint16_t>& Pauses();

// The clock: each reading moves it on by ms (0 after Reset, so that it stands
// still and no scan ever runs long).
void SetClockStep(uint32_t ms);
// Called each time the core reads the clock, before the reading: every
// command reads it as it starts a watch over long scans, so a test can
// change a file at a known point inside a command.
void OnClockRead(std::function<void()> hook);

// How many times the core asked whether a key is waiting.
int InputStatusPolls();

}  // namespace TestTerminal
