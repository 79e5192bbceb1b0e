// Text as DOS hands it over and the whole program keeps it: the characters
// up to the first NUL (an ASCIIZ string), or up to the end of the array that
// holds them when it has none. The DOS modules, the core and the terminal
// layers all measure it here.
#pragma once

#include <stddef.h>

// The number of characters before the first NUL, or size when there is none.
inline size_t TextLength(const char* text, size_t size) {
    size_t length = 0;
    while (length < size && text[length] != '\0')
        ++length;
    return length;
}
