// The status row: framed messages, the move errors, and the status line that
// names the viewed file and tells how far into it the page stands.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "core/Text.h"
#include "platform/FileIo.h"

// The move errors that ReportMoveError reports: the end or the top of the
// file is on the page already.
enum MoveError : uint8_t {
    PastEnd = 0,
    PastTop = 1,
};

// Writes "-- ", the text and " --" on row 25, which is blanked first; the
// cursor ends where it was.
void ShowMessage(const String80& text);

template <size_t N>
inline void ShowMessage(const char (&text)[N]) {
    ShowMessage(MakeText(text));
}

// The message of the code, then the bell.
void ReportMoveError(MoveError code);

// The percentage that the status line shows: 1 to 100.
uint16_t StatusFigure(uint16_t BufferPos);

// The whole part of position x 100 / size, exact; 100 when position is not
// below size (size is then never 0).
uint16_t PercentOf(FilePosition position, FilePosition size);

// "Looking at: ", the viewed file's name, two blanks, the figure and "%".
void ShowStatus(uint16_t BufferPos);

// How far into the file a long scan stands, by the block in memory: 0 to 100.
uint16_t ScanFigure();

// "Reading the File: ", the scan's figure, "%" and how to stop it; shown on
// row 25 while a scan runs long.
void ShowScanProgress();

// "Reading the File: ", how much of a file being read through has come (in
// bytes below a kilobyte, whole KB below a megabyte, else whole MB) and how
// to stop it; shown on row 25 while the reading runs long.
void ShowReadProgress(FilePosition bytes);

// Sounds the bell.
void Beep();
