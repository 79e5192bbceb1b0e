// The table of glyphs shown in one column against the C library's wcwidth(),
// which it was made from: the program itself loads no locale and asks the
// table alone.

#include <gtest/gtest.h>
#include <locale.h>
#include <wchar.h>

#include <string>

#include "platform/Cp437.h"
#include "platform/Z100Graphics.h"
#include "platform/host/terminal/HostGlyphWidths.h"
#include "platform/host/terminal/HostScreen.h"

namespace {

TEST(HostGlyphWidths, EveryCodePointAsTheLibraryHasIt) {
    ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr) << "the locale C.UTF-8 is not there";
    std::string differ;
    int count = 0;
    for (char32_t code = 0; code <= 0x10FFFF; ++code) {
        bool library = wcwidth(static_cast<wchar_t>(code)) == 1;
        if (OneColumnWide(code) != library && ++count <= 10) {
            char line[64];
            snprintf(line, sizeof line, "U+%04X: table %d, wcwidth %d\n", unsigned(code),
                     int(OneColumnWide(code)), wcwidth(static_cast<wchar_t>(code)));
            differ += line;
        }
    }
    setlocale(LC_CTYPE, "C");
    EXPECT_EQ(count, 0) << "make HostGlyphWidths.cpp again with HostGlyphWidths.py:\n" << differ;
}

TEST(HostGlyphWidths, ShownAsItselfOrAQuestionMark) {
    for (char32_t glyph : {U' ', U'~', U'\u00A0', U'é', U'╔', U'\U0001FBF9'})
        EXPECT_EQ(uint32_t(ShowableGlyph(glyph)), uint32_t(glyph)) << std::hex << uint32_t(glyph);
    // Control codes, no width, wide, and values past Unicode (also those
    // that would be negative as a wchar_t).
    for (char32_t glyph :
         {U'\u0000', U'\u001B', U'\u007F', U'\u0301', U'\u200B', U'\u4E00', U'\U0001F680',
          char32_t(0x110000), char32_t(0x80000000), char32_t(0xFFFFFFFF)})
        EXPECT_EQ(uint32_t(ShowableGlyph(glyph)), uint32_t(U'?')) << std::hex << uint32_t(glyph);
}

TEST(HostGlyphWidths, EveryGlyphOfTheMachinesShowsAsItself) {
    // A table made from a C library that counts one of them wide or of no
    // width would turn it into a question mark on every screen.
    for (int byte = 0; byte < 256; ++byte)
        EXPECT_TRUE(OneColumnWide(Cp437Glyphs[byte])) << "code page 437 byte " << byte;
    for (char32_t glyph : Z100GraphicsGlyphs)
        EXPECT_TRUE(OneColumnWide(glyph)) << "Z-100 graphic U+" << std::hex << uint32_t(glyph);
}

}  // namespace
