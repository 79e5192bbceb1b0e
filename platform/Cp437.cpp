#include "platform/Cp437.h"

// A table laid out by hand, sixteen glyphs a row.
// clang-format off
constexpr char32_t Cp437Glyphs[256] = {
    // 00h-0Fh: blank, faces, card suits, bullet, circles, male/female, notes, sun
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    // 10h-1Fh: pointers, arrows, pilcrow, section, bar, right angle, triangles
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    // 20h-2Fh
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    // 30h-3Fh
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7', U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    // 40h-4Fh
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G', U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    // 50h-5Fh
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W', U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    // 60h-6Fh
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g', U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    // 70h-7Fh: 7Fh is the house
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w', U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    // 80h-8Fh: accented letters
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç', U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    // 90h-9Fh: accented letters, currency
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    // A0h-AFh: accented letters, ordinals, inverted marks, fractions, guillemets
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    // B0h-BFh: shades, box drawing
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    // C0h-CFh: box drawing
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    // D0h-DFh: box drawing, blocks
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    // E0h-EFh: Greek letters and mathematics
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    // F0h-FFh: mathematics, degree, square root, superscripts, square, no-break space
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈', U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};
// clang-format on

namespace {

// The bytes 01h to FFh by their glyphs, in order of the glyph, so that a
// glyph's byte is found in a few steps: the terminal layer asks for one for
// every character beyond ASCII that it shows. Every glyph is there once
// (00h, the other blank, is left out).
struct GlyphByte {
    char32_t Glyph;
    uint8_t Byte;
};

struct GlyphOrder {
    GlyphByte Entries[255];
};

constexpr GlyphOrder SortByGlyph() {
    GlyphOrder order = {};
    for (int byte = 1; byte <= 0xFF; ++byte) {
        GlyphByte entry = {Cp437Glyphs[byte], uint8_t(byte)};
        int at = byte - 1;
        while (at > 0 && order.Entries[at - 1].Glyph > entry.Glyph) {
            order.Entries[at] = order.Entries[at - 1];
            --at;
        }
        order.Entries[at] = entry;
    }
    return order;
}

constexpr GlyphOrder ByGlyph = SortByGlyph();

int FindByte(char32_t glyph) {
    int low = 0;
    int high = 255;  // the entries from low up to high - 1 may hold it
    while (low < high) {
        const int middle = (low + high) / 2;
        if (ByGlyph.Entries[middle].Glyph < glyph)
            low = middle + 1;
        else
            high = middle;
    }
    return low < 255 && ByGlyph.Entries[low].Glyph == glyph ? ByGlyph.Entries[low].Byte : -1;
}

}  // namespace

int Cp437HighByteFor(char32_t glyph) {
    const int byte = FindByte(glyph);
    return byte >= 0x80 ? byte : -1;
}

int Cp437ByteFor(char32_t glyph) {
    return FindByte(glyph);
}
