// A model of a terminal of the ANSI kind, to play the host screen's bytes on:
// cursor addressing and relative moves, erasing, a scrolling region, line
// feed and reverse index, scrolling the region up and down, inserting and
// deleting lines and characters, insert mode, the right margin (wrapping at
// once, or delayed until the next glyph, or not at all while automatic
// margins are off), reverse video, the character sets (G0 and G1 designated
// as ASCII or line drawing, shift in and out, the alternate font of SGR 11)
// and UTF-8.
//
// Erasing, scrolling and inserting fill with the current attributes (as some
// terminals do), so that a blank made while reverse video is on shows as the
// fault it is elsewhere. A glyph drawn from the line-drawing set is kept as a
// mark of its own, so that letters shown as lines never pass for letters.
// Bytes it does not know fail the test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/terminal/HostFrame.h"

class TerminalModel {
public:
    TerminalModel(int lines, int columns, bool delayedWrap)
        : Lines(lines), Columns(columns), DelayedWrap(delayedWrap) {
        for (auto& row : Cells) {
            for (HostCell& c : row)
                c = HostCell{U'#', false};  // whatever was there before
        }
        Bottom = lines - 1;
    }

    // How a glyph of the line-drawing set is kept: apart from every glyph a
    // frame holds.
    static constexpr char32_t LineDrawing = 0xF0000;

    void Play(const std::string& bytes) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            unsigned char b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1B) {
                i = Escape(bytes, i);
            } else if (b < 0x20 || b == 0x7F) {
                Control(b);
            } else {
                char32_t glyph = b;
                int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
                if (extra)
                    glyph = b & (0x3F >> extra);
                for (int k = 0; k < extra; ++k)
                    glyph = (glyph << 6) | (bytes[++i] & 0x3F);
                Print(glyph);
            }
        }
    }

    const HostCell& At(int row, int column) const { return Cells[row][column]; }

    int Lines, Columns;
    bool DelayedWrap;  // xenl: the wrap waits for the next glyph
    HostCell Cells[60][120];
    int Row = 0, Column = 0;
    bool Pending = false;  // the last column was written, the wrap is delayed
    bool Reverse = false;
    bool CursorVisible = true;
    bool AutoMargins = true;  // DECAWM
    bool Inserting = false;   // IRM
    char G0 = 'B', G1 = 'B';  // the sets designated: 'B' ASCII, '0' line drawing
    bool ShiftedOut = false;  // SO: G1 in use
    bool AlternateFont = false;
    int Top = 0, Bottom = 0;
    int Bells = 0;

private:
    HostCell BlankCell() const { return HostCell{U' ', Reverse}; }

    void Blank(int row, int from, int to) {
        for (int c = from; c < to; ++c)
            Cells[row][c] = BlankCell();
    }

    // Rows from..to move up (count > 0) or down by count; rows that come in
    // are blank.
    void Shift(int from, int to, int count) {
        if (from > to)
            return;
        int n = std::min(std::abs(count), to - from + 1);
        if (count > 0) {
            for (int r = from; r <= to - n; ++r)
                std::copy(Cells[r + n], Cells[r + n] + Columns, Cells[r]);
            for (int r = to - n + 1; r <= to; ++r)
                Blank(r, 0, Columns);
        } else {
            for (int r = to; r >= from + n; --r)
                std::copy(Cells[r - n], Cells[r - n] + Columns, Cells[r]);
            for (int r = from; r < from + n; ++r)
                Blank(r, 0, Columns);
        }
    }

    void LineFeed() {
        Pending = false;
        if (Row == Bottom) {
            Shift(Top, Bottom, 1);
        } else if (Row < Lines - 1) {
            ++Row;
        }
    }

    void ReverseIndex() {
        Pending = false;
        if (Row == Top) {
            Shift(Top, Bottom, -1);
        } else if (Row > 0) {
            --Row;
        }
    }

    void Control(unsigned char b) {
        switch (b) {
        case '\r':
            Column = 0;
            Pending = false;
            break;
        case '\n': LineFeed(); break;
        case '\b':
            Column = std::max(Column - 1, 0);
            Pending = false;
            break;
        case '\a': ++Bells; break;
        case 0x0E: ShiftedOut = true; break;   // SO
        case 0x0F: ShiftedOut = false; break;  // SI
        default: ADD_FAILURE() << "control byte " << int(b) << " sent";
        }
    }

    void Print(char32_t glyph) {
        bool lineDrawing = AlternateFont || (ShiftedOut ? G1 : G0) == '0';
        if (lineDrawing && glyph >= 0x5F && glyph <= 0x7E)
            glyph += LineDrawing;
        if (Pending && AutoMargins) {
            Column = 0;
            LineFeed();
        }
        Pending = false;
        if (Inserting) {
            for (int c = Columns - 1; c > Column; --c)
                Cells[Row][c] = Cells[Row][c - 1];
        }
        Cells[Row][Column] = HostCell{glyph, Reverse};
        if (Column < Columns - 1) {
            ++Column;
        } else if (!AutoMargins) {
            // stays on the last column
        } else if (DelayedWrap) {
            Pending = true;
        } else {
            Column = 0;
            LineFeed();
        }
    }

    void SelectGraphicRendition(const int* params, int count) {
        if (count == 0)
            count = 1;  // no parameter: 0
        for (int k = 0; k < count; ++k) {
            switch (params[k]) {
            case 0: Reverse = false; break;
            case 7: Reverse = true; break;
            case 27: Reverse = false; break;
            case 10: AlternateFont = false; break;
            case 11:
            case 12: AlternateFont = true; break;
            default: ADD_FAILURE() << "unknown SGR " << params[k];
            }
        }
    }

    void SetMode(bool privateMode, int mode, bool on) {
        if (privateMode && mode == 25) {
            CursorVisible = on;
        } else if (privateMode && mode == 7) {
            AutoMargins = on;
        } else if ((privateMode && mode == 12) || (!privateMode && mode == 34)) {
            // the cursor's blinking, its size
        } else if (!privateMode && mode == 4) {
            Inserting = on;
        } else {
            ADD_FAILURE() << "unknown mode " << (privateMode ? "?" : "") << mode;
        }
    }

    size_t Escape(const std::string& bytes, size_t i) {
        char next = i + 1 < bytes.size() ? bytes[i + 1] : '\0';
        switch (next) {
        case 'M': ReverseIndex(); return i + 1;  // RI
        case 'D': LineFeed(); return i + 1;      // IND
        case '(':                                // designate G0
        case ')': {                              // designate G1
            char set = i + 2 < bytes.size() ? bytes[i + 2] : '\0';
            EXPECT_TRUE(set == 'B' || set == '0') << "character set " << set;
            (next == '(' ? G0 : G1) = set;
            return i + 2;
        }
        case '[': return ControlSequence(bytes, i + 2);
        default: ADD_FAILURE() << "unknown escape " << next; return i + 1;
        }
    }

    size_t ControlSequence(const std::string& bytes, size_t j) {
        bool privateMode = j < bytes.size() && bytes[j] == '?';
        bool privateShape = j < bytes.size() && bytes[j] == '=';
        if (privateMode || privateShape)
            ++j;
        int params[4] = {0, 0, 0, 0};
        int count = 0;
        bool any = false;
        for (; j < bytes.size(); ++j) {
            char c = bytes[j];
            if (c >= '0' && c <= '9') {
                params[count] = params[count] * 10 + (c - '0');
                any = true;
            } else if (c == ';') {
                if (count < 3)
                    ++count;
            } else {
                break;
            }
        }
        if (any || count)
            ++count;
        char final = j < bytes.size() ? bytes[j] : '\0';
        int first = count > 0 && params[0] > 0 ? params[0] : 1;
        int second = count > 1 && params[1] > 0 ? params[1] : 1;
        if (final == 'h' || final == 'l') {
            SetMode(privateMode, params[0], final == 'h');
            return j;
        }
        if (final == 'c' && (privateMode || privateShape)) {
            // The cursor's shape: "?n c" its size (kept visible as it
            // is), "=0 c" hidden and "=1 c" shown.
            if (privateShape)
                CursorVisible = params[0] != 0;
            return j;
        }
        EXPECT_FALSE(privateMode || privateShape) << "private sequence ending in " << final;
        // A count of 0 means one line or cell to some terminals and none to
        // others: it is never sent.
        if (strchr("LM@PST", final) != nullptr) {
            EXPECT_FALSE(count > 0 && params[0] == 0) << "a count of 0 for " << final;
        }
        Pending = final == 'm' ? Pending : false;
        switch (final) {
        case 'H':  // CUP
        case 'f':  // HVP
            Row = std::min(first, Lines) - 1;
            Column = std::min(second, Columns) - 1;
            break;
        case 'd': Row = std::min(first, Lines) - 1; break;                // VPA
        case 'G': Column = std::min(first, Columns) - 1; break;           // HPA
        case 'A': Row = std::max(Row - first, 0); break;                  // CUU
        case 'B': Row = std::min(Row + first, Lines - 1); break;          // CUD
        case 'C': Column = std::min(Column + first, Columns - 1); break;  // CUF
        case 'D': Column = std::max(Column - first, 0); break;            // CUB
        case 'K':                                                         // EL
            EXPECT_EQ(count, 0) << "only erase to the end of the line is expected";
            Blank(Row, Column, Columns);
            break;
        case 'J':  // ED: to the end of the screen, or all of it
            EXPECT_TRUE(params[0] == 0 || params[0] == 2);
            if (params[0] == 2) {
                for (int r = 0; r < Lines; ++r)
                    Blank(r, 0, Columns);
            } else {
                Blank(Row, Column, Columns);
                for (int r = Row + 1; r < Lines; ++r)
                    Blank(r, 0, Columns);
            }
            break;
        case 'r':  // DECSTBM: the region, cursor home
            Top = count > 0 && params[0] > 0 ? params[0] - 1 : 0;
            Bottom = count > 1 && params[1] > 0 ? params[1] - 1 : Lines - 1;
            EXPECT_LT(Top, Bottom);
            Row = Column = 0;
            break;
        case 'm': SelectGraphicRendition(params, count); break;
        case 'L':  // IL: inside the region, at the left margin
        case 'M':  // DL
            if (Row >= Top && Row <= Bottom) {
                Shift(Row, Bottom, final == 'L' ? -first : first);
                Column = 0;
            }
            break;
        case '@':  // ICH
            for (int c = Columns - 1; c >= Column; --c)
                Cells[Row][c] = c - first >= Column ? Cells[Row][c - first] : BlankCell();
            break;
        case 'P':  // DCH
            for (int c = Column; c < Columns; ++c)
                Cells[Row][c] = c + first < Columns ? Cells[Row][c + first] : BlankCell();
            break;
        case 'S': Shift(Top, Bottom, first); break;   // SU
        case 'T': Shift(Top, Bottom, -first); break;  // SD
        default: ADD_FAILURE() << "unknown control sequence ending in " << final;
        }
        return j;
    }
};
