// The emulated Z-100 console: byte strings in, grid and cursor out.
#include <string>

#include <gtest/gtest.h>

#include "platform/host/z100/Z100Console.h"

namespace {

using namespace std::string_literals;

// ESC Y to (row, column), as the console receives it.
std::string At(int row, int column) {
    // Each coordinate travels as its value plus 31, so 1 becomes a space (20h) and row 25 becomes
    // '8' (38h). Nothing is range-checked here, which lets tests ask for row 0, row 26 or column
    // 81 on purpose.
    return "\x1bY"s + static_cast<char>(row + 31) + static_cast<char>(column + 31);
}

// A console with the 25th line on, rows 1 to 24 holding "Row 1" to "Row 24"
// and the 25th line holding "Status"; the cursor on row 24 after its text.
Z100Console FilledScreen() {
    Z100Console console;
    // The 25th line has to be on before anything is addressed to it: while it is off, a move to
    // row 25 keeps the old row, and "Status" would land on row 24.
    console.Write("\x1bx1");
    for (int row = 1; row <= 24; ++row) {
        console.Write(At(row, 1) + "Row " + std::to_string(row));
    }
    console.Write(At(25, 1) + "Status" + At(24, 7));
    return console;
}

void ExpectCursor(const Z100Console& console, int row, int column, const std::string& what = "") {
    EXPECT_EQ(console.CursorRow(), row) << what;
    EXPECT_EQ(console.CursorColumn(), column) << what;
}

TEST(Z100Console, StartsBlankWithTheCursorHome) {
    Z100Console console;
    for (int row = 1; row <= 25; ++row) {
        // RowText leaves trailing blanks off, so a blank row reads as an empty string, and so does
        // row 25 while it is disabled.
        EXPECT_EQ(console.RowText(row), "");
    }
    ExpectCursor(console, 1, 1);
    EXPECT_FALSE(console.StatusLineEnabled());
    EXPECT_FALSE(console.Wrap());
    EXPECT_TRUE(console.CursorVisible());
}

// A reset leaves nothing of what came before: no text, no modes, no half
// sequence, no saved position, no pending end of line, no bells.
TEST(Z100Console, ResetStartsAfresh) {
    Z100Console console = FilledScreen();
    console.Write(At(5, 9) + "\x1bj");             // a saved position
    console.Write("\x1bp\x1bv\x1b@\x1bx5");        // reverse, wrap, insert, the cursor off
    // The literal is split after \x1b because F is a hex digit: "\x1bF" would be read as a single
    // escape with the value 1BFh. Sequences whose letter is in A to F or a to f need the same
    // split.
    console.Write(std::string("\x1b") + "F\x07");  // graphics, a bell
    console.Write(At(3, 80) + "a\x1b");            // a pending end of line, half a sequence
    console.Reset();
    EXPECT_EQ(console.ParseState(), Z100ParseState::Ground);
    EXPECT_FALSE(console.StatusLineEnabled());
    EXPECT_TRUE(console.CursorVisible());
    EXPECT_EQ(console.Bells(), 0u);
    for (int row = 1; row <= 25; ++row)
        EXPECT_EQ(console.RowText(row), "") << "row " << row;
    ExpectCursor(console, 1, 1);
    // Had the ESC sent before the reset survived, this x would be taken as the letter of a
    // sequence and not shown.
    console.Write("x");
    EXPECT_EQ(console.RowText(1), "x");
    console.Write("\x1bk");
    ExpectCursor(console, 1, 1, "the saved position is home");
    // E overwrites the x in column 1, 79 of the y's fill columns 2 to 80 and the last one has no
    // cell. With wrap still on it would appear on row 2.
    console.Write("E" + std::string(80, 'y'));
    EXPECT_EQ(console.RowText(1), "E" + std::string(79, 'y')) << "no insert, no wrap";
    EXPECT_EQ(console.RowText(2), "");
    EXPECT_FALSE(console.Cell(1, 1).Reverse);
    EXPECT_FALSE(console.Cell(1, 1).Graphics);
}

// Row and column are judged separately: a value out of range leaves that coordinate as it was
// while the other still applies. At(7, 81) from (3, 5) gives (7, 5), and the bytes 7Fh 7Fh ask for
// 96 and 96, so neither moves.
TEST(Z100Console, DirectCursorAddressing) {
    struct Case {
        const char* Name;
        bool StatusLine;
        std::string Bytes;
        int Row, Column;
    };
    const Case cases[] = {
        {"row 25 while enabled", true, At(25, 1), 25, 1},
        {"last text cell", false, At(24, 80), 24, 80},
        {"row 25 while disabled keeps the row", false, At(25, 9), 3, 9},
        {"row 26 keeps the row", true, At(26, 9), 3, 9},
        {"row 0 keeps the row", false, At(0, 9), 3, 9},
        {"column 81 keeps the column", false, At(7, 81), 7, 5},
        {"column 0 keeps the column", false, At(7, 0), 7, 5},
        {"both out of range", false, "\x1bY\x7f\x7f", 3, 5},
    };
    for (const Case& c : cases) {
        Z100Console console;
        if (c.StatusLine)
            console.Write("\x1bx1");
        console.Write(At(3, 5) + c.Bytes);
        ExpectCursor(console, c.Row, c.Column, c.Name);
        EXPECT_EQ(console.RowText(3), "") << c.Name << ": the sequence shows nothing";
    }
}

TEST(Z100Console, DiscardsAtTheEndOfALineByDefault) {
    Z100Console console;
    const std::string row(80, 'a');
    console.Write(row + "bcdef");
    EXPECT_EQ(console.RowText(1), row);
    EXPECT_EQ(console.RowText(2), "");
    // The cursor is reported in column 80 although that cell is already filled: the end of the
    // line is pending, and b to f are dropped, not written over the last a.
    ExpectCursor(console, 1, 80);
    // Were the tab to end the pending state, X would replace the a in column 80.
    console.Write("\tX");
    EXPECT_EQ(console.RowText(1), row) << "a tab there does not end the line";
    console.Write("\r\nnext");
    EXPECT_EQ(console.RowText(2), "next") << "a new line goes one row down, not two";
}

TEST(Z100Console, WrapsWhenWrapIsOn) {
    Z100Console console;
    console.Write("\x1bv" + std::string(80, 'a') + "bc");
    EXPECT_EQ(console.RowText(2), "bc");
    ExpectCursor(console, 2, 3);
    // Wrap goes off before the carriage return takes the cursor back to column 1 of row 2, so the
    // 80 c's cover "bc" and X is dropped instead of opening row 3.
    console.Write("\x1bw\r" + std::string(80, 'c') + "X");
    EXPECT_EQ(console.RowText(2), std::string(80, 'c'));
    EXPECT_EQ(console.RowText(3), "");
}

TEST(Z100Console, BackspaceAfterColumnEightyErasesIt) {
    Z100Console console;
    // The first backspace only ends the pending state and stays on column 80, the blank overwrites
    // the last a, and the second backspace again ends on column 80. If the first one moved to
    // column 79, the wrong cell would be erased.
    console.Write(std::string(80, 'a') + "\b \b");
    EXPECT_EQ(console.RowText(1), std::string(79, 'a'));
    ExpectCursor(console, 1, 80);
    // Two spaces after ESC Y mean row 1, column 1. The cursor stands in column 3 after AB, so four
    // backspaces show that it stops at column 1 and that a backspace by itself erases nothing.
    console.Write("\x1bY  AB\b\b\b\b");
    ExpectCursor(console, 1, 1);
    EXPECT_EQ(console.RowText(1).substr(0, 2), "AB");
}

TEST(Z100Console, TabStopsEveryEightColumns) {
    struct Case {
        int From;
        int To;
    };
    const Case cases[] = {{1, 9}, {3, 9}, {8, 9}, {9, 17}, {72, 73}, {73, 80}, {79, 80}, {80, 80}};
    for (const Case& c : cases) {
        Z100Console console;
        // The row is filled with x first, so a blank in it can only be the tab's work. The x left
        // in the target column also keeps RowText from trimming those blanks, so the index below
        // stays inside the string.
        console.Write(std::string(80, 'x') + At(1, c.From) + "\t");
        ExpectCursor(console, 1, c.To, "tab from " + std::to_string(c.From));
        const std::string row = console.RowText(1);
        for (int column = c.From; column < c.To; ++column) {
            EXPECT_EQ(row[column - 1], ' ') << "tab from " << c.From << ", column " << column;
        }
    }
}

TEST(Z100Console, LineFeedOnRow24ScrollsTheTextAreaOnly) {
    Z100Console console = FilledScreen();
    console.Write("\n");
    EXPECT_EQ(console.RowText(1), "Row 2");
    EXPECT_EQ(console.RowText(23), "Row 24");
    EXPECT_EQ(console.RowText(24), "");
    EXPECT_EQ(console.RowText(25), "Status");
    ExpectCursor(console, 24, 7);
}

TEST(Z100Console, LineFeedOnThe25thLineDoesNothing) {
    Z100Console console = FilledScreen();
    console.Write(At(25, 3) + "\n\n");
    ExpectCursor(console, 25, 3);
    EXPECT_EQ(console.RowText(1), "Row 1");
    EXPECT_EQ(console.RowText(25), "Status");
}

TEST(Z100Console, InsertAndDeleteLineKeepThe25thLine) {
    Z100Console console = FilledScreen();
    // Rows 1 to 23 move down one, "Row 24" is lost, and the cursor goes from column 5 to column 1.
    console.Write(At(1, 5) + "\x1bL");
    EXPECT_EQ(console.RowText(1), "");
    EXPECT_EQ(console.RowText(2), "Row 1");
    EXPECT_EQ(console.RowText(24), "Row 23");
    EXPECT_EQ(console.RowText(25), "Status");
    ExpectCursor(console, 1, 1);

    console.Write(At(3, 5) + "\x1bM");
    EXPECT_EQ(console.RowText(2), "Row 1");
    EXPECT_EQ(console.RowText(3), "Row 3");
    EXPECT_EQ(console.RowText(23), "Row 23");
    EXPECT_EQ(console.RowText(24), "");
    EXPECT_EQ(console.RowText(25), "Status");
    ExpectCursor(console, 3, 1);

    // The deletion blanked row 24, so it is written again: a line inserted or deleted there by
    // mistake would then show. The column is kept too, unlike on rows 1 to 24.
    console.Write(At(24, 1) + "Row 24" + At(25, 4) + "\x1bL\x1bM");
    EXPECT_EQ(console.RowText(25), "Status") << "no lines move on the 25th line";
    EXPECT_EQ(console.RowText(24), "Row 24");
    EXPECT_EQ(console.RowText(2), "Row 1");
    ExpectCursor(console, 25, 4);
}

TEST(Z100Console, ReverseIndexScrollsDownAtTheTop) {
    Z100Console console = FilledScreen();
    console.Write(At(2, 4) + "\x1bI");
    ExpectCursor(console, 1, 4);
    EXPECT_EQ(console.RowText(1), "Row 1");
    console.Write("\x1bI");
    ExpectCursor(console, 1, 4);
    EXPECT_EQ(console.RowText(1), "");
    EXPECT_EQ(console.RowText(2), "Row 1");
    EXPECT_EQ(console.RowText(24), "Row 23");
    EXPECT_EQ(console.RowText(25), "Status");
    console.Write(At(25, 4) + "\x1bI");
    ExpectCursor(console, 25, 4);
    EXPECT_EQ(console.RowText(1), "") << "nothing scrolls from the 25th line";

    // After a character in column 80 of row 1 the scroll ends the line.
    Z100Console full;
    // X would be dropped if the end of the line were still pending. It lands in column 80 of the
    // new blank row 1, while the a's have gone to row 2.
    full.Write(std::string(80, 'a') + "\x1bIX");
    EXPECT_EQ(full.RowText(1), std::string(79, ' ') + "X");
    EXPECT_EQ(full.RowText(2), std::string(80, 'a'));
}

TEST(Z100Console, SaveAndRestoreAcrossThe25thLine) {
    Z100Console console = FilledScreen();
    console.Write(At(10, 7) + "\x1bj" + At(25, 1) + "\x1bK" + "Message" + "\x1bk");
    ExpectCursor(console, 10, 7);
    EXPECT_EQ(console.RowText(25), "Message");
    EXPECT_EQ(console.RowText(10), "Row 10");

    // A position saved on the 25th line comes back on row 24 once the line
    // is gone.
    console.Write(At(25, 9) + "\x1bj" + "\x1by1" + At(2, 2) + "\x1bk");
    // The cursor was at (2, 2) just before, so this position can come only from the restore:
    // column 9 as saved, row 25 brought to 24.
    ExpectCursor(console, 24, 9);
    EXPECT_EQ(console.RowText(25), "");
}

TEST(Z100Console, The25thLineExistsOnlyWhileEnabled) {
    Z100Console console = FilledScreen();
    // Turning the line off erases it and puts a cursor standing there on row 24, in the same
    // column.
    console.Write(At(25, 3) + "\x1by1");
    EXPECT_FALSE(console.StatusLineEnabled());
    EXPECT_EQ(console.RowText(25), "");
    ExpectCursor(console, 24, 3);
    console.Write(At(25, 1) + "x");
    EXPECT_EQ(console.RowText(25), "") << "row 25 cannot be addressed";
    EXPECT_EQ(console.RowText(24), "xow 24") << "the column applies, the row does not";
    console.Write("\x1bx1");
    EXPECT_TRUE(console.StatusLineEnabled());
    EXPECT_EQ(console.RowText(25), "");
}

TEST(Z100Console, CursorMotionStopsAtTheEdges) {
    struct Case {
        const char* Name;
        std::string Bytes;
        int Row, Column;
    };
    // clang-format off
    const Case cases[] = {
        {"up", At(5, 5) + "\x1b" "A", 4, 5},
        {"up at row 1", At(1, 5) + "\x1b" "A", 1, 5},
        {"down", At(5, 5) + "\x1b" "B", 6, 5},
        {"down stays out of the 25th line", At(24, 5) + "\x1b" "B", 24, 5},
        {"up on the 25th line", At(25, 5) + "\x1b" "A", 25, 5},
        {"right", At(5, 5) + "\x1b" "C", 5, 6},
        {"right at column 80", At(5, 80) + "\x1b" "C", 5, 80},
        {"left", At(5, 5) + "\x1b" "D", 5, 4},
        {"left at column 1", At(5, 1) + "\x1b" "D", 5, 1},
        {"home", At(25, 5) + "\x1b" "H", 1, 1},
        {"carriage return", At(25, 5) + "\r", 25, 1},
        {"backspace at column 1", At(5, 1) + "\b", 5, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        Z100Console console;
        // The 25th line is on in these cases, so "down" from row 24 has a row below it that it
        // must not enter.
        console.Write("\x1bx1" + c.Bytes);
        ExpectCursor(console, c.Row, c.Column, c.Name);
    }
}

TEST(Z100Console, ClearAndErase) {
    struct Case {
        const char* Name;
        std::string Bytes;
        int RowText[4];  // how many rows of 1, 2, 24 and 25 keep their text
        int CursorRow, CursorColumn;
        const char* Row2;  // what is left of the cursor's row
    };
    // Each case starts from the filled screen with the cursor at (2, 4).
    // clang-format off
    const Case cases[] = {
        {"ESC E clears rows 1 to 24 and homes", "\x1b" "E", {0, 0, 0, 1}, 1, 1, ""},
        {"ESC J erases from the cursor to row 24", "\x1bJ", {1, 1, 0, 1}, 2, 4, "Row"},
        {"ESC K erases to the end of the line", "\x1bK", {1, 1, 1, 1}, 2, 4, "Row"},
        {"ESC b erases from row 1 to the cursor", "\x1b" "b", {0, 1, 1, 1}, 2, 4, "    2"},
        {"ESC l erases the line", "\x1bl", {1, 0, 1, 1}, 2, 4, ""},
    };
    // clang-format on
    const int rows[4] = {1, 2, 24, 25};
    for (const Case& c : cases) {
        Z100Console console = FilledScreen();
        // Row 2 reads "Row 2" with the cursor on the blank in column 4. ESC K takes columns 4 and
        // up, leaving "Row"; ESC b takes columns 1 to 4, the cursor's cell included, leaving the 2
        // in column 5 behind four blanks.
        console.Write(At(2, 4) + c.Bytes);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(console.RowText(rows[i]) != "", c.RowText[i] != 0)
                << c.Name << ", row " << rows[i];
        }
        ExpectCursor(console, c.CursorRow, c.CursorColumn, c.Name);
        EXPECT_EQ(console.RowText(2), c.Row2) << c.Name;
    }

    Z100Console console = FilledScreen();
    console.Write(At(2, 4) + "\x1bK");
    EXPECT_EQ(console.RowText(2), "Row") << "ESC K keeps what is left of the cursor";
    // The z sits in the last cell before row 3, so an erase reaching back past the start of the
    // row would remove it. On row 3 columns 1 to 3 go, and column 4 is the blank already in "Row
    // 3".
    console.Write(At(2, 80) + "z" + At(3, 3) + "\x1bo");
    EXPECT_EQ(console.RowText(3), "    3") << "ESC o erases up to the cursor, its cell included";
    EXPECT_EQ(console.RowText(2).back(), 'z') << "and nothing of the row above";
}

TEST(Z100Console, ReverseVideoAndGraphicsMarkTheCells) {
    Z100Console console;
    // The two modes switch independently: b gets reverse, c reverse and graphics, d graphics alone
    // once ESC q ends reverse, and e neither. Char keeps the byte sent, so c stays 'c' even as a
    // graphic.
    console.Write(
        "a\x1bpb\x1b"
        "Fc\x1bqd\x1bGe");
    const struct {
        char Char;
        bool Reverse;
        bool Graphics;
    } cells[] = {
        {'a', false, false}, {'b', true, false},  {'c', true, true},
        {'d', false, true},  {'e', false, false},
    };
    for (int column = 1; column <= 5; ++column) {
        const Z100Cell& cell = console.Cell(1, column);
        EXPECT_EQ(cell.Char, cells[column - 1].Char) << column;
        EXPECT_EQ(cell.Reverse, cells[column - 1].Reverse) << column;
        EXPECT_EQ(cell.Graphics, cells[column - 1].Graphics) << column;
    }
    console.Write("\x1bpX\x1bK");
    EXPECT_FALSE(console.Cell(1, 7).Reverse) << "erased cells are plain blanks";
}

TEST(Z100Console, InsertAndDeleteCharacter) {
    Z100Console console;
    console.Write("ABCD" + At(1, 2) + "\x1bN");
    EXPECT_EQ(console.RowText(1), "ACD");
    // With insert on, X and Y push C and D right, giving AXYCD with the cursor on C; after ESC O
    // the Z replaces the C.
    console.Write("\x1b@XY\x1bOZ");
    EXPECT_EQ(console.RowText(1), "AXYZD");
    ExpectCursor(console, 1, 5);
    // On a full row the last column comes free as a blank.
    console.Write(At(2, 1) + std::string(79, 'a') + "z" + At(2, 1) + "\x1bN");
    EXPECT_EQ(console.RowText(2), std::string(78, 'a') + "z");
}

// Each sequence is followed by "X": nothing of it shows, and X lands in
// column 1.
TEST(Z100Console, SwallowsSequencesItDoesNotShow) {
    const std::string cases[] = {
        "\x1bn",    // cursor report: answers nothing
        "\x1bZ",    // identify: answers nothing
        "\x1b#",    // transmit page
        "\x1bz",    // reset
        "\x1b<",    // another mode of sequences
        "\x1bm07",  // colours
        "\x1brA",   // the baud rate
        "\x1bx?",
        "\x1by?",  // the keyboard's mode
        "\x1bx7",
        "\x1by2",                   // other modes
        "\x1b~",                    // a letter of no sequence
        "\x1b\x1bH",                // ESC ESC H: the first ESC dropped
        "\x1b]0;window title\x07",  // a string ended by BEL
        "\x1b]2;title\x1b\\",       // a string ended by ESC backslash
        "\x1bPq#0;1;2\x1b\\",       // a device string
        "\x1b[1;31m",               // a control sequence with parameters
        "\x1b[?25l",
    };
    for (const std::string& bytes : cases) {
        Z100Console console;
        // The number of bytes swallowed matters: ESC m takes two more, ESC r, ESC x and ESC y one.
        // Taking one too few would show a stray character, one too many would eat the X.
        console.Write(bytes + "X");
        EXPECT_EQ(console.RowText(1), "X") << "after " << bytes.substr(1);
        ExpectCursor(console, 1, 2, bytes.substr(1));
        EXPECT_EQ(console.ParseState(), Z100ParseState::Ground);
        // The BEL that ends a title string belongs to the string, so it does not ring.
        EXPECT_EQ(console.Bells(), 0u);
        EXPECT_FALSE(console.StatusLineEnabled());
    }
}

// Inside a control sequence the control codes the console acts on act, the
// others are dropped, and ESC begins a new sequence.
TEST(Z100Console, ControlCodesInsideAControlSequence) {
    struct Case {
        const char* What;
        std::string Bytes;
        std::string Row;
        int Column;
        unsigned Bells;
    } cases[] = {
        {"CR acts, another code is dropped", "ab\x1b[2\r\x01;5mX", "Xb", 2, 0},
        {"BEL rings and the sequence goes on", "ab\x1b[2\x07;5mX", "abX", 4, 1},
        {"ESC begins a new sequence",
         "ab\x1b[1\x1b"
         "DX",
         "aX", 3, 0},
    };
    // In the first case CR moves to column 1 at once, 01h is dropped although outside a sequence
    // it would take a cell, and after the final m the X replaces a. In the third, ESC D steps back
    // from column 3 to 2 and X replaces b.
    for (const Case& c : cases) {
        Z100Console console;
        console.Write(c.Bytes);
        EXPECT_EQ(console.RowText(1), c.Row) << c.What;
        ExpectCursor(console, 1, c.Column, c.What);
        EXPECT_EQ(console.Bells(), c.Bells) << c.What;
    }
}

TEST(Z100Console, StringSwallowsLinesUntilItEnds) {
    Z100Console console;
    console.Write("\x1b]unended\r\ntext");
    EXPECT_EQ(console.RowText(1), "");
    ExpectCursor(console, 1, 1);
    // An ESC without a backslash after it ends the string too, and starts a sequence of its own: j
    // is taken as its letter and not shown.
    console.Write("\x1bjshown");
    EXPECT_EQ(console.RowText(1), "shown") << "the next sequence ends the string";
}

TEST(Z100Console, SequenceSplitAcrossWrites) {
    Z100Console console;
    // The parser's state outlives a call to Write, which callers that send one byte at a time rely
    // on.
    console.Write("ab\x1b");
    console.Write("E");
    EXPECT_EQ(console.RowText(1), "");
    console.Write("\x1bY");
    console.Write("(");
    // "(" is 28h, so 40 - 31 gives row 9, and "3" is 33h, so 51 - 31 gives column 20; x is then
    // written there.
    console.Write("3x");
    ExpectCursor(console, 9, 21);
    console.Write("\x1b]0;ti");
    console.Write("tle\x07y");
    EXPECT_EQ(console.RowText(9), std::string(19, ' ') + "xy");
}

TEST(Z100Console, BellIsCountedAndChangesNothing) {
    Z100Console console;
    console.Write("ab\x07\x07");
    EXPECT_EQ(console.Bells(), 2u);
    EXPECT_EQ(console.RowText(1), "ab");
    ExpectCursor(console, 1, 3);
}

TEST(Z100Console, OtherControlCodesTakeACell) {
    Z100Console console;
    console.Write("\x01\x0c\x7f");
    EXPECT_EQ(console.Cell(1, 1).Char, 0x01);
    EXPECT_EQ(console.Cell(1, 2).Char, 0x0C);
    EXPECT_EQ(console.Cell(1, 3).Char, 0x7F);
    ExpectCursor(console, 1, 4);
}

TEST(Z100Console, CursorOffMode) {
    Z100Console console;
    // The mode that ESC x5 sets means "cursor off", so setting it hides the cursor and ESC y5
    // shows it again.
    console.Write("\x1bx5");
    EXPECT_FALSE(console.CursorVisible());
    console.Write("\x1by5");
    EXPECT_TRUE(console.CursorVisible());
}

}  // namespace
