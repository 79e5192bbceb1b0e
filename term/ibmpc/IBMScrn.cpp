// IBMScrn: the screen operations on the IBM PC. Characters go straight into
// the text video memory; the BIOS moves the hardware cursor and scrolls or
// blanks rectangles; the bell goes out through DOS.
//
// Column 80 is never written, so that a row written to its end never makes
// the display wrap: rows show at most 79 characters.

#include "core/Terminal.h"
#include "core/Text.h"
#include "platform/Bios.h"
#include "platform/Cp437.h"
#include "platform/Dos.h"

namespace {

constexpr uint8_t NormalAttribute = 0x07;   // light grey on black
constexpr uint8_t ReverseAttribute = 0x70;  // black on light grey
constexpr uint16_t BytesPerRow = 160;
// What a character shows as where code page 437 has no glyph for it: the
// small black square.
constexpr uint8_t SubstituteGlyph = 0xFE;

uint16_t VideoSegment = 0xB800;
uint16_t CursorRow = 1;
uint16_t CursorColumn = 1;
uint16_t SavedRow = 1;
uint16_t SavedColumn = 1;

// INT 10h, AH = 02h: the hardware cursor follows the layer's cursor.
void PlaceCursor() {
    BiosSetCursor(0, static_cast<uint8_t>(CursorRow - 1), static_cast<uint8_t>(CursorColumn - 1));
}

// INT 10h, AH = 03h: the layer's cursor takes the hardware cursor's place.
void FetchCursor() {
    uint8_t row = 0;
    uint8_t column = 0;
    BiosReadCursor(0, row, column);
    CursorRow = static_cast<uint16_t>(row + 1);
    CursorColumn = static_cast<uint16_t>(column + 1);
}

// Stores the character byte of a cell; its attribute stays as it is.
void StoreCharacter(uint16_t row, uint16_t column, uint8_t ch) {
    uint16_t offset = static_cast<uint16_t>((row - 1) * BytesPerRow + (column - 1) * 2);
    PokeVideo(VideoSegment, offset, ch);
}

// Stores a whole cell: the character and its attribute.
void StoreCell(uint16_t row, uint16_t column, uint8_t ch, uint8_t attribute) {
    uint16_t offset = static_cast<uint16_t>((row - 1) * BytesPerRow + (column - 1) * 2);
    PokeVideo(VideoSegment, offset, ch);
    PokeVideo(VideoSegment, static_cast<uint16_t>(offset + 1), attribute);
}

void PutGlyph(uint8_t ch) {
    if (CursorColumn >= ScreenColumns)
        return;
    StoreCharacter(CursorRow, CursorColumn, ch);
    ++CursorColumn;
    PlaceCursor();
}

// Rows 1 to 24 move up by one; row 25 stays.
void ScrollTextUp() {
    BiosScrollUp(1, NormalAttribute, 0, 0, LastTextRow - 1, ScreenColumns - 1);
}

void LineFeed() {
    if (CursorRow == LastTextRow) {
        ScrollTextUp();
        CursorRow = LastTextRow;
        CursorColumn = 1;
    } else if (CursorRow >= StatusRow) {
        // Only among the start-up messages, when the system left its cursor on
        // the bottom row: the whole screen moves up, as console output does.
        BiosScrollUp(1, NormalAttribute, 0, 0, StatusRow - 1, ScreenColumns - 1);
        CursorRow = StatusRow;
    } else {
        ++CursorRow;
    }
    PlaceCursor();
}

void CarriageReturn() {
    CursorColumn = 1;
    PlaceCursor();
}

void Backspace() {
    if (CursorColumn > 1)
        --CursorColumn;
    PlaceCursor();
}

// Tab stops are the columns that are multiples of 8, and column 80.
void TabForward() {
    while (CursorColumn % 8 != 0 && CursorColumn < ScreenColumns)
        PutGlyph(' ');
    PlaceCursor();
}

}  // namespace

// The start-up step: the monochrome adapter's memory in mode 7, else the
// colour adapter's, switching to 80-column text when the mode is not.
void TerminalStartUp() {
    uint8_t mode = BiosVideoMode();
    if (mode == 7) {
        VideoSegment = 0xB000;
    } else {
        VideoSegment = 0xB800;
        if (mode != 2 && mode != 3)
            BiosSetVideoMode(2);
    }
    FetchCursor();
    SavedRow = CursorRow;
    SavedColumn = CursorColumn;
}

void InitScreen() {}

void ResetScreen() {}

void ClearScreen() {
    BiosScrollUp(0, NormalAttribute, 0, 0, StatusRow - 1, ScreenColumns - 1);
    CursorRow = 1;
    CursorColumn = 1;
    PlaceCursor();
}

void GotoXY(uint16_t column, uint16_t row) {
    if (column >= 1 && column <= ScreenColumns)
        CursorColumn = column;
    if (row >= 1 && row <= StatusRow)
        CursorRow = row;
    PlaceCursor();
}

void ClearEOL() {
    for (uint16_t column = CursorColumn; column < ScreenColumns; ++column) {
        StoreCharacter(CursorRow, column, ' ');
    }
    PlaceCursor();
}

// INT 10h, AX = 0701h over rows CursorRow to 24: a blank row opens at the
// cursor. The hardware cursor catches up with the next operation that places it.
void InsertLine() {
    BiosScrollDown(1, NormalAttribute, static_cast<uint8_t>(CursorRow - 1), 0, LastTextRow - 1,
                   ScreenColumns - 1);
    CursorColumn = 1;
}

void SaveCursor() {
    SavedRow = CursorRow;
    SavedColumn = CursorColumn;
}

void RestoreCursor() {
    CursorRow = SavedRow;
    CursorColumn = SavedColumn;
    PlaceCursor();
}

void WriteChar(uint8_t ch) {
    switch (ch) {
    case 7: DosDirectConsoleOutput(7); break;  // bell
    case 8: Backspace(); break;
    case 9: TabForward(); break;
    case 10: LineFeed(); break;
    case 13: CarriageReturn(); break;
    default: PutGlyph(ch); break;
    }
}

// The cells take the reverse attribute, under the same rule as PutGlyph:
// column 80 is never written.
void WriteMarked(const char* text, size_t size) {
    for (size_t i = 0; i < size && CursorColumn < ScreenColumns; ++i) {
        StoreCell(CursorRow, CursorColumn, static_cast<uint8_t>(text[i]), ReverseAttribute);
        ++CursorColumn;
    }
    PlaceCursor();
}

// The byte whose glyph is the character goes into the cell, as any glyph
// does: a picture of the control range (the smiley, the arrows) is stored,
// never acted on.
void WriteGlyph(uint32_t character) {
    const int byte = Cp437ByteFor(static_cast<char32_t>(character));
    PutGlyph(byte > 0 ? static_cast<uint8_t>(byte) : SubstituteGlyph);
}

// The glyph's byte with the reverse attribute, column 80 never written.
void WriteMarkedGlyph(uint32_t character) {
    if (CursorColumn >= ScreenColumns)
        return;
    const int byte = Cp437ByteFor(static_cast<char32_t>(character));
    StoreCell(CursorRow, CursorColumn, byte > 0 ? static_cast<uint8_t>(byte) : SubstituteGlyph,
              ReverseAttribute);
    ++CursorColumn;
    PlaceCursor();
}

void WriteLn() {
    CarriageReturn();
    LineFeed();
}

void WriteString(const char* text, size_t size) {
    const size_t length = TextLength(text, size);
    for (size_t i = 0; i < length; ++i)
        WriteChar(static_cast<uint8_t>(text[i]));
}
