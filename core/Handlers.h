// The command handlers that the command loop calls, and the start-up that
// opens the first file. Each handler takes the three handler arguments by
// reference (ViewFile, the open file being viewed; BlockBuffer, the block of
// it in memory; BufferPos, the index in that block of the next byte the line
// engine reads), reports its own failures on the status row and returns
// nothing.
#pragma once

#include "core/Window.h"

#define VUER_HANDLER(name) \
    void name(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos)

// Movement.
VUER_HANDLER(DoNextLine);
VUER_HANDLER(DoBackLine);
VUER_HANDLER(DoNextScreen);
VUER_HANDLER(DoBackScreen);
VUER_HANDLER(DoBeginFile);
VUER_HANDLER(DoEndFile);
VUER_HANDLER(DoMoveLeft);
VUER_HANDLER(DoMoveRight);

// Continuous scroll.
VUER_HANDLER(DoScrollNext);
VUER_HANDLER(DoScrollBack);

// The file list.
VUER_HANDLER(StartUp);
VUER_HANDLER(DoNextFile);
VUER_HANDLER(DoNewFile);

// Help and the directory browser.
VUER_HANDLER(DoHelp);
VUER_HANDLER(DoDirectory);

// The searches forward and back (core/Search.cpp).
VUER_HANDLER(DoSearchForward);
VUER_HANDLER(DoSearchBack);

#undef VUER_HANDLER

// The exit status of the main sequence: 0 for the usage screen and after
// Quit, NoFileStatus when no named file could be opened.
constexpr int NoFileStatus = 1;

// Runs the main sequence: the usage screen, or the start-up, the command loop
// and the quit sequence. Returns the exit status.
int MainSequence();
