// The commands that move the page over the file: by line, by page, to the
// top and the end, and the horizontal shift. A move that is not possible is
// refused on the status row with the bell, and nothing else changes.

#include "core/Handlers.h"
#include "core/Render.h"
#include "core/Status.h"
#include "core/Vuer.h"

void DoNextLine(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (AtEnd) {
        ReportMoveError(PastEnd);
        return;
    }
    if (!SkippedToBottom(ViewFile, BlockBuffer, BufferPos))
        return;
    WriteLn();  // the page scrolls up one row
    RenderLine(ViewFile, BlockBuffer, BufferPos, true);
    if (AtTop && LinesShown == LastTextRow)
        AtTop = false;
    ShowStatus();
}

void DoNextScreen(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (AtEnd) {
        ReportMoveError(PastEnd);
        return;
    }
    if (!SkippedToBottom(ViewFile, BlockBuffer, BufferPos))
        return;
    if (AtTop && LinesShown == LastTextRow)
        AtTop = false;
    DrawPage(ViewFile, BlockBuffer, BufferPos);
}

void DoBackLine(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (AtTop) {
        ReportMoveError(PastTop);
        return;
    }
    bool wasAtEnd = AtEnd;
    if (PosAfterTopLine) {
        BackLines(ViewFile, BlockBuffer, BufferPos, 2);
    } else {
        BackLines(ViewFile, BlockBuffer, BufferPos, uint16_t(LinesShown + 1));
        PosAfterTopLine = true;
    }
    // BufferPos is at the start of the line before the page's top line.
    if (BlockNumber == 1 && BufferPos == 1)
        AtTop = true;
    GotoXY(1, 1);
    InsertLine();
    RenderLine(ViewFile, BlockBuffer, BufferPos, true);
    if (LinesShown == LastTextRow) {
        AtEnd = false;  // the bottom line has left the screen
    } else {
        ++LinesShown;
        AtEnd = wasAtEnd;
    }
    ShowStatus();
    GotoXY(ScreenColumns, LastTextRow);  // where the next forward line move draws
}

void DoBackScreen(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (AtTop) {
        ReportMoveError(PastTop);
        return;
    }
    if (PosAfterTopLine) {
        BackLines(ViewFile, BlockBuffer, BufferPos, 25);
        PosAfterTopLine = false;
    } else {
        BackLines(ViewFile, BlockBuffer, BufferPos, uint16_t(LastTextRow + LinesShown));
    }
    AtTop = BlockNumber == 1 && BufferPos == 1;
    AtEnd = false;
    DrawPage(ViewFile, BlockBuffer, BufferPos);
}

void DoBeginFile(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (AtTop) {
        ReportMoveError(PastTop);
        return;
    }
    if (BlockNumber > 1) {
        Rewind(ViewFile);
        BlockNumber = 0;
        FillBuffer(ViewFile, BlockBuffer, true);
    }
    BufferPos = 1;
    AtEnd = false;
    PosAfterTopLine = false;
    DrawPage(ViewFile, BlockBuffer, BufferPos);
    AtTop = true;
}

void DoEndFile(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (AtEnd) {
        ReportMoveError(PastEnd);
        return;
    }
    // Straight to the last block: one positioning and one read, whatever the
    // distance. It arrives with its end mark planted.
    if (BlockNumber != LastBlock) {
        SeekBlock(ViewFile, LastBlock - 1);
        BlockNumber = LastBlock - 1;
        FillBuffer(ViewFile, BlockBuffer, true);
    }
    BufferPos = 1;
    while (BufferPos < BytesInBuffer && BlockBuffer[BufferPos] != EndMark)
        ++BufferPos;
    BackLines(ViewFile, BlockBuffer, BufferPos, LastTextRow - 1);
    PosAfterTopLine = false;
    if (AtTop && LinesShown == LastTextRow)
        AtTop = false;
    DrawPage(ViewFile, BlockBuffer, BufferPos);
}

void DoMoveLeft(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (ShiftColumns == 0)
        return;
    ShiftColumns = uint16_t(ShiftColumns - 8);
    RedrawPage(ViewFile, BlockBuffer, BufferPos);
}

void DoMoveRight(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    // At the largest shift there is no further to go: like MoveLeft at 0, the
    // command then does nothing.
    if (ShiftColumns >= LargestShift)
        return;
    ShiftColumns = uint16_t(ShiftColumns + 8);
    RedrawPage(ViewFile, BlockBuffer, BufferPos);
}
