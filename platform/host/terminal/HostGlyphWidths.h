// Which glyphs the real terminal shows in exactly one column: a table of the
// code points' widths (HostGlyphWidths.cpp, made by HostGlyphWidths.py), so
// that the program needs no locale to tell.
#pragma once

// True for a glyph shown in one column; false for control codes, wide and
// combining characters and values outside Unicode.
bool OneColumnWide(char32_t glyph);
