// The window's invariants: what holds between any two commands, checked by
// the core's tests after every handler and by the fuzz target after every
// command of its runs.
#pragma once

#include <stdint.h>

#include <string>

#include "platform/FileIo.h"

// Where the page may be shorter than the 24 text rows.
enum class ShortPage {
    // Only the last page of the file.
    OnlyAtEnd,
    // Also, once a key has stopped a scan, a page that ended before a line
    // too long to read, and the pages moved to from there by lines.
    AlsoAfterStoppedScan,
};

// The first invariant that the window, the page and the test terminal's
// screen break, in words; null when every one holds. viewFile and bufferPos
// are the handler arguments of the run.
const char* BrokenInvariant(const FileRecord& viewFile, uint16_t bufferPos,
                            ShortPage shortPage = ShortPage::OnlyAtEnd);

// The window's and the page's figures in one line, to print beside a broken
// invariant.
std::string WindowFigures(uint16_t bufferPos);
