// The emulated screen as the host shows it: its cells, a frame of the whole
// screen with its cursor, and the paint by which a machine fills a frame.
// At the bottom of the host terminal: every part of it, and each machine,
// speaks these.
#pragma once

#include <stdint.h>

// One cell of the emulated screen as the host shows it, in four bytes that
// are all its value: cells compare, and rows are copied and compared, as
// plain memory.
struct HostCell {
    char32_t Glyph : 31;  // the Unicode character to show
    bool Reverse : 1;     // shown in reverse video
};
static_assert(sizeof(HostCell) == 4, "a cell is four bytes without padding");

// A picture of the emulated screen: rows 1 to 25, columns 1 to 80 (stored
// from index 0), and where its cursor stands, counted from 1.
struct HostFrame {
    HostCell Cells[25][80];
    int CursorRow;
    int CursorColumn;
    bool CursorVisible;
};

// The emulated machine paints its screen into a frame when asked.
typedef void (*HostPaint)(HostFrame& frame);
