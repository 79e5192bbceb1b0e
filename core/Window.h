// The window on the viewed file: which block of it is in memory, where the
// line engine stands in that block, and the page state that ties the screen
// to the file. Declared once here; the core's modules share it.
//
// The file is read in blocks of BlockSize bytes, numbered from 1; exactly one
// is in BlockBuffer at a time, indexed from 1. The last block carries the end
// mark, which stops every forward scan.
#pragma once

#include <stdint.h>

#include "platform/FileIo.h"

constexpr uint16_t BlockSize = 8192;

// The end mark: ends the file for the line engine.
constexpr char EndMark = 0x1A;
constexpr char LineFeed = 0x0A;
constexpr char CarriageReturn = 0x0D;
constexpr char Tab = 0x09;

// Block numbers are 32 bits wide, so files far larger than 65,535 blocks view
// correctly (up to 32 TiB).
typedef uint32_t BlockIndex;

// One block of the file, indexed 1 to BlockSize; index BlockSize + 1 is one
// more cell, for an end mark placed just after a last block that is full.
// Index 0 is not used.
typedef char BlockData[BlockSize + 2];

// The three handler arguments: core variables that live for the whole run.
// The command loop passes them by reference to every command handler; the
// status line reads BufferPos directly.
extern FileRecord ViewFile;         // the open file being viewed
extern BlockData BlockBuffer;       // the block in memory
extern uint16_t BufferPos;          // index of the next byte the engine reads

// The window state (between any two operations: BlockBuffer holds block
// BlockNumber with BytesInBuffer valid cells, the read position of the file
// stands at the end of that block, and BufferPos is within 1 to
// BytesInBuffer + 1).
extern BlockIndex BlockNumber;
extern uint16_t BytesInBuffer;

// The file's measures, set by MeasureFile when it is opened.
extern FilePosition FileBytes;        // the length in bytes
extern BlockIndex LastBlock;          // the block that holds the last byte
extern uint16_t BytesInLastBlock;     // bytes in the last block (0 if empty)

// The page state.
extern uint16_t LinesShown;      // rows the page fills, 0 to 24
extern bool AtTop;               // the page's top line is the file's first
extern bool AtEnd;               // the line holding the end mark is shown
extern bool PosAfterTopLine;     // BufferPos stands after the top line, not
                                 // after the bottom line
extern uint16_t ShiftColumns;    // hidden leading columns, a multiple of 8
constexpr uint16_t LargestShift = 65528;

// The page renderer's column count of the current line's visible part.
extern uint16_t OutColumn;

// Puts the window and page state back to how the program starts.
void ResetWindow();

// Measures a file that has just been opened.
void MeasureFile(FileRecord& ViewFile);

// Reads the block at the read position, steps BlockNumber up (forward) or
// down, and plants the end mark when the block is the last one (or when the
// read came back short: then the bytes read are all the file there is).
void FillBuffer(FileRecord& ViewFile, BlockData& BlockBuffer, bool forward);

// Sets the read position to the start of the block with k blocks before it.
void SeekBlock(FileRecord& ViewFile, BlockIndex k);

// Loads block BlockNumber - 1 and puts BufferPos on its last byte.
void LoadPreviousBlock(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos);

// Moves BufferPos back over n lines: from the start of a line to the start of
// the line n lines earlier, or to the file's first byte. Passing more than 24
// line ends clears AtEnd.
void BackLines(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos, uint16_t n);

// Moves BufferPos to the start of the page's top line, from either position
// that PosAfterTopLine tells apart, and clears PosAfterTopLine.
void BackToPageTop(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos);
