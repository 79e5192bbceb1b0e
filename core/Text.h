// Fixed text strings: arrays of characters that end at the first NUL or at
// the end of the array. Messages are assembled by concatenation into 80
// characters; what does not fit is cut off.
#pragma once

#include <stddef.h>

#include "core/Terminal.h"
#include "dos/Asciiz.h"

constexpr size_t TextSize = 80;

struct String80 {
    char Chars[TextSize];
};

// An empty string.
String80 EmptyText();

// Appends the text of an array of size characters, keeping at most 80.
void Append(String80& into, const char* text, size_t size);

template <size_t N>
inline void Append(String80& into, const char (&text)[N]) {
    Append(into, text, N);
}

inline void Append(String80& into, const String80& text) {
    Append(into, text.Chars, TextSize);
}

// A string holding the text of a literal or an array.
template <size_t N>
inline String80 MakeText(const char (&text)[N]) {
    String80 result = EmptyText();
    Append(result, text, N);
    return result;
}

inline void WriteString(const String80& text) {
    WriteString(text.Chars, TextSize);
}
