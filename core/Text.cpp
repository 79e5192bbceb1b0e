/*
 * Clears and extends fixed strings; Append finds the end by scanning, so the target must already
 * be initialised.
 */
#include "core/Text.h"

String80 EmptyText() {
    String80 text;
    for (char& c : text.Chars)
        c = '\0';
    return text;
}

void Append(String80& into, const char* text, size_t size) {
    size_t at = TextLength(into.Chars, TextSize);
    size_t length = TextLength(text, size);
    for (size_t i = 0; i < length && at < TextSize; ++i)
        into.Chars[at++] = text[i];
    // With all 80 cells filled, at is 80 and no NUL fits.
    if (at < TextSize)
        into.Chars[at] = '\0';
}
