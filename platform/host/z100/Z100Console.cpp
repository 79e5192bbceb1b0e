#include "platform/host/z100/Z100Console.h"

#include <algorithm>

namespace {

constexpr uint8_t Bel = 0x07;
constexpr uint8_t Bs = 0x08;
constexpr uint8_t Ht = 0x09;
constexpr uint8_t Lf = 0x0A;
constexpr uint8_t Cr = 0x0D;
constexpr uint8_t Esc = 0x1B;

// Direct cursor addressing carries row and column as 31 plus the value.
constexpr int CursorOffset = 31;

// How many argument bytes follow the letter of an escape sequence.
uint8_t ArgumentCount(uint8_t letter) {
    switch (letter) {
    case 'Y': return 2;  // row, column
    case 'm': return 2;  // foreground, background
    case 'x': return 1;  // the mode to set
    case 'y': return 1;  // the mode to reset
    case 'r': return 1;  // the baud rate
    default: return 0;
    }
}

// Sequences that open a string of text, ended by BEL or by the next ESC
// (ESC \ being the usual end); the text is never shown.
bool OpensString(uint8_t letter) {
    return letter == ']' || letter == 'P' || letter == 'X' || letter == '^' || letter == '_';
}

// The control codes the console acts on; the others are shown like text.
bool ActsOn(uint8_t byte) {
    return byte == Bel || byte == Bs || byte == Ht || byte == Lf || byte == Cr;
}

Z100Action ControlAction(uint8_t byte) {
    Z100Action action;
    action.What = Z100Action::Kind::Control;
    action.Code = byte;
    return action;
}

}  // namespace

// ---- the parser ----------------------------------------------------------

void Z100Parser::Reset() {
    state_ = Z100ParseState::Ground;
    letter_ = wanted_ = received_ = 0;
}

Z100Action Z100Parser::Feed(uint8_t byte) {
    Z100Action action;
    switch (state_) {
    case Z100ParseState::Ground:
        if (byte == Esc) {
            state_ = Z100ParseState::Escape;
        } else if (ActsOn(byte)) {
            action = ControlAction(byte);
        } else {
            // Every other byte, other control codes included, takes a cell.
            action.What = Z100Action::Kind::Print;
            action.Code = byte;
        }
        break;

    case Z100ParseState::Escape:
        if (byte == Esc) {
            break;  // ESC ESC: the first is dropped, the second begins anew
        }
        if (byte == '[') {
            // ESC [ opens a control sequence with parameters (of another
            // terminal family, often found in text files): swallowed whole,
            // so its parameters never show.
            state_ = Z100ParseState::Control;
        } else if (OpensString(byte)) {
            state_ = Z100ParseState::String;
        } else if (ArgumentCount(byte) > 0) {
            state_ = Z100ParseState::Arguments;
            letter_ = byte;
            wanted_ = ArgumentCount(byte);
            received_ = 0;
        } else {
            state_ = Z100ParseState::Ground;
            action.What = Z100Action::Kind::Escape;
            action.Code = byte;
        }
        break;

    case Z100ParseState::Arguments:
        // Argument bytes are taken as they come, whatever they are.
        args_[received_++] = byte;
        if (received_ == wanted_) {
            state_ = Z100ParseState::Ground;
            action.What = Z100Action::Kind::Escape;
            action.Code = letter_;
            action.Args[0] = args_[0];
            action.Args[1] = wanted_ > 1 ? args_[1] : 0;
        }
        break;

    case Z100ParseState::Control:
        // Parameter and intermediate bytes (20h to 3Fh) continue the
        // sequence; the control codes the console acts on still act inside
        // it, the others are dropped; ESC begins a new sequence; any other
        // byte ends it.
        if (byte == Esc) {
            state_ = Z100ParseState::Escape;
        } else if (byte < 0x20) {
            if (ActsOn(byte)) {
                action = ControlAction(byte);
            }
        } else if (byte > 0x3F) {
            state_ = Z100ParseState::Ground;
        }
        break;

    case Z100ParseState::String:
        // BEL ends the string; ESC ends it and begins the next sequence (so
        // ESC \ ends it with nothing further done).
        if (byte == Bel) {
            state_ = Z100ParseState::Ground;
        } else if (byte == Esc) {
            state_ = Z100ParseState::Escape;
        }
        break;
    }
    return action;
}

// ---- the executor --------------------------------------------------------

void Z100Console::Reset() {
    parser_.Reset();
    for (int row = 1; row <= StatusLine; ++row) {
        BlankRow(row);
    }
    row_ = column_ = 1;
    pastEnd_ = false;
    savedRow_ = savedColumn_ = 1;
    statusLineOn_ = false;
    reverse_ = graphics_ = wrap_ = insertMode_ = false;
    cursorVisible_ = true;
    bells_ = 0;
}

void Z100Console::Write(uint8_t byte) {
    Execute(parser_.Feed(byte));
}

void Z100Console::Write(std::string_view bytes) {
    for (char byte : bytes) {
        Write(static_cast<uint8_t>(byte));
    }
}

std::string Z100Console::RowText(int row) const {
    std::string text;
    for (int column = 1; column <= Columns; ++column) {
        text += static_cast<char>(Cell(row, column).Char);
    }
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

void Z100Console::Execute(const Z100Action& action) {
    switch (action.What) {
    case Z100Action::Kind::None: break;
    case Z100Action::Kind::Print: Print(action.Code); break;
    case Z100Action::Kind::Control: Control(action.Code); break;
    case Z100Action::Kind::Escape: Escape(action.Code, action.Args); break;
    }
}

void Z100Console::Control(uint8_t code) {
    switch (code) {
    case Bel: Bell(); break;
    case Bs: Backspace(); break;
    case Ht: Tab(); break;
    case Lf: LineFeed(); break;
    case Cr: CarriageReturn(); break;
    default: break;
    }
}

void Z100Console::Escape(uint8_t letter, const uint8_t* args) {
    switch (letter) {
    case 'A': CursorUp(); break;
    case 'B': CursorDown(); break;
    case 'C': CursorRight(); break;
    case 'D': CursorLeft(); break;
    case 'H': CursorHome(); break;
    case 'I': ReverseIndex(); break;
    case 'Y': DirectCursorAddress(args[0], args[1]); break;
    case 'j': SaveCursor(); break;
    case 'k': RestoreCursor(); break;
    case 'E': ClearDisplay(); break;
    case 'J': EraseToEndOfScreen(); break;
    case 'b': EraseToBeginningOfScreen(); break;
    case 'K': EraseToEndOfLine(); break;
    case 'o': EraseToBeginningOfLine(); break;
    case 'l': EraseLine(); break;
    case 'L': InsertLine(); break;
    case 'M': DeleteLine(); break;
    case 'N': DeleteCharacter(); break;
    // ESC @ / ESC O: enter and exit insert character mode.
    case '@': insertMode_ = true; break;
    case 'O': insertMode_ = false; break;
    // ESC p / ESC q: enter and exit reverse video.
    case 'p': reverse_ = true; break;
    case 'q': reverse_ = false; break;
    // ESC F / ESC G: enter and exit graphics mode.
    case 'F': graphics_ = true; break;
    case 'G': graphics_ = false; break;
    // ESC v / ESC w: wrap at the end of a line, or discard there.
    case 'v': wrap_ = true; break;
    case 'w': wrap_ = false; break;
    case 'x': SetMode(args[0]); break;
    case 'y': ResetMode(args[0]); break;
    // ESC m fg bg: colours; this console shows one colour, so it is swallowed.
    // ESC r b: the baud rate, which does not apply here.
    // Everything else (ESC n cursor report, ESC Z identify, ESC # transmit
    // page, ESC z reset, keypad and keyboard modes, letters of no sequence)
    // is swallowed whole and answers nothing.
    default: break;
    }
}

// Column within 1 to 80; row within the text area, rows 1 to 24, or the 25th
// line while it is enabled. Any move ends a pending end of line.
void Z100Console::PlaceCursor(int row, int column) {
    column_ = std::clamp(column, 1, Columns);
    if (row == StatusLine && statusLineOn_) {
        row_ = StatusLine;
    } else {
        row_ = std::clamp(row, 1, LastTextRow);
    }
    pastEnd_ = false;
}

// A character at the cursor, which then moves one column right. In column
// 80 the character is written and the cursor stays; what comes after it goes
// beyond the end of the line: discarded, or with wrap on, to the next line.
void Z100Console::Print(uint8_t ch) {
    if (pastEnd_) {
        if (!wrap_) {
            return;
        }
        CarriageReturn();
        LineFeed();
    }
    Z100Cell* line = cells_[row_ - 1];
    if (insertMode_) {
        std::copy_backward(line + column_ - 1, line + Columns - 1, line + Columns);
    }
    line[column_ - 1] = Z100Cell{ch, reverse_, graphics_};
    if (column_ < Columns) {
        ++column_;
    } else {
        pastEnd_ = true;
    }
}

// BEL: counted; whoever shows the console sounds it.
void Z100Console::Bell() {
    ++bells_;
}

// BS: one column left, nothing erased; at column 1 it stays. After a
// character in column 80 the cursor is still on column 80, which is where a
// backspace takes it back to.
void Z100Console::Backspace() {
    if (pastEnd_) {
        PlaceCursor(row_, column_);
    } else {
        PlaceCursor(row_, column_ - 1);
    }
}

// HT: right to the next tab stop (columns 9, 17, ... 73, then column 80),
// blanking the cells it passes.
void Z100Console::Tab() {
    if (pastEnd_) {
        return;
    }
    const int stop = std::min(Columns, (column_ - 1) / TabWidth * TabWidth + TabWidth + 1);
    BlankCells(row_, column_, stop - 1);
    PlaceCursor(row_, stop);
}

// LF: down one row; on row 24 rows 1 to 24 scroll up instead; on the 25th
// line nothing happens. The column, and a pending end of line, stay.
void Z100Console::LineFeed() {
    if (!OnTextArea()) {
        return;
    }
    if (row_ == LastTextRow) {
        ScrollTextUp();
    } else {
        ++row_;
    }
}

// CR: column 1 of the same row.
void Z100Console::CarriageReturn() {
    PlaceCursor(row_, 1);
}

// ESC A: cursor up; it stops at row 1. On the 25th line it stays there.
void Z100Console::CursorUp() {
    if (OnTextArea()) {
        PlaceCursor(row_ - 1, column_);
    }
}

// ESC B: cursor down; it stops at row 24, never entering the 25th line.
void Z100Console::CursorDown() {
    if (row_ < LastTextRow) {
        PlaceCursor(row_ + 1, column_);
    }
}

// ESC C: cursor right; it stops at column 80.
void Z100Console::CursorRight() {
    PlaceCursor(row_, column_ + 1);
}

// ESC D: cursor left; it stops at column 1.
void Z100Console::CursorLeft() {
    PlaceCursor(row_, column_ - 1);
}

// ESC H: cursor home, row 1, column 1.
void Z100Console::CursorHome() {
    PlaceCursor(1, 1);
}

// ESC I: reverse index: cursor up one row; on row 1 rows 1 to 24 scroll down
// and row 1 is blank. Nothing on the 25th line.
void Z100Console::ReverseIndex() {
    if (!OnTextArea()) {
        return;
    }
    if (row_ == 1) {
        ScrollTextDown(1);
        pastEnd_ = false;
    } else {
        PlaceCursor(row_ - 1, column_);
    }
}

// ESC Y r c: direct cursor address, each value sent as 31 plus it. A value
// out of range is ignored and the other applied: rows 1 to 24, and 25 only
// while the 25th line is enabled (while it is not, row 25 does not exist, so
// the cursor keeps its row); columns 1 to 80.
void Z100Console::DirectCursorAddress(uint8_t rowByte, uint8_t columnByte) {
    const int row = rowByte - CursorOffset;
    const int column = columnByte - CursorOffset;
    const int lastRow = statusLineOn_ ? StatusLine : LastTextRow;
    PlaceCursor(row >= 1 && row <= lastRow ? row : row_,
                column >= 1 && column <= Columns ? column : column_);
}

// ESC j: save the cursor position (one slot).
void Z100Console::SaveCursor() {
    savedRow_ = row_;
    savedColumn_ = column_;
}

// ESC k: restore the saved position; a saved 25th-line position is kept to
// row 24 if the line has been disabled since.
void Z100Console::RestoreCursor() {
    PlaceCursor(savedRow_, savedColumn_);
}

// ESC E: clear the display: rows 1 to 24 blank, cursor home. The 25th line
// keeps its text, as it keeps it through scrolling: it is written and erased
// only on its own (ESC Y to row 25, then ESC K).
void Z100Console::ClearDisplay() {
    for (int row = 1; row <= LastTextRow; ++row) {
        BlankRow(row);
    }
    PlaceCursor(1, 1);
}

// ESC J: erase from the cursor to the end of the screen: the rest of the
// cursor's row and the rows below it down to row 24. On the 25th line only
// the rest of that line.
void Z100Console::EraseToEndOfScreen() {
    EraseToEndOfLine();
    if (OnTextArea()) {
        for (int row = row_ + 1; row <= LastTextRow; ++row) {
            BlankRow(row);
        }
    }
}

// ESC b: erase from the start of the screen to the cursor, the cursor's cell
// included. On the 25th line only the start of that line.
void Z100Console::EraseToBeginningOfScreen() {
    if (OnTextArea()) {
        for (int row = 1; row < row_; ++row) {
            BlankRow(row);
        }
    }
    EraseToBeginningOfLine();
}

// ESC K: erase to end of line, the cursor's cell included; the cursor stays.
void Z100Console::EraseToEndOfLine() {
    BlankCells(row_, column_, Columns);
}

// ESC o: erase from the start of the line to the cursor, its cell included.
void Z100Console::EraseToBeginningOfLine() {
    BlankCells(row_, 1, column_);
}

// ESC l: erase the whole line; the cursor stays.
void Z100Console::EraseLine() {
    BlankRow(row_);
}

// ESC L: insert line: the cursor's row and the rows below it move down one,
// row 24 is lost, the cursor's row is blank, the cursor goes to column 1.
// The 25th line is not touched, and on the 25th line nothing happens.
void Z100Console::InsertLine() {
    if (!OnTextArea()) {
        return;
    }
    ScrollTextDown(row_);
    PlaceCursor(row_, 1);
}

// ESC M: delete line: the rows below the cursor's row move up one, row 24 is
// blank, the cursor goes to column 1. Nothing on the 25th line.
void Z100Console::DeleteLine() {
    if (!OnTextArea()) {
        return;
    }
    for (int row = row_; row < LastTextRow; ++row) {
        std::copy(cells_[row], cells_[row] + Columns, cells_[row - 1]);
    }
    BlankRow(LastTextRow);
    PlaceCursor(row_, 1);
}

// ESC N: delete character: the rest of the line moves left one, column 80
// is blank; the cursor stays.
void Z100Console::DeleteCharacter() {
    Z100Cell* line = cells_[row_ - 1];
    std::copy(line + column_, line + Columns, line + column_ - 1);
    line[Columns - 1] = Z100Cell{};
}

// ESC x m: set mode m. Mode 1 enables the 25th line (blank when it appears);
// mode 5 turns the cursor off. Every other mode (the keyboard's "?" among
// them) is accepted and has no effect here.
void Z100Console::SetMode(uint8_t mode) {
    if (mode == '1' && !statusLineOn_) {
        statusLineOn_ = true;
        BlankRow(StatusLine);
    } else if (mode == '5') {
        cursorVisible_ = false;
    }
}

// ESC y m: reset mode m. Resetting mode 1 disables the 25th line: its text
// goes and a cursor on it returns to row 24. Mode 5 turns the cursor on.
void Z100Console::ResetMode(uint8_t mode) {
    if (mode == '1' && statusLineOn_) {
        statusLineOn_ = false;
        BlankRow(StatusLine);
        if (row_ == StatusLine) {
            PlaceCursor(LastTextRow, column_);
        }
    } else if (mode == '5') {
        cursorVisible_ = true;
    }
}

void Z100Console::BlankCells(int row, int fromColumn, int toColumn) {
    for (int column = fromColumn; column <= toColumn; ++column) {
        cells_[row - 1][column - 1] = Z100Cell{};
    }
}

// Rows 1 to 24 move up one; row 1 is lost and row 24 is blank.
void Z100Console::ScrollTextUp() {
    for (int row = 1; row < LastTextRow; ++row) {
        std::copy(cells_[row], cells_[row] + Columns, cells_[row - 1]);
    }
    BlankRow(LastTextRow);
}

// Rows fromRow to 23 move down one; row 24 is lost and fromRow is blank.
void Z100Console::ScrollTextDown(int fromRow) {
    for (int row = LastTextRow; row > fromRow; --row) {
        std::copy(cells_[row - 2], cells_[row - 2] + Columns, cells_[row - 1]);
    }
    BlankRow(fromRow);
}
