// Z100Scrn: the screen half of the terminal interface on the Zenith Z-100.
//
// The module draws nothing itself and keeps no state: every character and
// every byte of every control sequence goes to the console through the
// monitor ROM's character output, and the console places, moves, scrolls,
// clears and keeps its 25th line.
#include "term/z100/Z100Scrn.h"

#include "core/Terminal.h"
#include "core/Text.h"
#include "platform/Z100Graphics.h"
#include "platform/Z100Rom.h"

namespace {

constexpr uint8_t Esc = 0x1B;
constexpr uint8_t CarriageReturn = 0x0D;
constexpr uint8_t LineFeed = 0x0A;

// Direct cursor addressing and the colour command carry their values as one
// byte each, offset so that they are printable.
constexpr uint8_t CursorOffset = 31;
constexpr uint8_t ColorOffset = 0x30;

// What a character shows as where the console has no glyph for it: the
// graphic small square.
constexpr uint8_t SubstituteGraphic = 0x5E;

void SendEscape(uint8_t letter) {
    WriteChar(Esc);
    WriteChar(letter);
}

}  // namespace

// Nothing to prepare when the program is loaded: the console is ready.
void TerminalStartUp() {}

// The byte reaches the console whatever it is; the console acts on its own
// control codes and escape sequences.
void WriteChar(uint8_t ch) {
    MonitorOutputChar(ch);
}

void WriteString(const char* text, size_t size) {
    const size_t length = TextLength(text, size);
    for (size_t i = 0; i < length; ++i) {
        WriteChar(static_cast<uint8_t>(text[i]));
    }
}

// ESC p, the characters, ESC q: the console shows them in reverse video.
void WriteMarked(const char* text, size_t size) {
    SendEscape('p');
    for (size_t i = 0; i < size; ++i)
        WriteChar(static_cast<uint8_t>(text[i]));
    SendEscape('q');
}

// A printable ASCII character as it is; any other as the console's graphic
// symbol for it, between ESC F and ESC G, or as the substitute.
void WriteGlyph(uint32_t character) {
    if (character >= 0x20 && character < 0x7F) {
        WriteChar(static_cast<uint8_t>(character));
        return;
    }
    const int graphic = Z100GraphicFor(static_cast<char32_t>(character));
    GraphicsOn();
    WriteChar(graphic > 0 ? static_cast<uint8_t>(graphic) : SubstituteGraphic);
    GraphicsOff();
}

void WriteMarkedGlyph(uint32_t character) {
    SendEscape('p');
    WriteGlyph(character);
    SendEscape('q');
}

void WriteLn() {
    WriteChar(CarriageReturn);
    WriteChar(LineFeed);
}

// ESC E: clears the display and homes the cursor.
void ClearScreen() {
    SendEscape('E');
}

void CursorHome() {
    SendEscape('H');
}

void ClearEOS() {
    SendEscape('J');
}

void ClearEOL() {
    SendEscape('K');
}

void InsertLine() {
    SendEscape('L');
}

void DeleteLine() {
    SendEscape('M');
}

// ESC Y, row + 31, column + 31: the row goes first.
void GotoXY(uint16_t column, uint16_t row) {
    SendEscape('Y');
    WriteChar(static_cast<uint8_t>(row + CursorOffset));
    WriteChar(static_cast<uint8_t>(column + CursorOffset));
}

void SetColors(uint8_t foreground, uint8_t background) {
    SendEscape('m');
    WriteChar(static_cast<uint8_t>(foreground + ColorOffset));
    WriteChar(static_cast<uint8_t>(background + ColorOffset));
}

void GraphicsOn() {
    SendEscape('F');
}

void GraphicsOff() {
    SendEscape('G');
}

void ReverseIndex() {
    SendEscape('I');
}

// ESC x 1: set mode 1, the 25th line.
void InitScreen() {
    SendEscape('x');
    WriteChar('1');
}

// ESC y 1: reset mode 1; the console is back to 24 lines.
void ResetScreen() {
    SendEscape('y');
    WriteChar('1');
}

void SaveCursor() {
    SendEscape('j');
}

void RestoreCursor() {
    SendEscape('k');
}

void WrapOff() {
    SendEscape('w');
}

void WrapOn() {
    SendEscape('v');
}
