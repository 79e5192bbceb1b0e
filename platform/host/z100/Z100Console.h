// The emulated Z-100 console: the byte stream the monitor ROM's character
// output receives, interpreted as the console does (the Heath/Zenith escape
// sequences, the 25th line, discard at the end of a line), into an 80x25 grid
// of cells.
//
// Two parts: Z100Parser turns bytes into actions (text, a control code, an
// escape sequence with its argument bytes) and keeps its state between
// bytes, so a sequence may arrive split across any number of writes;
// Z100Console executes the actions on the grid and the cursor. Nothing here
// ever produces input: sequences that would answer (cursor report, identify,
// transmit page) are swallowed.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>

// One character cell: the byte as received, and the modes it was written in.
struct Z100Cell {
    uint8_t Char = ' ';
    bool Reverse = false;
    bool Graphics = false;
};

// What one byte of the stream amounts to, once the parser has seen it.
struct Z100Action {
    enum class Kind : uint8_t {
        None,     // the byte is part of a sequence not yet complete, or swallowed
        Print,    // Code is shown at the cursor
        Control,  // Code is a control code the console acts on
        Escape,   // ESC Code, with Args[0..] as its argument bytes
    };
    Kind What = Kind::None;
    uint8_t Code = 0;
    uint8_t Args[2] = {0, 0};
};

enum class Z100ParseState : uint8_t {
    Ground,     // text and control codes
    Escape,     // after ESC, waiting for the sequence's letter
    Arguments,  // after ESC Y, m, x, y or r: collecting its argument bytes
    Control,    // after ESC [: parameter bytes up to a final byte, swallowed
    String,     // after ESC ], P, X, ^ or _: text up to BEL or ESC, swallowed
};

class Z100Parser {
public:
    void Reset();
    Z100Action Feed(uint8_t byte);
    Z100ParseState State() const { return state_; }

private:
    Z100ParseState state_ = Z100ParseState::Ground;
    uint8_t letter_ = 0;    // the sequence's letter, while in Arguments
    uint8_t wanted_ = 0;    // how many argument bytes it takes
    uint8_t received_ = 0;  // how many have come
    uint8_t args_[2] = {0, 0};
};

class Z100Console {
public:
    static constexpr int Columns = 80;
    static constexpr int LastTextRow = 24;  // rows 1 to 24 scroll
    static constexpr int StatusLine = 25;   // the 25th line, while enabled
    static constexpr int TabWidth = 8;

    Z100Console() { Reset(); }

    // As at power-up: a blank screen, the cursor at row 1, column 1, the
    // 25th line disabled, discard at the end of a line, no pending sequence.
    void Reset();

    void Write(uint8_t byte);
    void Write(std::string_view bytes);

    // Rows and columns are counted from 1.
    const Z100Cell& Cell(int row, int column) const { return cells_[row - 1][column - 1]; }
    // All cells, row after row (25 x 80).
    const Z100Cell* AllCells() const { return &cells_[0][0]; }
    std::string RowText(int row) const;  // the row's 80 bytes, trailing blanks dropped
    int CursorRow() const { return row_; }
    int CursorColumn() const { return column_; }
    bool CursorVisible() const { return cursorVisible_; }
    bool StatusLineEnabled() const { return statusLineOn_; }
    bool Reverse() const { return reverse_; }
    bool Graphics() const { return graphics_; }
    bool Wrap() const { return wrap_; }
    unsigned Bells() const { return bells_; }
    Z100ParseState ParseState() const { return parser_.State(); }

private:
    void Execute(const Z100Action& action);
    void Control(uint8_t code);
    void Escape(uint8_t letter, const uint8_t* args);

    // The one place the cursor moves.
    void PlaceCursor(int row, int column);

    void Print(uint8_t ch);
    void Bell();
    void Backspace();
    void Tab();
    void LineFeed();
    void CarriageReturn();

    void CursorUp();
    void CursorDown();
    void CursorRight();
    void CursorLeft();
    void CursorHome();
    void ReverseIndex();
    void DirectCursorAddress(uint8_t rowByte, uint8_t columnByte);
    void SaveCursor();
    void RestoreCursor();
    void ClearDisplay();
    void EraseToEndOfScreen();
    void EraseToBeginningOfScreen();
    void EraseToEndOfLine();
    void EraseToBeginningOfLine();
    void EraseLine();
    void InsertLine();
    void DeleteLine();
    void DeleteCharacter();
    void SetMode(uint8_t mode);
    void ResetMode(uint8_t mode);

    // Helpers of the executor.
    bool OnTextArea() const { return row_ <= LastTextRow; }
    void BlankCells(int row, int fromColumn, int toColumn);
    void BlankRow(int row) { BlankCells(row, 1, Columns); }
    void ScrollTextUp();
    void ScrollTextDown(int fromRow);

    Z100Parser parser_;
    Z100Cell cells_[StatusLine][Columns];
    int row_ = 1;
    int column_ = 1;
    // Set when a character has been written in column 80: the cursor stands
    // there, but the next character goes beyond the end of the line.
    bool pastEnd_ = false;
    int savedRow_ = 1;
    int savedColumn_ = 1;
    bool statusLineOn_ = false;
    bool reverse_ = false;
    bool graphics_ = false;
    bool wrap_ = false;
    bool insertMode_ = false;
    bool cursorVisible_ = true;
    unsigned bells_ = 0;
};
