// The Z-100 console's graphics character set: in graphics mode (ESC F) the
// characters 5Eh to 7Eh show as the console's graphic symbols instead of
// their letters and signs. It is the machine's, and both sides of the seam
// read it: the host's emulated console shows graphics cells by it, and the
// Z-100 terminal layer finds by it the symbol that shows a character.
#pragma once

#include <stdint.h>

constexpr uint8_t Z100FirstGraphic = 0x5E;
constexpr uint8_t Z100LastGraphic = 0x7E;

// The symbol each of those characters shows in graphics mode, as Unicode.
extern const char32_t Z100GraphicsGlyphs[Z100LastGraphic - Z100FirstGraphic + 1];

// The character 5Eh to 7Eh whose graphic symbol is the given character, or
// -1 when the console has no such symbol.
int Z100GraphicFor(char32_t glyph);
