// Search: finding a typed text forward or back from the page, and marking
// where it stands on the page it gives. An extension of ours beside the
// system's commands (DoSearchForward and DoSearchBack, core/Handlers.h).
#pragma once

#include <stdint.h>

#include "core/Window.h"

// How a byte of a line reads to the search, as the renderer reads it: bit 7
// cleared, letters in lower case so that either case matches. A carriage
// return is passed over (SearchSkipped); a line end, the end mark, a tab and
// every other control character are SearchBreak, which no typed text holds,
// so no match runs across them. The one place that says what a line's text
// is to the search. In the UTF-8 reading (Utf8Text) the bytes of each valid
// sequence stand for themselves, and the text typed is looked for as its
// characters' UTF-8 forms, ASCII folded by SearchFold; every other byte
// reads as here.
constexpr char SearchSkipped = char(0x7F);
constexpr char SearchBreak = '\0';

constexpr char SearchFold(char byte) {
    const char ch = char(uint8_t(byte) & 0x7F);
    if (ch == CarriageReturn)
        return SearchSkipped;
    if (ch >= 'A' && ch <= 'Z')
        return char(ch + ('a' - 'A'));
    if (ch >= ' ' && ch <= '~')
        return ch;
    return SearchBreak;
}

// Forgets the last text searched for: the state the program starts in.
void ResetSearch();

// The last text searched for, as typed (empty before the first search).
const char* LastSearchText();
