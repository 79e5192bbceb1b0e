// The Z-100 screen's console controls beyond the terminal interface of
// core/Terminal.h. The viewer core uses none of them; with the eleven of the
// interface they make the module's full set of console controls.
#pragma once

#include <stdint.h>

void CursorHome();  // ESC H: cursor to row 1, column 1
void ClearEOS();    // ESC J: erase from the cursor to the end of the screen
void DeleteLine();  // ESC M: delete the cursor row; the rows below move up
// ESC m, foreground + 30h, background + 30h; each colour at most 207.
void SetColors(uint8_t foreground, uint8_t background);
void GraphicsOn();    // ESC F: enter graphics mode
void GraphicsOff();   // ESC G: exit graphics mode
void ReverseIndex();  // ESC I: cursor up one row; at the top the text scrolls down
void WrapOff();       // ESC w: discard characters written beyond the end of a line
void WrapOn();        // ESC v: wrap to the next line at the end of a line
