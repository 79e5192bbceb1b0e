#include "platform/host/HostScreen.h"

#include <curses.h>
#include <string.h>
#include <wchar.h>

#include "platform/host/Cp437.h"

namespace {

// A cell's four bytes are its value, so cells and rows compare as memory,
// and the loops over cells work on those bytes as one number.
uint32_t Bits(const HostCell& cell) {
    uint32_t bits;
    memcpy(&bits, &cell, sizeof bits);
    return bits;
}
uint32_t ReverseBit() {
    return Bits(HostCell{0, true});
}
uint32_t GlyphBits() {
    return Bits(HostCell{0x7FFFFFFF, false});
}
uint32_t BlankBits() {
    return Bits(HostCell{U' ', false});
}

bool SameCell(const HostCell& a, const HostCell& b) {
    return Bits(a) == Bits(b);
}

bool SameBytes(const HostCell* a, const HostCell* b, int columns) {
    return memcmp(a, b, sizeof(HostCell) * static_cast<size_t>(columns)) == 0;
}

// Each glyph's UTF-8 form, worked out the first time it is shown: a screen
// holds few distinct glyphs, and the width check is the costly part.
struct GlyphBytes {
    char32_t Glyph;
    uint8_t Length;  // 0: not worked out yet
    char Bytes[4];
};
GlyphBytes GlyphCache[512];

// A row of blanks, to copy into a row that scrolls in.
struct BlankCells {
    HostCell Cells[HostScreen::Columns];
    BlankCells() {
        for (HostCell& cell : Cells)
            cell = HostCell{U' ', false};
    }
} const BlankRow;

const GlyphBytes& EncodedGlyph(char32_t glyph) {
    GlyphBytes& entry = GlyphCache[(glyph ^ (glyph >> 9)) & 511];
    if (entry.Length == 0 || entry.Glyph != glyph) {
        entry.Glyph = glyph;
        entry.Length = static_cast<uint8_t>(EncodeUtf8(ShowableGlyph(glyph), entry.Bytes));
    }
    return entry;
}

// A control string with its numbers filled in. Filling in works through the
// string's little stack language each time, and a screen asks again and
// again for the same few (the bottom row's address, the status row's, the
// region of every row but the last), so the strings made are kept, a few
// per number, until another takes their place.
struct FilledString {
    const char* Capability;
    int First, Second;
    char Text[28];  // empty: none kept here
};
FilledString FilledStrings[64];

const char* Filled(const char* capability, int first, int second = 0) {
    unsigned index = (static_cast<unsigned>(first) * 31u + static_cast<unsigned>(second) * 7u +
                      static_cast<unsigned>(reinterpret_cast<uintptr_t>(capability) >> 3)) %
                     64u;
    FilledString& kept = FilledStrings[index];
    if (kept.Capability == capability && kept.First == first && kept.Second == second &&
        kept.Text[0] != '\0') {
        return kept.Text;
    }
    const char* text = tiparm(capability, first, second);
    if (text == nullptr)
        return nullptr;
    size_t length = strlen(text);
    if (length == 0 || length >= sizeof kept.Text)
        return text;  // too long to keep: made each time
    memcpy(kept.Text, text, length + 1);
    kept.Capability = capability;
    kept.First = first;
    kept.Second = second;
    return kept.Text;
}

// Collects bytes, or only counts them when a plan is tried for its cost.
// A plan tried is also kept, as far as its bytes fit, so that the one
// chosen need not be painted a second time.
struct Sink {
    HostScreen* Owner;  // null: count only
    size_t Count;
    size_t Limit;  // when counting: a plan that costs more is given up
    char* Kept;    // when counting: where the bytes are kept, if anywhere
    size_t KeptSize;

    bool GivenUp() const { return Owner == nullptr && Count > Limit; }
    bool AllKept() const { return Kept != nullptr && Count <= KeptSize; }

    void Put(const char* bytes, size_t length) {
        if (Owner != nullptr) {
            Owner->Append(bytes, length);
        } else if (Kept != nullptr && Count + length <= KeptSize) {
            memcpy(Kept + Count, bytes, length);
        }
        Count += length;
    }
    // A control string, without its padding marks ("$<5>"), which only
    // tputs understands.
    void Put(const char* text) {
        if (text == nullptr)
            return;
        const char* start = text;
        for (const char* p = text; *p != '\0'; ++p) {
            if (p[0] != '$' || p[1] != '<')
                continue;
            const char* close = strchr(p, '>');
            if (close == nullptr)
                break;
            Put(start, static_cast<size_t>(p - start));
            start = close + 1;
            p = close;
        }
        Put(start, strlen(start));
    }
};

size_t Length(const char* text) {
    return text == nullptr ? 0 : strlen(text);
}

// Whether a control string designates a character set the ISO 2022 way:
// ESC ( F (into G0) or ESC ) F (into G1), F a final byte.
bool DesignatesSet(const char* text) {
    for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
        if (p[0] == '\033' && (p[1] == '(' || p[1] == ')') && p[2] >= '0' && p[2] <= '~')
            return true;
    }
    return false;
}

bool Holds(const char* text, const char* part) {
    return text != nullptr && part != nullptr && strstr(text, part) != nullptr;
}

// One line of scrolling at the region's bottom (up) or top (down): ind or
// ri, else their counted forms for one line.
const char* ScrollStep(const HostScreenStrings& strings, bool up) {
    const char* step = up ? strings.ScrollForward : strings.ScrollReverse;
    const char* counted = up ? strings.ScrollForwardBy : strings.ScrollReverseBy;
    if (step != nullptr || counted == nullptr)
        return step;
    return Filled(counted, 1);
}

// Whether the rows of top to bottom can scroll up or down: inside a
// scrolling region, or as the whole screen where there is none.
bool ScrollsRows(const HostScreenStrings& strings, int lines, int top, int bottom, bool up) {
    bool region = strings.ScrollRegion != nullptr || (top == 0 && bottom == lines - 1);
    bool step = up ? strings.ScrollForward != nullptr || strings.ScrollForwardBy != nullptr
                   : strings.ScrollReverse != nullptr || strings.ScrollReverseBy != nullptr;
    return region && step;
}

// Whether rows move by deleting lines and inserting them again: on a
// terminal without a scrolling region, the rows below the band move away
// and come back.
bool EditsLines(const HostScreenStrings& strings) {
    return strings.ScrollRegion == nullptr &&
           (strings.InsertLine != nullptr || strings.InsertLines != nullptr) &&
           (strings.DeleteLine != nullptr || strings.DeleteLines != nullptr);
}

bool MovesRows(const HostScreenStrings& strings, int lines, const HostScreen::Plan& plan) {
    return ScrollsRows(strings, lines, plan.Top, plan.Bottom, plan.Lines > 0) ||
           EditsLines(strings);
}

// Writes the bytes of one plan into a sink and keeps the state of the real
// terminal up to date with them.
struct Painter {
    const HostScreenStrings& Strings;
    int Lines, RealColumns;  // the real terminal
    int Rows, Columns;       // what of the frame it shows
    HostScreen::State& State;
    Sink& Out;
    const HostFrame* Frame;
    const int* Lengths;  // of the frame's rows, without their blank tails
    // While a plan is tried: rows shared with the real state are copied here
    // before they change.
    HostCell (*Spare)[HostScreen::Columns];
    const HostCell* SharedBegin;
    size_t SharedBytes;
    int SpareUsed;

    void Put(const char* text) { Out.Put(text); }

    const char* Address(int row, int column) const {
        if (row == 0 && column == 0 && Strings.CursorHome != nullptr)
            return Strings.CursorHome;
        return Filled(Strings.CursorAddress, row, column);
    }

    const HostCell* Shown(int row) const { return State.Line[row]; }

    HostCell* Writable(int row) {
        HostCell* line = State.Line[row];
        uintptr_t offset =
            reinterpret_cast<uintptr_t>(line) - reinterpret_cast<uintptr_t>(SharedBegin);
        if (Spare != nullptr && offset < SharedBytes) {
            HostCell* copy = Spare[SpareUsed++];
            memcpy(copy, line, sizeof(HostCell) * HostScreen::Columns);
            State.Line[row] = copy;
            return copy;
        }
        return line;
    }

    // Moves the cursor the cheapest way the terminal has: a carriage return,
    // one column left, or a column address within the row; return, then down to the start of
    // the next row (column 0 whatever the terminal does with a line feed's
    // column); else the cursor address.
    void Move(int row, int column) {
        if (State.Row == row && State.Column == column)
            return;
        const char* sent = nullptr;
        if (State.Row == row) {
            if (column == 0 && Strings.CarriageReturn != nullptr) {
                sent = Strings.CarriageReturn;
            } else if (column == State.Column - 1 && Strings.CursorLeft != nullptr) {
                sent = Strings.CursorLeft;
            } else if (Strings.ColumnAddress != nullptr) {
                sent = Filled(Strings.ColumnAddress, column);
            }
        } else if (State.Row >= 0 && row == State.Row + 1 && State.Row != State.Bottom &&
                   State.Row < Lines - 1 && column == 0 && Strings.CursorDown != nullptr &&
                   Strings.CarriageReturn != nullptr) {
            Put(Strings.CarriageReturn);
            sent = Strings.CursorDown;
        }
        Put(sent != nullptr ? sent : Address(row, column));
        State.Row = row;
        State.Column = column;
    }

    void SetReverse(bool reverse) {
        if (State.Reverse == reverse)
            return;
        Put(reverse ? Strings.EnterReverse : Strings.ExitAttributes);
        State.Reverse = reverse;
    }

    // csr: most terminals put the cursor home, some leave it.
    void SetRegion(int top, int bottom) {
        if ((State.Top == top && State.Bottom == bottom) || Strings.ScrollRegion == nullptr)
            return;
        Put(Filled(Strings.ScrollRegion, top, bottom));
        State.Top = top;
        State.Bottom = bottom;
        State.Row = -1;
        State.Column = -1;
    }

    // Puts a glyph where the cursor stands, without moving it first.
    void PutGlyph(const HostCell& cell) {
        SetReverse(cell.Reverse);
        const GlyphBytes& glyph = EncodedGlyph(cell.Glyph);
        Out.Put(glyph.Bytes, glyph.Length);
    }

    // Writes the cell of the last column, given the cells of its row.
    void WriteLastCell(int row, int column, const HostCell* cells) {
        // A terminal that wraps as soon as its last column is written would
        // scroll when that column is on the region's bottom row or the
        // screen's: such a cell is written in a way that does not wrap. A
        // terminal without one leaves the bottom right corner alone, and
        // for a region's bottom row makes the whole screen the region.
        bool wrapsAtOnce = Strings.AutoMargins && !Strings.WrapGlitch;
        bool wrapScrolls = row == Lines - 1 || row == State.Bottom;
        if (wrapsAtOnce && wrapScrolls && WriteWithoutWrap(row, column, cells))
            return;
        if (wrapsAtOnce && wrapScrolls) {
            if (row == Lines - 1)
                return;
            SetRegion(0, Lines - 1);
        }
        Move(row, column);
        PutGlyph(cells[column]);
        Writable(row)[column] = cells[column];
        // At the margin: where the next glyph goes depends on the terminal.
        State.Row = -1;
        State.Column = -1;
    }

    // Writes the last column's cell without the wrap, where the terminal
    // has a way: with the automatic margins off for it; else the cell is
    // written one column early and the cell before it inserted in front,
    // which pushes it into the last column (in insert mode, the way a
    // terminal that has it inserts; or by inserting a blank). Insert mode
    // and the inserted blank need the column before.
    bool WriteWithoutWrap(int row, int column, const HostCell* cells) {
        const HostCell& cell = cells[column];
        if (Strings.MarginsOff != nullptr && Strings.MarginsOn != nullptr) {
            Move(row, column);
            SetReverse(cell.Reverse);
            Put(Strings.MarginsOff);
            PutGlyph(cell);
            Put(Strings.MarginsOn);
            Writable(row)[column] = cell;
            State.Row = -1;  // on the last column, or wherever the terminal keeps it
            State.Column = -1;
            return true;
        }
        bool insertMode = Strings.EnterInsert != nullptr && Strings.ExitInsert != nullptr;
        bool insertBlank =
            Strings.InsertCharacter != nullptr || Strings.InsertCharacters != nullptr;
        if (column == 0 || (!insertMode && !insertBlank))
            return false;
        const HostCell& before = cells[column - 1];
        Move(row, column - 1);
        PutGlyph(cell);
        State.Column = column;
        Move(row, column - 1);
        SetReverse(before.Reverse);
        if (insertMode) {
            Put(Strings.EnterInsert);
            PutGlyph(before);
            Put(Strings.ExitInsert);
        } else {
            Put(Strings.InsertCharacter != nullptr ? Strings.InsertCharacter
                                                   : Filled(Strings.InsertCharacters, 1));
            PutGlyph(before);
        }
        HostCell* line = Writable(row);
        line[column - 1] = before;
        line[column] = cell;
        State.Column = column;
        return true;
    }

    // Writes the cells from..to - 1 of a row, none of them in the last
    // column, as one string.
    void WriteRun(int row, int from, int to, const HostCell* cells) {
        Move(row, from);
        char text[HostScreen::Columns * 4];
        size_t length = 0;
        const uint32_t reverseBit = ReverseBit(), glyphBits = GlyphBits();
        uint32_t reverse = State.Reverse ? reverseBit : 0;
        for (int c = from; c < to; ++c) {
            uint32_t bits = Bits(cells[c]);
            if ((bits & reverseBit) != reverse) {
                Out.Put(text, length);
                length = 0;
                reverse = bits & reverseBit;
                SetReverse(reverse != 0);
            }
            uint32_t glyph = bits & glyphBits;
            if (glyph - 0x20u < 0x5Fu) {  // printable ASCII
                text[length++] = static_cast<char>(glyph);
            } else {
                const GlyphBytes& encoded = EncodedGlyph(glyph);
                memcpy(text + length, encoded.Bytes, encoded.Length);
                length += encoded.Length;
            }
        }
        Out.Put(text, length);
        memcpy(Writable(row) + from, cells + from,
               sizeof(HostCell) * static_cast<size_t>(to - from));
        State.Column = to;
    }

    // Brings one row up to date: the cells that changed, unchanged ones
    // between them rewritten when that is cheaper than moving over them, and
    // the rest of the row erased at once where it turned blank.
    void PaintRow(int row, int source) {
        const HostCell* cells = Frame->Cells[source];
        const HostCell* shown = Shown(row);
        if (Out.GivenUp() || SameBytes(cells, shown, Columns))
            return;
        int first = 0;
        while (first < Columns && SameCell(cells[first], shown[first]))
            ++first;
        if (first == Columns)
            return;
        int last = Columns - 1;
        while (SameCell(cells[last], shown[last]))
            --last;
        int end = Lengths[source];  // the row's blank tail starts here
        int eraseFrom = -1;
        if (Strings.ClearToEnd != nullptr && last >= end) {
            int from = first > end ? first : end;
            size_t cost =
                Length(Strings.ClearToEnd) + (State.Reverse ? Length(Strings.ExitAttributes) : 0);
            if (cost < static_cast<size_t>(last - from + 1)) {
                eraseFrom = from;
                last = from - 1;
            }
        }
        // Runs of changed cells; a gap of up to three unchanged cells is
        // written again rather than moved over. The last column goes one by
        // one, for the margin.
        const int runLimit = last < RealColumns - 1 ? last : RealColumns - 2;
        int column = first;
        while (column <= runLimit) {
            if (SameCell(cells[column], shown[column])) {
                ++column;
                continue;
            }
            int end = column + 1;  // the run is column to end - 1
            int unchanged = 0;
            for (int c = end; c <= runLimit && unchanged <= 3; ++c) {
                if (SameCell(cells[c], shown[c])) {
                    ++unchanged;
                } else {
                    unchanged = 0;
                    end = c + 1;
                }
            }
            WriteRun(row, column, end, cells);
            column = end;
        }
        for (; column <= last; ++column) {
            if (!SameCell(cells[column], shown[column]))
                WriteLastCell(row, column, cells);
        }
        if (eraseFrom >= 0) {
            Move(row, eraseFrom);
            SetReverse(false);
            Put(Strings.ClearToEnd);
            memcpy(Writable(row) + eraseFrom, BlankRow.Cells,
                   sizeof(HostCell) * static_cast<size_t>(Columns - eraseFrom));
        }
    }

    // The rows of top to bottom move by one: the row that leaves comes in
    // blank at the other end.
    void ScrollCells(int top, int bottom, bool up) {
        HostCell** lines = State.Line;
        HostCell* leaving = up ? lines[top] : lines[bottom];
        if (up) {
            memmove(lines + top, lines + top + 1,
                    sizeof lines[0] * static_cast<size_t>(bottom - top));
            lines[bottom] = leaving;
        } else {
            memmove(lines + top + 1, lines + top,
                    sizeof lines[0] * static_cast<size_t>(bottom - top));
            lines[top] = leaving;
        }
        memcpy(Writable(up ? bottom : top), BlankRow.Cells, sizeof BlankRow.Cells);
    }

    // The rows of top to bottom move up by lines; each row that comes in at
    // the bottom is written as it arrives.
    void ScrollUp(int top, int bottom, int count) {
        SetReverse(false);  // scrolled-in rows take the current attributes on some terminals
        for (int i = 0; i < count; ++i) {
            // Each time: writing a row's last cell may have needed another
            // region.
            SetRegion(top, bottom);
            if (State.Row != bottom)
                Move(bottom, 0);
            Put(ScrollStep(Strings, true));
            State.Column = -1;  // a line feed may or may not return the carriage
            ScrollCells(top, bottom, true);
            PaintRow(bottom, bottom - count + 1 + i);
            SetReverse(false);
        }
    }

    // The rows of top to bottom move down by lines; each row that comes in
    // at the top is written as it arrives.
    void ScrollDown(int top, int bottom, int count) {
        SetReverse(false);
        for (int i = 0; i < count; ++i) {
            SetRegion(top, bottom);
            if (State.Row != top)
                Move(top, 0);
            Put(ScrollStep(Strings, false));
            ScrollCells(top, bottom, false);
            PaintRow(top, top + count - 1 - i);
            SetReverse(false);
        }
    }

    // count lines of a string that takes a number, else as many single
    // ones.
    void PutLines(const char* single, const char* counted, int count) {
        if (counted != nullptr && (count > 1 || single == nullptr)) {
            Put(Filled(counted, count));
            return;
        }
        for (int i = 0; i < count; ++i)
            Put(single);
    }

    // The rows of top to bottom move up (count > 0) or down by deleting
    // count lines at one end of them and inserting as many blank ones at
    // the other; the rows below them move away and back. The rows that come
    // in are written afterwards, like any other.
    void EditLines(int top, int bottom, int count) {
        SetReverse(false);  // inserted rows take the current attributes on some terminals
        int lines = count > 0 ? count : -count;
        Move(count > 0 ? top : bottom - lines + 1, 0);
        PutLines(Strings.DeleteLine, Strings.DeleteLines, lines);
        State.Column = -1;  // some terminals go to the left margin, some stay
        Move(count > 0 ? bottom - lines + 1 : top, 0);
        PutLines(Strings.InsertLine, Strings.InsertLines, lines);
        State.Column = -1;
        for (int i = 0; i < lines; ++i)
            ScrollCells(top, bottom, count > 0);
    }

    // Normal attributes and the normal character set, whatever another
    // program left: sgr0; the terminal's own set-up of its sets (enacs) and
    // the end of the alternate set (rmacs), which sgr0 does not always
    // include (tmux, screen, linux: "ESC [ m SI" leaves line drawing
    // designated as G0). A terminal whose strings designate sets the ISO
    // 2022 way also gets ASCII designated as G0 (ESC ( B) and G0 shifted in
    // (SI), where the strings sent do not already do so: none of its own
    // strings makes sure of both (linux's enacs designates only G1).
    void PutNormalLook() {
        const char* sent[] = {Strings.ExitAttributes, Strings.EnableCharacterSets,
                              Strings.ExitAlternateSet};
        bool designates = false, ascii = false, shiftIn = false;
        for (const char* text : sent) {
            if (text == Strings.ExitAlternateSet && Holds(Strings.ExitAttributes, text))
                continue;  // already sent with sgr0
            Put(text);
            designates = designates || DesignatesSet(text);
            ascii = ascii || Holds(text, "\033(B");
            shiftIn = shiftIn || Holds(text, "\017");
        }
        designates = designates || DesignatesSet(Strings.EnterAlternateSet);
        if (designates && !ascii)
            Put("\033(B");
        if (designates && !shiftIn)
            Put("\017");
    }

    void Paint(const HostFrame& frame, const HostScreen::Plan& plan) {
        if (!State.Known) {
            // The screen is unknown: normal attributes and character set,
            // the whole screen to scroll, and blank.
            PutNormalLook();
            State.Reverse = false;
            if (Strings.ScrollRegion != nullptr)
                Put(Filled(Strings.ScrollRegion, 0, Lines - 1));
            State.Top = 0;
            State.Bottom = Lines - 1;
            // Without a way to clear, every cell is written: the cells are
            // marked with a glyph no frame holds.
            HostCell start = {Strings.ClearScreen != nullptr ? U' ' : U'\uFFFF', false};
            Put(Strings.ClearScreen);
            State.Row = Strings.ClearScreen != nullptr ? 0 : -1;
            State.Column = State.Row;
            for (int r = 0; r < HostScreen::Rows; ++r) {
                HostCell* line = Writable(r);
                for (int c = 0; c < HostScreen::Columns; ++c)
                    line[c] = start;
            }
            State.Known = true;
        }
        if (plan.Lines != 0 &&
            !ScrollsRows(Strings, Lines, plan.Top, plan.Bottom, plan.Lines > 0)) {
            EditLines(plan.Top, plan.Bottom, plan.Lines);
        } else if (plan.Lines > 0) {
            ScrollUp(plan.Top, plan.Bottom, plan.Lines);
        } else if (plan.Lines < 0) {
            ScrollDown(plan.Top, plan.Bottom, -plan.Lines);
        }
        for (int row = 0; row < Rows; ++row)
            PaintRow(row, row);
        int row = frame.CursorRow - 1;
        int column = frame.CursorColumn - 1;
        if (frame.CursorVisible && row >= 0 && row < Rows && column >= 0 && column < Columns) {
            Move(row, column);
            if (State.CursorShown != 1)
                Put(Strings.CursorNormal);
            State.CursorShown = 1;
        } else {
            if (State.CursorShown != 0)
                Put(Strings.CursorInvisible);
            State.CursorShown = 0;
        }
    }
};

// The cells of a row that are not in its blank tail.
int RowLength(const HostCell* cells, int columns) {
    // Eight cells at a time while they are all blank, then one by one.
    int end = columns;
    while (end >= 8 && memcmp(cells + end - 8, BlankRow.Cells, 8 * sizeof(HostCell)) == 0)
        end -= 8;
    const uint32_t blank = BlankBits();
    while (end > 0 && Bits(cells[end - 1]) == blank)
        --end;
    return end;
}

// A row's key for finding where rows moved: its first glyphs. Rows with the
// same key are compared cell by cell.
uint32_t RowKey(const HostCell* cells, int columns) {
    uint32_t key = 2166136261u;
    for (int c = 0; c < columns && c < 16; ++c)
        key = (key ^ Bits(cells[c])) * 16777619u;
    return key;
}

}  // namespace

char32_t ShowableGlyph(char32_t glyph) {
    return wcwidth(static_cast<wchar_t>(glyph)) == 1 ? glyph : U'?';
}

void HostScreen::Start(const HostScreenStrings& strings, int lines, int columns,
                       HostScreenWrite write) {
    Strings = strings;
    Write = write;
    Used = 0;
    memset(FilledStrings, 0,
           sizeof FilledStrings);  // another terminal's strings may sit where these were
    Forget(lines, columns);
}

void HostScreen::Forget(int lines, int columns) {
    Lines = lines;
    RealColumns = columns;
    for (int r = 0; r < Rows; ++r)
        Shown.Line[r] = ShownCells[r];
    Shown.Known = false;
    Shown.Row = Shown.Column = -1;
    Shown.Top = Shown.Bottom = -1;
    Shown.CursorShown = -1;
    Shown.Reverse = true;  // unknown: the first Show sends sgr0
}

void HostScreen::Append(const char* bytes, size_t length) {
    while (length > 0) {
        if (Used == sizeof Buffer)
            Flush();
        size_t room = sizeof Buffer - Used;
        size_t part = length < room ? length : room;
        memcpy(Buffer + Used, bytes, part);
        Used += part;
        bytes += part;
        length -= part;
    }
}

void HostScreen::Flush() {
    if (Used > 0 && Write != nullptr)
        Write(Buffer, Used);
    Used = 0;
}

void HostScreen::Show(const HostFrame& frame, bool send) {
    if (Lines <= 0 || RealColumns <= 0 || Strings.CursorAddress == nullptr)
        return;
    const int rows = Lines < Rows ? Lines : Rows;
    const int columns = RealColumns < Columns ? RealColumns : Columns;
    int lengths[Rows];
    for (int r = 0; r < Rows; ++r)
        lengths[r] = RowLength(frame.Cells[r], columns);

    // The plans worth trying: the changed cells alone; the rows that moved
    // by the same number of lines scrolled into place first; the changed
    // rows refilled from the bottom of a region.
    Plan plans[10];
    int planCount = 0;
    plans[planCount++] = Plan{0, 0, 0};
    // Only plans the terminal can carry out: rows scrolled inside a region
    // (or as the whole screen), or lines deleted and inserted.
    auto propose = [&](const Plan& plan) {
        if (MovesRows(Strings, Lines, plan))
            plans[planCount++] = plan;
    };
    // The region kept for later moves when it costs no more now: every row
    // but the last, which on a viewer's screen is its status row.
    const int band = rows - 2;
    uint32_t keys[Rows];
    for (int r = 0; r < rows; ++r)
        keys[r] = RowKey(frame.Cells[r], columns);
    if (Shown.Known && rows >= 3) {
        bool changed[Rows];
        int firstChanged = -1, lastChanged = -1;
        for (int r = 0; r < rows; ++r) {
            const HostCell* shown = Shown.Line[r];
            changed[r] = !SameBytes(frame.Cells[r], shown, columns);
            if (changed[r]) {
                if (firstChanged < 0)
                    firstChanged = r;
                lastChanged = r;
            }
        }
        if (firstChanged < 0) {
            // Nothing moved: the plain plan only.
        } else {
            // The shift that brings the most text back into place: new row r
            // is old row r + shift. Each changed row is matched with the old
            // rows of the same key and length.
            int weights[2 * Rows] = {}, tops[2 * Rows], bottoms[2 * Rows];
            for (int r = 0; r < rows; ++r) {
                int length = lengths[r];
                if (!changed[r] || length == 0)
                    continue;
                // Rows move by at most rows - 2, and never by none.
                const int lowest = r - (rows - 2) > 0 ? r - (rows - 2) : 0;
                const int highest = r + (rows - 2) < rows - 1 ? r + (rows - 2) : rows - 1;
                for (int from = lowest; from <= highest; ++from) {
                    if (ShownLengths[from] != length || ShownKeys[from] != keys[r] || from == r)
                        continue;
                    int shift = from - r;
                    if (!SameBytes(frame.Cells[r], Shown.Line[from], length))
                        continue;
                    int low = r < from ? r : from, high = r < from ? from : r;
                    int& weight = weights[shift + Rows];
                    if (weight == 0 || low < tops[shift + Rows])
                        tops[shift + Rows] = low;
                    if (weight == 0 || high > bottoms[shift + Rows])
                        bottoms[shift + Rows] = high;
                    weight += length;
                }
            }
            int bestShift = 0, bestWeight = 0, bestTop = 0, bestBottom = 0;
            for (int shift = -(rows - 2); shift <= rows - 2; ++shift) {
                if (weights[shift + Rows] > bestWeight) {
                    bestWeight = weights[shift + Rows];
                    bestShift = shift;
                    bestTop = tops[shift + Rows];
                    bestBottom = bottoms[shift + Rows];
                }
            }
            if (bestWeight > 0) {
                propose(Plan{bestTop, bestBottom, bestShift});
                // The region already set, when it holds the moved rows.
                if (Shown.Top >= 0 && Shown.Top <= bestTop && Shown.Bottom >= bestBottom &&
                    Shown.Bottom < rows && (Shown.Top != bestTop || Shown.Bottom != bestBottom) &&
                    Shown.Bottom - Shown.Top > (bestShift > 0 ? bestShift : -bestShift)) {
                    propose(Plan{Shown.Top, Shown.Bottom, bestShift});
                }
                // The rows above the last (the text above a status row).
                if (bestBottom <= band && (bestTop != 0 || bestBottom != band) &&
                    band > (bestShift > 0 ? bestShift : -bestShift)) {
                    propose(Plan{0, band, bestShift});
                }
            }
            // Every changed row written afresh as it scrolls in, when most
            // rows changed and most of their text did not merely move.
            int height = lastChanged - firstChanged + 1;
            int changedRows = 0, changedText = 0;
            for (int r = firstChanged; r <= lastChanged; ++r) {
                if (!changed[r])
                    continue;
                ++changedRows;
                changedText += lengths[r];
            }
            if (changedRows * 2 < height || bestWeight * 2 > changedText)
                height = 0;
            if (height >= 2)
                propose(Plan{firstChanged, lastChanged, height});
            if (lastChanged == rows - 1 && height >= 3) {
                propose(Plan{firstChanged, lastChanged - 1, height - 1});
            }
            if (height >= 2 && firstChanged <= band && (firstChanged != 0 || lastChanged < band)) {
                propose(Plan{0, band, band + 1});
            }
            if (height >= 2 && Shown.Top >= 0 && Shown.Bottom < rows && Shown.Top <= firstChanged &&
                (Shown.Top != firstChanged || Shown.Bottom != lastChanged) &&
                Shown.Bottom - Shown.Top >= 1) {
                propose(Plan{Shown.Top, Shown.Bottom, Shown.Bottom - Shown.Top + 1});
            }
        }
    }

    // Each plan is counted, not sent; one that already costs more than the
    // best so far is given up. The plans that scroll go first (they are
    // usually the cheapest when they exist), the plain one last. A plan that
    // leaves every row but the last as the region is worth a few bytes more.
    //
    // Each try works on its own set of spare rows and keeps its bytes; the
    // best so far keeps its set while the next try takes the other.
    int best = 0;
    bool bestKept = false;
    State bestState = {};
    size_t bestLength = 0;
    int bestSet = 0;
    if (planCount > 1) {
        size_t bestCost = static_cast<size_t>(-1);
        int set = 0;
        for (int n = 1; n <= planCount; ++n) {
            int p = n % planCount;
            bool tried = false;
            for (int q = 1; q < n; ++q) {
                tried =
                    tried || (plans[q].Top == plans[p].Top && plans[q].Bottom == plans[p].Bottom &&
                              plans[q].Lines == plans[p].Lines);
            }
            if (tried)
                continue;
            State trial = Shown;
            Sink counter = {nullptr, 0, bestCost, TrialBytes[set], sizeof TrialBytes[set]};
            Painter painter = {
                Strings, Lines,   RealColumns,     rows,          columns,           trial, counter,
                &frame,  lengths, TrialCells[set], ShownCells[0], sizeof ShownCells, 0};
            painter.Paint(frame, plans[p]);
            if (counter.GivenUp())
                continue;
            size_t cost = counter.Count + (trial.Top == 0 && trial.Bottom == band ? 0 : 10);
            if (cost < bestCost || (cost == bestCost && p == 0)) {
                best = p;
                bestCost = cost;
                bestKept = counter.AllKept();
                bestState = trial;
                bestLength = counter.Count;
                bestSet = set;
                set = 1 - set;
            }
        }
    }
    if (bestKept) {
        // The best try's bytes go out, and the screen it left becomes the
        // screen shown: each spare row it wrote is copied into one of the
        // rows of the screen it no longer uses.
        Append(TrialBytes[bestSet], bestLength);
        auto shownRow = [this](const HostCell* line) {
            uintptr_t offset =
                reinterpret_cast<uintptr_t>(line) - reinterpret_cast<uintptr_t>(ShownCells);
            return offset < sizeof ShownCells ? static_cast<int>(offset / sizeof ShownCells[0])
                                              : -1;
        };
        bool used[Rows] = {};
        for (int r = 0; r < Rows; ++r) {
            int shown = shownRow(bestState.Line[r]);
            if (shown >= 0)
                used[shown] = true;
        }
        int free = 0;
        for (int r = 0; r < Rows; ++r) {
            HostCell* line = bestState.Line[r];
            if (shownRow(line) >= 0)
                continue;
            while (used[free])
                ++free;
            used[free] = true;
            memcpy(ShownCells[free], line, sizeof ShownCells[free]);
            bestState.Line[r] = ShownCells[free];
        }
        Shown = bestState;
    } else {
        Sink out = {this, 0, 0, nullptr, 0};
        Painter painter = {Strings, Lines,   RealColumns, rows,    columns, Shown, out,
                           &frame,  lengths, nullptr,     nullptr, 0,       0};
        painter.Paint(frame, plans[best]);
    }
    if (send)
        Flush();
    // The rows now show the frame's: their keys and lengths are the frame's,
    // for the next search for rows that moved.
    for (int r = 0; r < rows; ++r) {
        ShownKeys[r] = keys[r];
        ShownLengths[r] = lengths[r];
    }
}

void HostScreen::Bell() {
    if (Strings.Bell != nullptr)
        Append(Strings.Bell, strlen(Strings.Bell));
    Flush();
}

void HostScreen::Leave(const char* after, size_t length) {
    if (Lines > 0) {
        Sink out = {this, 0, 0, nullptr, 0};
        const int rows = Lines < Rows ? Lines : Rows;
        const int columns = RealColumns < Columns ? RealColumns : Columns;
        Painter painter = {Strings, Lines,   RealColumns, rows,    columns, Shown, out,
                           nullptr, nullptr, nullptr,     nullptr, 0,       0};
        painter.SetReverse(false);
        if (Strings.ScrollRegion != nullptr && (Shown.Top != 0 || Shown.Bottom != Lines - 1)) {
            painter.SetRegion(0, Lines - 1);
        }
        if (Strings.CursorAddress != nullptr)
            painter.Move(Lines - 1, 0);
        if (Shown.CursorShown != 1)
            painter.Put(Strings.CursorNormal);
        Shown.CursorShown = 1;
    }
    if (after != nullptr)
        Append(after, length);
    Flush();
}

HostScreenStrings HostScreenStringsOfTerminal() {
    auto text = [](const char* name) -> const char* {
        char* value = tigetstr(const_cast<char*>(name));
        if (value == nullptr || value == reinterpret_cast<char*>(-1) || *value == '\0')
            return nullptr;
        return value;
    };
    HostScreenStrings strings = {};
    strings.CursorAddress = text("cup");
    strings.CursorHome = text("home");
    strings.ClearScreen = text("clear");
    strings.ClearToEnd = text("el");
    strings.ScrollRegion = text("csr");
    strings.ScrollForward = text("ind");
    strings.ScrollReverse = text("ri");
    strings.CursorDown = text("cud1");
    strings.CarriageReturn = text("cr");
    strings.ColumnAddress = text("hpa");
    strings.EnterReverse = text("rev");
    strings.ExitAttributes = text("sgr0");
    strings.CursorInvisible = text("civis");
    strings.CursorNormal = text("cnorm");
    strings.Bell = text("bel");
    strings.CursorLeft = text("cub1");
    strings.ScrollForwardBy = text("indn");
    strings.ScrollReverseBy = text("rin");
    strings.InsertLine = text("il1");
    strings.InsertLines = text("il");
    strings.DeleteLine = text("dl1");
    strings.DeleteLines = text("dl");
    strings.InsertCharacter = text("ich1");
    strings.InsertCharacters = text("ich");
    strings.EnterInsert = text("smir");
    strings.ExitInsert = text("rmir");
    strings.MarginsOff = text("rmam");
    strings.MarginsOn = text("smam");
    strings.EnableCharacterSets = text("enacs");
    strings.EnterAlternateSet = text("smacs");
    strings.ExitAlternateSet = text("rmacs");
    strings.AutoMargins = tigetflag(const_cast<char*>("am")) > 0;
    strings.WrapGlitch = tigetflag(const_cast<char*>("xenl")) > 0;
    return strings;
}
