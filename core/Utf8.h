// Text as UTF-8: the setting that has the renderer read the viewed file's
// bytes as UTF-8 characters (the host's -u), the decoding of one character,
// and which characters take no column.
//
// In the default reading every byte is one character with bit 7 cleared. In
// the UTF-8 reading each valid sequence (shortest form, no surrogates, up to
// U+10FFFF) is one character of one column, or of none for a combining mark
// and the other characters of no width; every byte that is no part of a
// valid sequence is read as the default reading reads it. The line engine's
// moves and the status figure go by bytes in both.
#pragma once

#include <stdint.h>

// Whether the renderer reads the viewed file as UTF-8. Set by the host's
// options before the main sequence; VUER.COM reads as the system does.
#ifdef VUER_MSDOS
constexpr bool Utf8Text = false;
#else
extern bool Utf8Text;
#endif

// The decoding of one character, a byte at a time, so that a character may
// begin in one block and end in the next. Start it empty ({}); after a
// result other than Partial it is empty again.
struct Utf8Decoder {
    uint32_t Code;     // the character, after Character
    uint8_t Held;      // bytes of the sequence taken so far, or after Broken
                       // the bytes that turned out to be none
    uint8_t Length;    // the length the lead byte gives the sequence
    uint8_t Bytes[3];  // the bytes held, to be read one by one after Broken
};

enum class Utf8Step : uint8_t {
    Character,  // Code is a character: the byte was ASCII or ended a sequence
    Partial,    // the byte was taken into a sequence that is not complete
    Lone,       // the byte is no part of a valid sequence (nothing was held)
    Broken,     // the bytes held (Bytes[0] to Bytes[Held - 1]) are no valid
                // sequence and each stands alone; the byte was not taken and
                // is to be given again, as the start of what follows
};

// Whether a character takes no column: a combining mark, a format character
// such as the zero-width space, the joiners or the byte-order mark, or a
// vowel or final consonant of a Hangul syllable spelt out in letters. None
// lies below U+0300, the first combining accent.
bool ZeroWidthBeyondLatin(uint32_t code);  // the search of the table, from U+0300
inline bool ZeroWidth(uint32_t code) {
    return code >= 0x300 && ZeroWidthBeyondLatin(code);
}

// The lead byte of a sequence gives its length; the byte after it has a
// narrower range after E0h, EDh, F0h and F4h, which rules out the overlong
// forms, the surrogates and what lies beyond U+10FFFF. C0h, C1h and F5h up
// begin nothing, and a continuation byte (80h to BFh) cannot begin.
inline uint8_t Utf8SequenceLength(uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

inline bool Utf8FitsAfter(uint8_t lead, uint8_t second) {
    uint8_t low = 0x80;
    uint8_t high = 0xBF;
    if (lead == 0xE0)
        low = 0xA0;
    else if (lead == 0xED)
        high = 0x9F;
    else if (lead == 0xF0)
        low = 0x90;
    else if (lead == 0xF4)
        high = 0x8F;
    return second >= low && second <= high;
}

// Takes the next byte of the text. Inline: the renderer calls it for every
// byte it reads.
inline Utf8Step DecodeUtf8(Utf8Decoder& decoder, uint8_t byte) {
    if (decoder.Held == 0 || decoder.Length == 0) {
        decoder.Held = 0;
        decoder.Length = 0;
        if (byte < 0x80) {
            decoder.Code = byte;
            return Utf8Step::Character;
        }
        const uint8_t length = Utf8SequenceLength(byte);
        if (length == 0)
            return Utf8Step::Lone;
        decoder.Length = length;
        decoder.Held = 1;
        decoder.Bytes[0] = byte;
        // The lead's own bits of the character: 5, 4 or 3 of them.
        decoder.Code = byte & (0x7F >> length);
        return Utf8Step::Partial;
    }
    const bool fits =
        decoder.Held == 1 ? Utf8FitsAfter(decoder.Bytes[0], byte) : byte >= 0x80 && byte <= 0xBF;
    if (!fits) {
        decoder.Length = 0;  // empty again; Held tells how many were broken
        return Utf8Step::Broken;
    }
    decoder.Code = decoder.Code << 6 | (byte & 0x3F);
    if (decoder.Held + 1 == decoder.Length) {
        decoder.Held = 0;
        decoder.Length = 0;
        return Utf8Step::Character;
    }
    decoder.Bytes[decoder.Held++] = byte;
    return Utf8Step::Partial;
}
