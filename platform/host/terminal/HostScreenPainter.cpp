// The painter: the bytes of one plan, written into the plan's bytes while the
// state of the real terminal follows them cell by cell.
#include <string.h>

#include "platform/host/terminal/HostScreenParts.h"
#include "platform/host/terminal/HostTerminfo.h"
#include "platform/host/terminal/HostUtf8.h"

namespace {

constexpr int FrameColumns = HostScreen::FrameColumns;

uint32_t ReverseBit() {
    return Bits(HostCell{0, true});
}
uint32_t GlyphBits() {
    return Bits(HostCell{0x7FFFFFFF, false});
}

// Each glyph's UTF-8 form, worked out the first time it is shown: a screen
// holds few distinct glyphs, and the width check is the costly part.
struct GlyphBytes {
    char32_t Glyph;
    uint8_t Length;  // 0: not worked out yet
    char Bytes[4];
};
GlyphBytes GlyphCache[512];

const GlyphBytes& EncodedGlyph(char32_t glyph) {
    GlyphBytes& entry = GlyphCache[(glyph ^ (glyph >> 9)) & 511];
    if (entry.Length == 0 || entry.Glyph != glyph) {
        entry.Glyph = glyph;
        entry.Length = static_cast<uint8_t>(EncodeUtf8(ShowableGlyph(glyph), entry.Bytes));
    }
    return entry;
}

// A row of blanks, to copy into a row that scrolls in.
struct BlankCells {
    HostCell Cells[FrameColumns];
    BlankCells() {
        for (HostCell& cell : Cells)
            cell = HostCell{U' ', false};
    }
} const BlankRow;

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

}  // namespace

bool CanCarryOut(const HostScreenStrings& strings, int terminalLines,
                 const HostScreen::Plan& plan) {
    return plan.Shift == 0 ||
           ScrollsRows(strings, terminalLines, plan.Top, plan.Bottom, plan.Shift > 0) ||
           EditsLines(strings);
}

void Painter::Paint(const HostFrame& frame, const HostScreen::RowSketches& sketches,
                    const HostScreen::Plan& plan) {
    Frame = &frame;
    Sketches = &sketches;
    if (!Screen.Known)
        DrawUnknownScreen();
    if (plan.Shift != 0 &&
        !ScrollsRows(Strings, Size.TerminalLines, plan.Top, plan.Bottom, plan.Shift > 0)) {
        EditLines(plan.Top, plan.Bottom, plan.Shift);
    } else if (plan.Shift > 0) {
        ScrollUp(plan.Top, plan.Bottom, plan.Shift);
    } else if (plan.Shift < 0) {
        ScrollDown(plan.Top, plan.Bottom, -plan.Shift);
    }
    for (int row = 0; row < Size.VisibleRows; ++row)
        PaintRow(row, row);
    ShowCursor(frame);
}

void Painter::Leave() {
    SetReverse(false);
    SetRegion(0, Size.TerminalLines - 1);
    if (Strings.CursorAddress != nullptr)
        Move(Size.TerminalLines - 1, 0);
    if (Screen.CursorVisible != 1)
        Put(Strings.CursorNormal);
    Screen.CursorVisible = 1;
}

// The screen is unknown: normal attributes and character set, the whole
// screen to scroll, and blank. Without a way to clear, every cell is
// written: the cells are marked with a glyph no frame holds.
void Painter::DrawUnknownScreen() {
    PutNormalLook();
    Screen.Reverse = false;
    if (Strings.ScrollRegion != nullptr)
        Put(Filled(Strings.ScrollRegion, 0, Size.TerminalLines - 1));
    Screen.RegionTop = 0;
    Screen.RegionBottom = Size.TerminalLines - 1;
    HostCell start = {Strings.ClearScreen != nullptr ? U' ' : U'\uFFFF', false};
    Put(Strings.ClearScreen);
    Screen.CursorRow = Strings.ClearScreen != nullptr ? 0 : -1;
    Screen.CursorColumn = Screen.CursorRow;
    for (int r = 0; r < HostScreen::FrameRows; ++r) {
        HostCell* line = Screen.Row(r);
        for (int c = 0; c < FrameColumns; ++c)
            line[c] = start;
    }
    Screen.Known = true;
}

// Normal attributes and the normal character set, whatever another program
// left: sgr0; the terminal's own set-up of its sets (enacs) and the end of
// the alternate set (rmacs), which sgr0 does not always include (tmux,
// screen, linux: "ESC [ m SI" leaves line drawing designated as G0). A
// terminal whose strings designate sets the ISO 2022 way also gets ASCII
// designated as G0 (ESC ( B) and G0 shifted in (SI), where the strings sent
// do not already do so: none of its own strings makes sure of both (linux's
// enacs designates only G1).
void Painter::PutNormalLook() {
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

void Painter::ShowCursor(const HostFrame& frame) {
    int row = frame.CursorRow - 1;
    int column = frame.CursorColumn - 1;
    if (frame.CursorVisible && row >= 0 && row < Size.VisibleRows && column >= 0 &&
        column < Size.VisibleColumns) {
        Move(row, column);
        if (Screen.CursorVisible != 1)
            Put(Strings.CursorNormal);
        Screen.CursorVisible = 1;
    } else {
        if (Screen.CursorVisible != 0)
            Put(Strings.CursorInvisible);
        Screen.CursorVisible = 0;
    }
}

namespace {

// One row down, where that does not scroll: cud1, or a line feed where the
// terminal's scroll forward is one (a line feed scrolls only at the bottom
// of the region and otherwise moves down) and cud1 is longer (ansi's is
// "ESC [B").
const char* RowDown(const HostScreenStrings& strings) {
    const char* down = strings.CursorDown;
    const char* feed = strings.ScrollForward;
    if (feed != nullptr && strcmp(feed, "\n") == 0 && (down == nullptr || strlen(down) > 1))
        return feed;
    return down;
}

// The bytes a control string sends: without its padding marks.
size_t SentLength(const char* text) {
    size_t length = 0;
    while (text != nullptr && *text != '\0') {
        const char* after = nullptr;
        const char* mark = PaddingMark(text, after);
        length += static_cast<size_t>(mark - text);
        text = after;
    }
    return length;
}

}  // namespace

// Moves the cursor the cheapest way the terminal has: within the row a
// carriage return, one column left, or a column address; to the start of a
// row below, a carriage return (where the cursor is not at column 0 already)
// and a row down for each row, where none of
// them scrolls (column 0 whatever the terminal does with a line feed's
// column) and that is shorter than the cursor address; else the cursor
// address (home for the top left corner).
void Painter::Move(int row, int column) {
    if (Screen.CursorRow == row && Screen.CursorColumn == column)
        return;
    const char* sent = nullptr;
    if (Screen.CursorRow == row) {
        if (column == 0 && Strings.CarriageReturn != nullptr) {
            sent = Strings.CarriageReturn;
        } else if (column == Screen.CursorColumn - 1 && Strings.CursorLeft != nullptr) {
            sent = Strings.CursorLeft;
        } else if (Strings.ColumnAddress != nullptr) {
            sent = Filled(Strings.ColumnAddress, column);
        }
    } else if (Screen.CursorRow >= 0 && row > Screen.CursorRow && column == 0 &&
               row < Size.TerminalLines && RowDown(Strings) != nullptr &&
               Strings.CarriageReturn != nullptr &&
               (row == Screen.CursorRow + 1
                    ? Screen.CursorRow != Screen.RegionBottom
                    : Screen.RegionBottom >= 0 &&
                          (Screen.CursorRow > Screen.RegionBottom || row <= Screen.RegionBottom))) {
        // None of the rows left is the region's bottom, where a row down
        // may scroll.
        const int rows = row - Screen.CursorRow;
        const char* down = RowDown(Strings);
        // From column 0 no return is needed: a row down keeps the column or
        // returns the carriage, and either way it stays 0.
        const bool returnFirst = Screen.CursorColumn != 0;
        const size_t downs = (returnFirst ? SentLength(Strings.CarriageReturn) : 0) +
                             static_cast<size_t>(rows) * SentLength(down);
        const char* address =
            Strings.CursorAddress != nullptr ? Filled(Strings.CursorAddress, row, column) : nullptr;
        if (rows == 1 || address == nullptr || downs < SentLength(address)) {
            if (returnFirst)
                Put(Strings.CarriageReturn);
            for (int i = 1; i < rows; ++i)
                Put(down);
            sent = down;
        } else {
            sent = address;
        }
    }
    if (sent == nullptr && row == 0 && column == 0 && Strings.CursorHome != nullptr)
        sent = Strings.CursorHome;
    Put(sent != nullptr ? sent : Filled(Strings.CursorAddress, row, column));
    Screen.CursorRow = row;
    Screen.CursorColumn = column;
}

// Reverse video only where sgr0 can end it: once on, it would stay on over
// every row drawn after the status row, and over the shell's screen after
// the program. Such a terminal shows the screen in normal video.
void Painter::SetReverse(bool reverse) {
    if (Screen.Reverse == reverse || (reverse && Strings.ExitAttributes == nullptr))
        return;
    Put(reverse ? Strings.EnterReverse : Strings.ExitAttributes);
    Screen.Reverse = reverse;
}

// csr: most terminals put the cursor home, some leave it. A terminal
// without it keeps the whole screen as its region.
void Painter::SetRegion(int top, int bottom) {
    if ((Screen.RegionTop == top && Screen.RegionBottom == bottom) ||
        Strings.ScrollRegion == nullptr) {
        return;
    }
    Put(Filled(Strings.ScrollRegion, top, bottom));
    Screen.RegionTop = top;
    Screen.RegionBottom = bottom;
    Screen.CursorRow = -1;
    Screen.CursorColumn = -1;
}

// Puts a glyph where the cursor stands, without moving it first.
void Painter::PutGlyph(const HostCell& cell) {
    SetReverse(cell.Reverse);
    const GlyphBytes& glyph = EncodedGlyph(cell.Glyph);
    Out.Put(glyph.Bytes, glyph.Length);
}

// Writes the cells from..to - 1 of a row, none of them in the last column,
// as one string.
void Painter::WriteRun(int row, int from, int to, const HostCell* cells) {
    Move(row, from);
    char text[FrameColumns * 4];
    size_t length = 0;
    const uint32_t reverseBit = ReverseBit(), glyphBits = GlyphBits();
    uint32_t reverse = Screen.Reverse ? reverseBit : 0;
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
    memcpy(Screen.Row(row) + from, cells + from, sizeof(HostCell) * static_cast<size_t>(to - from));
    Screen.CursorColumn = to;
}

// Writes the cell of the last column, given the cells of its row. A
// terminal that wraps as soon as its last column is written would scroll
// when that column is on the region's bottom row or the screen's: such a
// cell is written in a way that does not wrap. A terminal without one
// leaves the bottom right corner alone, and for a region's bottom row makes
// the whole screen the region.
void Painter::WriteLastCell(int row, int column, const HostCell* cells) {
    bool wrapsAtOnce = Strings.AutoMargins && !Strings.WrapGlitch;
    bool wrapScrolls = row == Size.TerminalLines - 1 || row == Screen.RegionBottom;
    if (wrapsAtOnce && wrapScrolls && WriteWithoutWrap(row, column, cells))
        return;
    if (wrapsAtOnce && wrapScrolls) {
        if (row == Size.TerminalLines - 1)
            return;
        SetRegion(0, Size.TerminalLines - 1);
    }
    Move(row, column);
    PutGlyph(cells[column]);
    Screen.Row(row)[column] = cells[column];
    // At the margin: where the next glyph goes depends on the terminal.
    Screen.CursorRow = -1;
    Screen.CursorColumn = -1;
}

// Writes the last column's cell without the wrap, where the terminal has a
// way: with the automatic margins off for it; else the cell is written one
// column early and the cell before it inserted in front, which pushes it
// into the last column (in insert mode, the way a terminal that has it
// inserts; or by inserting a blank). Insert mode and the inserted blank
// need the column before.
bool Painter::WriteWithoutWrap(int row, int column, const HostCell* cells) {
    const HostCell& cell = cells[column];
    if (Strings.MarginsOff != nullptr && Strings.MarginsOn != nullptr) {
        Move(row, column);
        SetReverse(cell.Reverse);
        Put(Strings.MarginsOff);
        PutGlyph(cell);
        Put(Strings.MarginsOn);
        Screen.Row(row)[column] = cell;
        Screen.CursorRow = -1;  // on the last column, or wherever the terminal keeps it
        Screen.CursorColumn = -1;
        return true;
    }
    bool insertMode = Strings.EnterInsert != nullptr && Strings.ExitInsert != nullptr;
    bool insertBlank = Strings.InsertCharacter != nullptr || Strings.InsertCharacters != nullptr;
    if (column == 0 || (!insertMode && !insertBlank))
        return false;
    const HostCell& before = cells[column - 1];
    Move(row, column - 1);
    PutGlyph(cell);
    Screen.CursorColumn = column;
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
    HostCell* line = Screen.Row(row);
    line[column - 1] = before;
    line[column] = cell;
    Screen.CursorColumn = column;
    return true;
}

// A gap of up to this many unchanged cells between two changed runs of a
// row is written again rather than moved over: moving is a column address
// (ESC [ n G, 4 or 5 bytes on most terminals), and three cells of text cost
// three bytes.
constexpr int GapRewritten = 3;

// Brings one row up to date from the frame's row source: the cells that
// changed, in runs (gaps of up to GapRewritten unchanged cells written
// again), the last column on its own (for the margin), and the rest of the
// row erased at once where it turned blank and erasing costs fewer bytes
// than the blanks.
void Painter::PaintRow(int row, int source) {
    const HostCell* cells = Frame->Cells[source];
    const HostCell* drawn = Screen.Row(row);
    const int columns = Size.VisibleColumns;
    if (Out.GivenUp() || SameCells(cells, drawn, columns))
        return;
    int first = 0;
    while (first < columns && SameCell(cells[first], drawn[first]))
        ++first;
    if (first == columns)
        return;
    int last = columns - 1;
    while (SameCell(cells[last], drawn[last]))
        --last;
    const int textEnd = Sketches->Length[source];  // the row's blank tail starts here
    int eraseFrom = -1;
    if (Strings.ClearToEnd != nullptr && last >= textEnd) {
        int from = first > textEnd ? first : textEnd;
        size_t cost =
            Length(Strings.ClearToEnd) + (Screen.Reverse ? Length(Strings.ExitAttributes) : 0);
        if (cost < static_cast<size_t>(last - from + 1)) {
            eraseFrom = from;
            last = from - 1;
        }
    }
    const int runLimit = last < Size.TerminalColumns - 1 ? last : Size.TerminalColumns - 2;
    int column = first;
    while (column <= runLimit) {
        if (SameCell(cells[column], drawn[column])) {
            ++column;
            continue;
        }
        int runEnd = column + 1;  // the run is column to runEnd - 1
        int unchanged = 0;
        for (int c = runEnd; c <= runLimit && unchanged <= GapRewritten; ++c) {
            if (SameCell(cells[c], drawn[c])) {
                ++unchanged;
            } else {
                unchanged = 0;
                runEnd = c + 1;
            }
        }
        WriteRun(row, column, runEnd, cells);
        column = runEnd;
    }
    for (; column <= last; ++column) {
        if (!SameCell(cells[column], drawn[column]))
            WriteLastCell(row, column, cells);
    }
    if (eraseFrom >= 0) {
        Move(row, eraseFrom);
        SetReverse(false);
        Put(Strings.ClearToEnd);
        memcpy(Screen.Row(row) + eraseFrom, BlankRow.Cells,
               sizeof(HostCell) * static_cast<size_t>(columns - eraseFrom));
    }
}

// The rows of top to bottom move by one, as the terminal moved them: the
// row that leaves comes in blank at the other end.
void Painter::TurnRows(int top, int bottom, bool up) {
    uint8_t* slots = Screen.Slot;
    uint8_t leaving = up ? slots[top] : slots[bottom];
    size_t moving = static_cast<size_t>(bottom - top);
    if (up) {
        memmove(slots + top, slots + top + 1, moving);
        slots[bottom] = leaving;
    } else {
        memmove(slots + top + 1, slots + top, moving);
        slots[top] = leaving;
    }
    memcpy(Screen.Row(up ? bottom : top), BlankRow.Cells, sizeof BlankRow.Cells);
}

// The rows of top to bottom move up by count lines inside the region; each
// row that comes in at the bottom is written as it arrives.
void Painter::ScrollUp(int top, int bottom, int count) {
    SetReverse(false);  // scrolled-in rows take the current attributes on some terminals
    for (int i = 0; i < count; ++i) {
        // Each time: writing a row's last cell may have needed another
        // region.
        SetRegion(top, bottom);
        if (Screen.CursorRow != bottom)
            Move(bottom, 0);
        Put(ScrollStep(Strings, true));
        Screen.CursorColumn = -1;  // a line feed may or may not return the carriage
        TurnRows(top, bottom, true);
        PaintRow(bottom, bottom - count + 1 + i);
        SetReverse(false);
    }
}

// The rows of top to bottom move down by count lines inside the region;
// each row that comes in at the top is written as it arrives.
void Painter::ScrollDown(int top, int bottom, int count) {
    SetReverse(false);
    for (int i = 0; i < count; ++i) {
        SetRegion(top, bottom);
        if (Screen.CursorRow != top)
            Move(top, 0);
        Put(ScrollStep(Strings, false));
        TurnRows(top, bottom, false);
        PaintRow(top, top + count - 1 - i);
        SetReverse(false);
    }
}

// count lines of a string that takes a number, else as many single ones.
void Painter::PutLines(const char* single, const char* counted, int count) {
    if (counted != nullptr && (count > 1 || single == nullptr)) {
        Put(Filled(counted, count));
        return;
    }
    for (int i = 0; i < count; ++i)
        Put(single);
}

// The rows of top to bottom move up (count > 0) or down by deleting count
// lines at one end of them and inserting as many blank ones at the other;
// the rows below them move away and back. The rows that come in are written
// afterwards, like any other.
void Painter::EditLines(int top, int bottom, int count) {
    SetReverse(false);  // inserted rows take the current attributes on some terminals
    int moved = count > 0 ? count : -count;
    // Lines are deleted and inserted at the cursor's row, whatever its
    // column.
    const int deleteAt = count > 0 ? top : bottom - moved + 1;
    const int insertAt = count > 0 ? bottom - moved + 1 : top;
    if (Screen.CursorRow != deleteAt)
        Move(deleteAt, 0);
    PutLines(Strings.DeleteLine, Strings.DeleteLines, moved);
    // Some terminals go to the left margin, some stay: from column 0 both
    // leave the cursor there.
    if (Screen.CursorColumn != 0)
        Screen.CursorColumn = -1;
    if (Screen.CursorRow != insertAt)
        Move(insertAt, 0);
    PutLines(Strings.InsertLine, Strings.InsertLines, moved);
    if (Screen.CursorColumn != 0)
        Screen.CursorColumn = -1;
    for (int i = 0; i < moved; ++i)
        TurnRows(top, bottom, count > 0);
}
