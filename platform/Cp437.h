// Code page 437: the character set of the IBM PC's display adapters, as
// Unicode. It is the machine's, the same wherever the PC program runs, and
// both sides of the seam read it: the host's emulated display shows each
// byte of video memory by it, and the IBM PC terminal layer finds by it the
// byte that shows a character.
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

// The byte 01h to FFh whose glyph is the given character, pictures of the
// control range included, or -1 when the display shows it nowhere. A
// character the display shows twice (the blank, at 00h and 20h) gives its
// printable byte.
int Cp437ByteFor(char32_t glyph);
