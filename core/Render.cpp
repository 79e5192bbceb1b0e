#include "core/Render.h"

#include "core/FileList.h"
#include "core/Status.h"
#include "core/Vuer.h"

// A row shows columns 0 to 80 of a line's visible part: characters go to the
// terminal while OutColumn is at most this, and the terminal keeps those that
// fit its row.
constexpr uint16_t LastOutColumn = 80;

// Loads the following block when BufferPos has run past the one in memory.
// False when there is none: BufferPos stands after the end mark of the last
// block, which happens only where the file has shrunk under a place reached
// or saved before; the reader is then at the end of the file.
static bool EnsureByte(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (BufferPos > BytesInBuffer) {
        if (BlockNumber >= LastBlock)
            return false;
        FillBuffer(ViewFile, BlockBuffer, true);
        BufferPos = 1;
    }
    return true;
}

void RenderLine(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos, bool draw) {
    OutColumn = 0;

    // The hidden part: the columns that the shift puts off the left edge.
    // A tab never reaches past ShiftColumns, which is a multiple of 8.
    uint32_t hidden = 0;
    while (hidden < ShiftColumns) {
        if (!EnsureByte(ViewFile, BlockBuffer, BufferPos)) {
            AtEnd = true;
            return;
        }
        char ch = SevenBit(BlockBuffer[BufferPos]);
        ++BufferPos;
        switch (ch) {
        case Tab:
            hidden = hidden / 8 * 8 + 8;
            break;
        case LineFeed:
            return;
        case CarriageReturn:
            break;
        case EndMark:
            AtEnd = true;
            return;
        default:
            ++hidden;
            break;
        }
    }

    // The visible part.
    for (;;) {
        if (!EnsureByte(ViewFile, BlockBuffer, BufferPos)) {
            AtEnd = true;
            return;
        }
        if (OutColumn > LastOutColumn) {
            SkipRestOfLine(ViewFile, BlockBuffer, BufferPos);
            return;
        }
        char ch = SevenBit(BlockBuffer[BufferPos]);
        ++BufferPos;
        switch (ch) {
        case Tab: {
            uint16_t stop = uint16_t(OutColumn / 8 * 8 + 8);
            while (OutColumn < stop && OutColumn <= LastOutColumn) {
                if (draw)
                    WriteChar(' ');
                ++OutColumn;
            }
            if (OutColumn > LastOutColumn) {
                SkipRestOfLine(ViewFile, BlockBuffer, BufferPos);
                return;
            }
            break;
        }
        case LineFeed:
            return;
        case CarriageReturn:
            break;
        case EndMark:
            AtEnd = true;
            return;
        default:
            if (draw)
                WriteChar(uint8_t(ch));
            ++OutColumn;
            break;
        }
    }
}

void SkipRestOfLine(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    // Bytes are compared as stored here, without clearing bit 7.
    bool more = EnsureByte(ViewFile, BlockBuffer, BufferPos);
    while (more && BlockBuffer[BufferPos] != LineFeed && BlockBuffer[BufferPos] != EndMark) {
        ++BufferPos;
        more = EnsureByte(ViewFile, BlockBuffer, BufferPos);
    }
    if (!more) {
        AtEnd = true;
        return;
    }
    if (BlockBuffer[BufferPos] == EndMark) {
        AtEnd = true;
        ++BufferPos;
    } else if (BufferPos < BytesInBuffer) {
        ++BufferPos;
    } else {
        FillBuffer(ViewFile, BlockBuffer, true);
        BufferPos = 1;
    }
}

void SkipToBottom(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    // Nothing follows the end mark: a file that has shrunk since the page was
    // drawn may end before the page's bottom line.
    for (uint16_t line = 1; line < LinesShown && !AtEnd; ++line)
        RenderLine(ViewFile, BlockBuffer, BufferPos, false);
    PosAfterTopLine = false;
}

bool SkippedToBottom(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (PosAfterTopLine) {
        SkipToBottom(ViewFile, BlockBuffer, BufferPos);
        if (AtEnd) {
            ReportMoveError(PastEnd);
            return false;
        }
    }
    return true;
}

void DrawPage(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    ClearScreen();
    uint16_t n = 0;
    while (n < LastTextRow - 1 && !AtEnd) {
        RenderLine(ViewFile, BlockBuffer, BufferPos, true);
        WriteLn();
        ++n;
    }
    // The 24th line gets no line feed, so the page never scrolls.
    if (!AtEnd) {
        RenderLine(ViewFile, BlockBuffer, BufferPos, true);
        ++n;
    }
    LinesShown = n;
    ShowStatus();
}

void RedrawPage(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    BackToPageTop(ViewFile, BlockBuffer, BufferPos);
    AtEnd = false;
    DrawPage(ViewFile, BlockBuffer, BufferPos);
}

void RestoreView(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    BlockIndex savedBlock = CurrentEntry->savedBlock;
    uint16_t savedPos = CurrentEntry->savedPos;
    bool savedAtTop = CurrentEntry->savedAtTop;
    // A file that has shrunk since its view was saved is shown from its top.
    if (savedBlock < 1 || savedBlock > LastBlock) {
        savedBlock = 1;
        savedPos = 1;
        savedAtTop = true;
    }
    BlockNumber = savedBlock - 1;
    BufferPos = savedPos;
    AtTop = savedAtTop;
    AtEnd = CurrentEntry->savedAtEnd;
    SeekBlock(ViewFile, BlockNumber);
    FillBuffer(ViewFile, BlockBuffer, true);
    if (BufferPos < 1 || BufferPos > BytesInBuffer + 1)
        BufferPos = 1;
    PosAfterTopLine = false;
    DrawPage(ViewFile, BlockBuffer, BufferPos);
}
