// The commands that move the page over the file: by line, by page, to the
// top and the end, and the horizontal shift. A move that is not possible is
// refused on the status row with the bell, and nothing else changes.
//
// A search that a key stops (see the watch in core/Window.h) leaves things so
// that the page on the screen and the window agree: a search back changes
// nothing, and a line forward that could not be read ends the page before it.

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
    // A page ended early by a stopped line has room below it; a full one
    // scrolls up one row.
    bool scrolls = LinesShown >= LastTextRow;
    if (scrolls)
        WriteLn();
    else
        GotoXY(1, uint16_t(LinesShown + 1));
    if (scrolls && AtTop)
        AtTop = false;  // the file's first line has left the screen
    if (RenderLine(ViewFile, BlockBuffer, BufferPos, true)) {
        if (!scrolls)
            ++LinesShown;
    } else {
        EndPageBefore(scrolls ? LastTextRow : uint16_t(LinesShown + 1));
    }
    ShowStatus();
}

void DoNextScreen(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (AtEnd) {
        ReportMoveError(PastEnd);
        return;
    }
    if (!SkippedToBottom(ViewFile, BlockBuffer, BufferPos))
        return;
    // The new page starts after the old one's lines; a page ended before its
    // first line by a stopped line starts the new page in the same place.
    if (AtTop && LinesShown > 0)
        AtTop = false;
    DrawPage(ViewFile, BlockBuffer, BufferPos);
}

void DoBackLine(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (AtTop) {
        ReportMoveError(PastTop);
        return;
    }
    bool wasAtEnd = AtEnd;
    bool found = PosAfterTopLine
                     ? BackLines(ViewFile, BlockBuffer, BufferPos, 2)
                     : BackLines(ViewFile, BlockBuffer, BufferPos, uint16_t(LinesShown + 1));
    if (!found) {
        ShowStatus();
        return;
    }
    PosAfterTopLine = true;
    // BufferPos is at the start of the line before the page's top line.
    if (BlockNumber == 1 && BufferPos == 1)
        AtTop = true;
    GotoXY(1, 1);
    InsertLine();
    if (!RenderLine(ViewFile, BlockBuffer, BufferPos, true)) {
        // The new top line is too long to read now: the page is drawn again
        // in front of it, and the key stops that drawing at once.
        PosAfterTopLine = false;
        AtEnd = false;
        DrawPage(ViewFile, BlockBuffer, BufferPos);
        return;
    }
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
    bool found = PosAfterTopLine
                     ? BackLines(ViewFile, BlockBuffer, BufferPos, 25)
                     : BackLines(ViewFile, BlockBuffer, BufferPos, uint16_t(LastTextRow + LinesShown));
    if (!found) {
        ShowStatus();
        return;
    }
    PosAfterTopLine = false;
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
    // distance. It arrives with its end mark planted. A file that has shrunk
    // says so on that read, and the last block is then sought again.
    const WindowMark before = MarkOf(BufferPos);
    if (BlockNumber != LastBlock)
        LoadLastBlock(ViewFile, BlockBuffer);
    BufferPos = 1;
    while (BufferPos < BytesInBuffer && BlockBuffer[BufferPos] != EndMark)
        ++BufferPos;
    if (!BackLines(ViewFile, BlockBuffer, BufferPos, LastTextRow - 1)) {
        ReturnToMark(ViewFile, BlockBuffer, BufferPos, before);
        ShowStatus();
        return;
    }
    PosAfterTopLine = false;
    // The last page starts at the file's first byte only when the first page
    // was ended early by a stopped line; otherwise it lies below a full one.
    if (AtTop)
        AtTop = LinesShown < LastTextRow && BlockNumber == 1 && BufferPos == 1;
    DrawPage(ViewFile, BlockBuffer, BufferPos);
}

// Draws the page again with the shift just changed from oldShift; when a key
// stops the way back to the top line, the shift goes back and the page stays.
static void RedrawShifted(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos,
                          uint16_t oldShift) {
    if (!BackToPageTop(ViewFile, BlockBuffer, BufferPos)) {
        ShiftColumns = oldShift;
        ShowStatus();
        return;
    }
    AtEnd = false;
    DrawPage(ViewFile, BlockBuffer, BufferPos);
}

void DoMoveLeft(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (ShiftColumns == 0)
        return;
    ShiftColumns = uint16_t(ShiftColumns - 8);
    RedrawShifted(ViewFile, BlockBuffer, BufferPos, uint16_t(ShiftColumns + 8));
}

void DoMoveRight(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    // At the largest shift there is no further to go: like MoveLeft at 0, the
    // command then does nothing.
    if (ShiftColumns >= LargestShift)
        return;
    ShiftColumns = uint16_t(ShiftColumns + 8);
    RedrawShifted(ViewFile, BlockBuffer, BufferPos, uint16_t(ShiftColumns - 8));
}
