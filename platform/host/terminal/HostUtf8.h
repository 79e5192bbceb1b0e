// UTF-8, as the host writes glyphs to the real terminal and reads characters
// from its keyboard and its environment.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Writes the UTF-8 form of a character into out (at least 4 bytes) and
// returns how many bytes it used; a value outside Unicode becomes U+FFFD.
size_t EncodeUtf8(char32_t glyph, char* out);

// The length, 2 to 4, of the character a byte of 80h and up begins; 0 for a
// byte that begins none (a continuation byte, C0h, C1h, F5h and up).
size_t Utf8Length(uint8_t lead);

// The range the byte after the lead must fall in: narrower than 80h to BFh
// after E0h, EDh, F0h and F4h, which rules out overlong forms, surrogates
// and values past U+10FFFF.
void Utf8SecondByteRange(uint8_t lead, uint8_t& low, uint8_t& high);
