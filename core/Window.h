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

// The three handler arguments (ViewFile, BlockBuffer and BufferPos) are
// owned by the command loop (core/Main.cpp), which passes them by reference
// to every command handler; every operation that reads or moves the line
// engine takes them as its first parameters, under those names.

// The window on the viewed file. Between any two operations BlockBuffer
// holds block BlockNumber with BytesInBuffer valid cells, the read position
// of the file stands at the end of that block, and BufferPos is within 1 to
// BytesInBuffer + 1. The measures are set by MeasureFile when a file is
// opened.
struct FileWindow {
    BlockIndex BlockNumber;     // the block in BlockBuffer
    uint16_t BytesInBuffer;     // its valid cells
    FilePosition FileBytes;     // the file's length in bytes
    BlockIndex LastBlock;       // the block that holds the last byte
    uint16_t BytesInLastBlock;  // bytes in the last block (0 if empty)
};
extern FileWindow Window;

// The page: what rows 1 to 24 show, and how the line engine's position
// relates to it.
struct PageState {
    uint16_t LinesShown;    // rows the page fills, 0 to 24
    bool AtTop;             // the page's top line is the file's first
    bool AtEnd;             // the line holding the end mark is shown
    bool PosAfterTopLine;   // BufferPos stands after the top line, not
                            // after the bottom line
    uint16_t ShiftColumns;  // hidden leading columns, a multiple of 8
    uint16_t OutColumn;     // the renderer's column count of the current
                            // line's visible part
};
extern PageState Page;
constexpr uint16_t LargestShift = 65528;

// Puts the window and page state back to how the program starts.
void ResetWindow();

// The watch over long scans. One command may have to read a great many
// blocks to find a line end (gigabytes of bytes without one). FillBuffer
// counts the blocks it loads and every ScanCheckBlocks of them reads the
// clock; once the command has been reading for ScanQuietMilliseconds, the
// watch shows how far into the file the scan stands on the status row and
// asks every ScanPollMilliseconds whether a key is waiting. A waiting key
// stops the scan: ScanStopped is set, every scan of the command gives up at
// its next block and puts the window back where that scan started, and the
// key is left waiting for the command loop.
constexpr uint16_t ScanCheckBlocks = 8;
constexpr uint32_t ScanQuietMilliseconds = 250;
constexpr uint32_t ScanPollMilliseconds = 100;
struct ScanWatch {
    bool ScanStopped;          // a key stopped the command's reading
    uint16_t BlocksUnwatched;  // blocks loaded since the clock was last read
    uint32_t WatchStarted;     // when the command started reading
    uint32_t LastPolled;       // when the keyboard was last asked
    bool Polled;               // whether it was asked (and progress shown)
};
extern ScanWatch Watch;

// Starts the watch over: a new command is about to read.
void StartScanWatch();

// Whether the watch has shown its progress since it was started.
bool ScanProgressShown();

// A place in the file, as the line engine holds it.
struct WindowMark {
    BlockIndex Block;
    uint16_t Pos;
};

// Where the line engine stands now.
WindowMark MarkOf(uint16_t BufferPos);

// Brings the line engine back to a place it has been: loads the mark's block
// when another one is in memory.
void ReturnToMark(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos,
                  WindowMark mark);

// Measures a file that has just been opened; one whose length is known only
// once it has been read through is read first, under the watch over long
// scans (a key stops it, and what came is the file).
void MeasureFile(FileRecord& ViewFile);

// Reads the block at the read position, steps BlockNumber up (forward) or
// down, and plants the end mark when the block is the last one. A read that
// comes back short shows that the file has shrunk: the bytes read are all
// there is, and the measures (FileBytes, LastBlock, BytesInLastBlock) take
// the new length. Only when a read finds nothing at all can the block in
// memory then lie beyond the new last block: it holds just the end mark.
void FillBuffer(FileRecord& ViewFile, BlockData& BlockBuffer, bool forward);

// Loads the last block (again, after a read showed the file shorter). Every
// read is of one block, so it ends with BlockNumber at most LastBlock.
void LoadLastBlock(FileRecord& ViewFile, BlockData& BlockBuffer);

// Sets the read position to the start of the block with k blocks before it.
void SeekBlock(FileRecord& ViewFile, BlockIndex k);

// Loads block BlockNumber - 1 (from beyond the end of a file that has shrunk:
// the last block) and puts BufferPos on its last byte.
void LoadPreviousBlock(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos);

// Moves BufferPos back over n lines: from the start of a line to the start of
// the line n lines earlier, or to the file's first byte. Passing more than 24
// line ends clears AtEnd. False when a key stopped the search: the window is
// then back where it started and AtEnd is as it was.
bool BackLines(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos, uint16_t n);

// Moves BufferPos to the start of the page's top line, from either position
// that PosAfterTopLine tells apart, and clears PosAfterTopLine. False, with
// nothing changed, when a key stopped the search.
bool BackToPageTop(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos);
