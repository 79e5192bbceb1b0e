// The line input prompt on the status row.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "core/Text.h"

// The longest answer; the array also holds its NUL.
constexpr size_t LongestAnswer = TextSize - 1;

// Shows the prompt on row 25 and reads an answer of printable characters
// (no blanks) with backspace and delete for correction, until carriage
// return. The answer ends with a NUL; the cursor ends where it was.
void ReadAnswer(const String80& prompt, char (&answer)[TextSize]);

template <size_t N>
inline void ReadAnswer(const char (&prompt)[N], char (&answer)[TextSize]) {
    ReadAnswer(MakeText(prompt), answer);
}

// ReadAnswer with the blank accepted as well, for a text that may hold
// several words (the search's).
void ReadPhrase(const String80& prompt, char (&answer)[TextSize]);

// ReadPhrase that also takes the characters beyond ASCII the keyboard types
// (TypedCharacter), shown as the machine's glyphs: the search's prompt in the
// UTF-8 reading. characters holds the answer's characters as Unicode, ended
// by 0; answer holds the keys' codes, as the machine shows them.
void ReadCharacters(const String80& prompt, char (&answer)[TextSize],
                    uint32_t (&characters)[TextSize]);

template <size_t N>
inline void ReadPhrase(const char (&prompt)[N], char (&answer)[TextSize]) {
    ReadPhrase(MakeText(prompt), answer);
}
