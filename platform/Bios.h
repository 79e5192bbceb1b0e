// The IBM PC BIOS services and memory that vuer-ibm uses.
// Rows and columns here are the BIOS's own: counted from 0.
#pragma once

#include <stdint.h>

// INT 10h, AH = 00h: set the video mode (AL).
void BiosSetVideoMode(uint8_t mode);

// INT 10h, AH = 02h: set the cursor position of a display page (BH, DH, DL).
void BiosSetCursor(uint8_t page, uint8_t row, uint8_t column);

// INT 10h, AH = 03h: read the cursor position of a display page (DH, DL).
void BiosReadCursor(uint8_t page, uint8_t& row, uint8_t& column);

// INT 10h, AH = 06h: scroll a window up by AL lines (0 blanks the window),
// filling the exposed rows with blanks of attribute BH; CH,CL to DH,DL.
void BiosScrollUp(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                  uint8_t right);

// INT 10h, AH = 07h: scroll a window down; arguments as BiosScrollUp.
void BiosScrollDown(uint8_t lines, uint8_t attribute, uint8_t top, uint8_t left, uint8_t bottom,
                    uint8_t right);

// INT 16h, AH = 00h: wait for a key and take it from the keyboard buffer.
// The scan code is in the high byte (AH), the character in the low byte (AL).
uint16_t BiosReadKey();

// The BIOS data area's current video mode byte, 0040h:0049h.
uint8_t BiosVideoMode();

// Stores one byte of text video memory at segment:offset (segment B000h or
// B800h; each cell is a character byte followed by an attribute byte).
void PokeVideo(uint16_t segment, uint16_t offset, uint8_t value);
