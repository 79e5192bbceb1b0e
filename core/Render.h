// Page rendering: turning the bytes of the viewed file into screen rows.
#pragma once

#include <stdint.h>

#include "core/Window.h"

// The character with bit 7 cleared.
inline char SevenBit(char c) {
    return char(uint8_t(c) & 0x7F);
}

// Reads one line from BufferPos and leaves BufferPos at the start of the next
// (or just after the end mark); with draw, writes its visible characters at
// the cursor. Hides ShiftColumns columns, expands tabs, ignores carriage
// returns, cuts the line after 81 columns. False when a key stopped the
// reading before the line's end was found: BufferPos is then back at the
// line's start, and whatever was drawn of it is still on its row.
bool RenderLine(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos, bool draw);

// Consumes the rest of a cut line, up to and including its line feed or the
// end mark. False when a key stopped it.
bool SkipRestOfLine(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos);

// From after the page's top line to after its bottom line, without drawing;
// it stops early, with AtEnd set, where the file now ends above the bottom.
// False when a key stopped it: BufferPos is back after the top line.
bool SkipToBottom(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos);

// For the forward moves: refuses with the move error while the end of the
// file is on the page; otherwise brings BufferPos to the page's bottom when
// it stands after the top line. False, after the move error, when the end of
// the file turned out to be on the page already, so there is nothing to
// move to, or, after the status line, when a key stopped the walk.
bool ReadyToMoveForward(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos);

// Ends the page before the given row, whose line a key stopped: the row is
// blanked and the page holds the rows above it. BufferPos stands at the
// start of the line that was stopped, so that the next forward move reads it
// again.
void EndPageBefore(uint16_t row);

// One line forward: the line at BufferPos comes in at the bottom of the page,
// which scrolls up a row when it is full (and the file's first line leaves
// it) or grows by a row when it was ended early. False when a key stopped the
// line: the page then ends before its row (see EndPageBefore).
bool AddLineAtBottom(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos);

// One line back: the line at BufferPos, the one just above the page's top
// line, comes in on row 1 and BufferPos ends after it. The rows below move
// down; a full page loses its bottom line (and with it the end mark), one
// ended early grows by a row. Sets AtTop when the line is the file's first.
// False when a key stopped the line: the page has then been drawn again from
// that line (see DrawPage), and the key is still waiting.
bool AddLineAtTop(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos);

// Clears the screen and draws the page that starts at BufferPos, then the
// status line. A line whose reading a key stops ends the page before it.
void DrawPage(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos);

// Draws the current page again from the same top line.
void RedrawPage(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos);

// Shows the file that has just become the viewed file at the place saved in
// its list entry.
void RestoreView(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos);
