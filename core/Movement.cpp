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
#include "core/Terminal.h"

void DoNextLine(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (!ReadyToMoveForward(ViewFile, BlockBuffer, BufferPos))
        return;
    AddLineAtBottom(ViewFile, BlockBuffer, BufferPos);
    ShowStatus(BufferPos);
}

void DoNextScreen(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (!ReadyToMoveForward(ViewFile, BlockBuffer, BufferPos))
        return;
    // The new page starts after the old one's lines; a page ended before its
    // first line by a stopped line starts the new page in the same place.
    if (Page.AtTop && Page.LinesShown > 0)
        Page.AtTop = false;
    DrawPage(ViewFile, BlockBuffer, BufferPos);
}

void DoBackLine(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (Page.AtTop) {
        ReportMoveError(PastTop);
        return;
    }
    bool wasAtEnd = Page.AtEnd;
    bool found = Page.PosAfterTopLine
                     ? BackLines(ViewFile, BlockBuffer, BufferPos, 2)
                     : BackLines(ViewFile, BlockBuffer, BufferPos, uint16_t(Page.LinesShown + 1));
    if (!found) {
        ShowStatus(BufferPos);
        return;
    }
    Page.PosAfterTopLine = true;
    // BufferPos is at the start of the line before the page's top line.
    const bool grows = Page.LinesShown < LastTextRow;
    if (!AddLineAtTop(ViewFile, BlockBuffer, BufferPos))
        return;
    // No line has left a page that grew, so the end mark is still shown if
    // it was, though the search back may have passed more than 24 line ends.
    if (grows)
        Page.AtEnd = wasAtEnd;
    ShowStatus(BufferPos);
    GotoXY(ScreenColumns, LastTextRow);  // where the next forward line move draws
}

void DoBackScreen(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (Page.AtTop) {
        ReportMoveError(PastTop);
        return;
    }
    bool found = Page.PosAfterTopLine ? BackLines(ViewFile, BlockBuffer, BufferPos, 25)
                                      : BackLines(ViewFile, BlockBuffer, BufferPos,
                                                  uint16_t(LastTextRow + Page.LinesShown));
    if (!found) {
        ShowStatus(BufferPos);
        return;
    }
    Page.PosAfterTopLine = false;
    Page.AtTop = Window.BlockNumber == 1 && BufferPos == 1;
    Page.AtEnd = false;
    DrawPage(ViewFile, BlockBuffer, BufferPos);
}

void DoBeginFile(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (Page.AtTop) {
        ReportMoveError(PastTop);
        return;
    }
    if (Window.BlockNumber > 1) {
        Rewind(ViewFile);
        Window.BlockNumber = 0;
        FillBuffer(ViewFile, BlockBuffer, true);
    }
    BufferPos = 1;
    Page.AtEnd = false;
    Page.PosAfterTopLine = false;
    DrawPage(ViewFile, BlockBuffer, BufferPos);
    Page.AtTop = true;
}

void DoEndFile(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (Page.AtEnd) {
        ReportMoveError(PastEnd);
        return;
    }
    // Straight to the last block: one positioning and one read, whatever the
    // distance. It arrives with its end mark planted. A file that has shrunk
    // says so on that read, and the last block is then sought again.
    const WindowMark before = MarkOf(BufferPos);
    if (Window.BlockNumber != Window.LastBlock)
        LoadLastBlock(ViewFile, BlockBuffer);
    BufferPos = 1;
    while (BufferPos < Window.BytesInBuffer && BlockBuffer[BufferPos] != EndMark)
        ++BufferPos;
    if (!BackLines(ViewFile, BlockBuffer, BufferPos, LastTextRow - 1)) {
        ReturnToMark(ViewFile, BlockBuffer, BufferPos, before);
        ShowStatus(BufferPos);
        return;
    }
    Page.PosAfterTopLine = false;
    // The last page starts at the file's first byte only when the first page
    // was ended early by a stopped line; otherwise it lies below a full one.
    if (Page.AtTop)
        Page.AtTop = Page.LinesShown < LastTextRow && Window.BlockNumber == 1 && BufferPos == 1;
    DrawPage(ViewFile, BlockBuffer, BufferPos);
}

// Draws the page again with the shift just changed from oldShift; when a key
// stops the way back to the top line, the shift goes back and the page stays.
static void RedrawShifted(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos,
                          uint16_t oldShift) {
    if (!BackToPageTop(ViewFile, BlockBuffer, BufferPos)) {
        Page.ShiftColumns = oldShift;
        ShowStatus(BufferPos);
        return;
    }
    Page.AtEnd = false;
    DrawPage(ViewFile, BlockBuffer, BufferPos);
}

void DoMoveLeft(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (Page.ShiftColumns == 0)
        return;
    Page.ShiftColumns = uint16_t(Page.ShiftColumns - 8);
    RedrawShifted(ViewFile, BlockBuffer, BufferPos, uint16_t(Page.ShiftColumns + 8));
}

void DoMoveRight(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    // At the largest shift there is no further to go: like MoveLeft at 0, the
    // command then does nothing.
    if (Page.ShiftColumns >= LargestShift)
        return;
    Page.ShiftColumns = uint16_t(Page.ShiftColumns + 8);
    RedrawShifted(ViewFile, BlockBuffer, BufferPos, uint16_t(Page.ShiftColumns - 8));
}
