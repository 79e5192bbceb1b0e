// The file window and the line engine: measuring a file, loading blocks
// forwards and backwards, and the backward search for the start of a line.

#include "core/Window.h"

FileRecord ViewFile;
BlockData BlockBuffer;
uint16_t BufferPos;

BlockIndex BlockNumber;
uint16_t BytesInBuffer;
FilePosition FileBytes;
BlockIndex LastBlock;
uint16_t BytesInLastBlock;
uint16_t LinesShown;
bool AtTop;
bool AtEnd;
bool PosAfterTopLine;
uint16_t ShiftColumns;
uint16_t OutColumn;

// The largest file the 32-bit block numbers describe; a longer file is viewed
// as its first this many bytes.
constexpr FilePosition LargestFile = FilePosition(0xFFFFFFFFu) * BlockSize;

void ResetWindow() {
    BlockNumber = 0;
    BytesInBuffer = 0;
    FileBytes = 0;
    LastBlock = 1;
    BytesInLastBlock = 0;
    LinesShown = 0;
    AtTop = false;
    AtEnd = false;
    PosAfterTopLine = false;
    ShiftColumns = 0;
    OutColumn = 0;
}

void MeasureFile(FileRecord& ViewFile) {
    FilePosition length = 0;
    FileLength(ViewFile, length);
    if (length > LargestFile)
        length = LargestFile;
    FileBytes = length;
    if (length == 0) {
        // An empty file is one block with no bytes: the end mark gets a cell
        // of its own, so the page is one empty row.
        LastBlock = 1;
        BytesInLastBlock = 0;
    } else {
        LastBlock = BlockIndex((length - 1) / BlockSize + 1);
        BytesInLastBlock = uint16_t((length - 1) % BlockSize + 1);
    }
}

// Ends the block after its first n bytes. A last byte that ends a line anyway
// (LF, CR, or an end mark of the file's own) becomes the end mark; any other
// byte is kept and the mark goes into the cell after it, so that the last
// line is shown in full.
static void PlantEndMark(BlockData& BlockBuffer, uint16_t n) {
    char last = n > 0 ? BlockBuffer[n] : '\0';
    if (n > 0 && (last == LineFeed || last == CarriageReturn || last == EndMark)) {
        BlockBuffer[n] = EndMark;
        BytesInBuffer = n;
    } else {
        BlockBuffer[n + 1] = EndMark;
        BytesInBuffer = uint16_t(n + 1);
    }
}

void FillBuffer(FileRecord& ViewFile, BlockData& BlockBuffer, bool forward) {
    uint16_t count = 0;
    ReadBlock(ViewFile, &BlockBuffer[1], BlockSize, count);
    if (count > BlockSize)
        count = BlockSize;
    if (forward)
        ++BlockNumber;
    else
        --BlockNumber;

    uint16_t expected = BlockSize;
    if (BlockNumber == LastBlock)
        expected = BytesInLastBlock;
    else if (BlockNumber > LastBlock)
        expected = 0;

    if (count < expected)
        PlantEndMark(BlockBuffer, count);  // the file shrank or the read failed
    else if (BlockNumber >= LastBlock)
        PlantEndMark(BlockBuffer, expected);  // a file that grew ends where measured
    else
        BytesInBuffer = BlockSize;
}

void SeekBlock(FileRecord& ViewFile, BlockIndex k) {
    SetPos(ViewFile, FilePosition(k) * BlockSize);
}

void LoadPreviousBlock(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    SeekBlock(ViewFile, BlockNumber - 2);
    FillBuffer(ViewFile, BlockBuffer, false);
    BufferPos = BytesInBuffer;
}

void BackLines(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos, uint16_t n) {
    // Each byte before BufferPos is examined once, nearest first; the search
    // stops on the (n + 1)-th line end, the end of the line before the one
    // it is looking for.
    uint32_t count = 0;
    bool stopped = false;
    while (!(BlockNumber <= 1 && BufferPos <= 1)) {
        if (BufferPos > 1)
            --BufferPos;
        else
            LoadPreviousBlock(ViewFile, BlockBuffer, BufferPos);
        char ch = BlockBuffer[BufferPos];
        if (ch == LineFeed || ch == EndMark) {
            ++count;
            if (count == uint32_t(n) + 1) {
                stopped = true;
                break;
            }
        }
    }
    if (stopped) {
        if (BlockBuffer[BufferPos] == LineFeed && BufferPos == BytesInBuffer) {
            FillBuffer(ViewFile, BlockBuffer, true);
            BufferPos = 1;
        } else {
            ++BufferPos;
        }
    }
    if (count > 24)
        AtEnd = false;
}

void BackToPageTop(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (PosAfterTopLine) {
        BackLines(ViewFile, BlockBuffer, BufferPos, 1);
        PosAfterTopLine = false;
    } else {
        BackLines(ViewFile, BlockBuffer, BufferPos, LinesShown);
    }
}
