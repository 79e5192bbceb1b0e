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

// Takes the next byte of the text.
Utf8Step DecodeUtf8(Utf8Decoder& decoder, uint8_t byte);

// Whether a character takes no column: a combining mark, a format character
// such as the zero-width space, the joiners or the byte-order mark, or a
// vowel or final consonant of a Hangul syllable spelt out in letters.
bool ZeroWidth(uint32_t code);
