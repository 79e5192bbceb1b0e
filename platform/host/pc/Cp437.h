// Code page 437: the character set of the IBM PC's display adapters, as
// Unicode, so that the host can show every byte of the emulated screen as the
// PC's display shows it, control codes included.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The glyph the PC's display shows for each character byte. 00h shows as a
// blank; 01h to 1Fh and 7Fh are the display's pictures (smileys, card suits,
// arrows, the house), never control codes.
extern const char32_t Cp437Glyphs[256];

// The byte 80h to FFh whose glyph is the given character, or -1 when code
// page 437 has none there (the PC's keyboard types accented letters and
// line-drawing characters by it).
int Cp437HighByteFor(char32_t glyph);
