// The directory browser: lists the names that match a typed pattern,
// five to a row, pausing every 24 rows, then puts the page back.
#pragma once

#include <stdint.h>

#include "core/Text.h"

// Where the directory listing stands: rows begun since the listing started
// (the first counts as 1) or since the last pause, and names already on the
// current row.
struct ListingState {
    uint16_t DirRowCount;
    uint16_t DirColCount;
};
extern ListingState Listing;

// Each name takes a column this wide; five make a row of 80.
constexpr uint16_t DirColumnWidth = 16;
constexpr uint16_t DirNamesPerRow = 5;

// Completes a typed pattern: empty means every name; one that ends in a
// drive's colon or a directory separator (a backslash, or the host's slash)
// gets "*.*" appended when it fits.
void CompletePattern(char (&pattern)[TextSize]);

// Writes one name into the listing, pausing first when the screen is full.
void ListName(const char* name, size_t size);
