// The terminal interface that every terminal layer provides, and the command
// codes that its key table yields.
//
// The core reaches the screen and the keyboard only through these operations;
// each program links exactly one terminal layer that implements all of them.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Screen geometry, counted from 1: columns 1 to 80, rows 1 to 25. Rows 1 to
// LastTextRow form the text area that scrolls; StatusRow never scrolls.
constexpr uint16_t ScreenColumns = 80;
constexpr uint16_t LastTextRow = 24;
constexpr uint16_t StatusRow = 25;

// What ReadKey returns: a character's code, or 128 and above for a key that
// produces no character (the layer's own code for it).
typedef uint16_t KeyCode;

// The ASCII codes the core itself relies on, which ReadKey gives for these
// keys on every machine: Enter ends the line prompt and accepts the file
// offered next; Backspace or Delete rubs out the prompt's last character,
// and the Backspace character moves the cursor back a column.
constexpr KeyCode KeyBackspace = 8;
constexpr KeyCode KeyEnter = 13;
constexpr KeyCode KeyDelete = 127;

// A user command, as GetCommand returns it. Held in 8 bits. BadKey means a
// key without a command, and so does every value above the last command.
// The two searches are an extension of ours: they come after the system's
// own codes, which keep their values.
typedef uint8_t Command;
enum : Command {
    NextLine = 0,
    BackLine = 1,
    NextScreen = 2,
    BackScreen = 3,
    ScrollNext = 4,
    ScrollBack = 5,
    Help = 6,
    NewFile = 7,
    NextFile = 8,
    BeginFile = 9,
    EndFile = 10,
    DirectoryOfFiles = 11,
    Quit = 12,
    MoveLeft = 13,
    MoveRight = 14,
    BadKey = 15,
    SearchForward = 16,
    SearchBack = 17,
};

// The layer's own start-up, run once when the program is loaded, before the
// main sequence of core/Main.cpp runs (the IBM PC layer chooses its video
// memory and mode here).
void TerminalStartUp();

// Screen operations. Output is never buffered: each returns with its effect
// visible.
void InitScreen();   // row 25 addressable and outside the scrolling area
void ResetScreen();  // back to what the operating system's console expects
void ClearScreen();  // blanks rows 1 to 24 (the IBM PC: all 25); cursor (1, 1)
void GotoXY(uint16_t column, uint16_t row);
void ClearEOL();    // blanks from the cursor to the end of its row
void InsertLine();  // opens a blank row at the cursor's row; row 25 untouched
void SaveCursor();  // one slot, not a stack
void RestoreCursor();
void WriteChar(uint8_t ch);
// Shows a character beyond ASCII in one cell, as the machine's glyph for it,
// or its substitute glyph where the machine has none; the cursor moves on as
// after a printable WriteChar. Only the UTF-8 reading of a file calls it.
void WriteGlyph(uint32_t character);
void WriteLn();  // carriage return, line feed

// Writes the size characters of text at the cursor as WriteChar writes
// characters that show (codes 32 to 126, the only ones it is given), but in
// reverse video: the search marks what it found this way. The cursor ends
// after them. A mark lasts until its cell is blanked (a new page starts with
// ClearScreen) or scrolled off.
void WriteMarked(const char* text, size_t size);
// Shows a character beyond ASCII in one cell as WriteGlyph shows it, but in
// reverse video, as WriteMarked marks: the search's mark on a character of
// the UTF-8 reading.
void WriteMarkedGlyph(uint32_t character);

// Writes the characters of an array of size characters up to, not including,
// its first NUL, or all of them when it holds none.
void WriteString(const char* text, size_t size);

template <size_t N>
inline void WriteString(const char (&text)[N]) {
    WriteString(text, N);
}

// Keyboard operations.
void InitKeyboard();
void ResetKeyboard();
KeyCode ReadKey();  // waits for a key; nothing is echoed
// The character beyond ASCII that the key ReadKey gave last typed, as
// Unicode, or 0 when it typed none (an ASCII character, or a key without
// one). The search's prompt takes such characters in the UTF-8 reading.
uint32_t TypedCharacter();

// Support operations.
Command GetCommand();  // one ReadKey, letters folded to upper case, the key table
void ShowHelp();       // the layer's help screen, rows 1 to 20; cursor ends (1, 22)
