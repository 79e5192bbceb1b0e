#include "core/Scroll.h"

#include "core/Handlers.h"
#include "core/Render.h"
#include "core/Status.h"
#include "core/Vuer.h"
#include "platform/Clock.h"
#include "platform/Dos.h"

void AskScrollSpeed(uint16_t& speed) {
    ShowMessage("Select Scroll Speed by Pressing a Number Key (1 - 9).");
    KeyCode key = ReadKey();
    speed = (key >= '1' && key <= '9') ? uint16_t(key - '0') : 1;
    ShowMessage("Press Any Key to Stop Scroll");
}

void ScrollDelay(uint16_t speed) {
    WaitMilliseconds(uint16_t(speed * ScrollUnitMilliseconds));
}

void DoScrollNext(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (AtEnd) {
        ReportMoveError(PastEnd);
        return;
    }
    if (!SkippedToBottom(ViewFile, BlockBuffer, BufferPos))
        return;
    uint16_t speed = 1;
    AskScrollSpeed(speed);
    uint8_t keyWaiting = 0;
    while (!AtEnd && keyWaiting == 0) {
        WriteLn();
        RenderLine(ViewFile, BlockBuffer, BufferPos, true);
        if (LinesShown < LastTextRow)
            ++LinesShown;
        keyWaiting = DosInputStatus();
        ScrollDelay(speed);
    }
    if (keyWaiting != 0)
        ReadKey();  // the key that stopped the scroll is not a command
    if (AtTop && LinesShown == LastTextRow)
        AtTop = false;
    ShowStatus();
}

void DoScrollBack(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (AtTop) {
        ReportMoveError(PastTop);
        return;
    }
    uint16_t speed = 1;
    AskScrollSpeed(speed);
    uint8_t keyWaiting = 0;
    if (!PosAfterTopLine) {
        // From after the bottom line to just after the top line.
        BackLines(ViewFile, BlockBuffer, BufferPos, uint16_t(LinesShown - 1));
        PosAfterTopLine = true;
    }
    while (!AtTop && keyWaiting == 0) {
        BackLines(ViewFile, BlockBuffer, BufferPos, 2);
        GotoXY(1, 1);
        InsertLine();
        if (BlockNumber == 1 && BufferPos == 1)
            AtTop = true;
        RenderLine(ViewFile, BlockBuffer, BufferPos, true);
        if (LinesShown == LastTextRow && AtEnd)
            AtEnd = false;
        else if (LinesShown < LastTextRow)
            ++LinesShown;
        keyWaiting = DosInputStatus();
        ScrollDelay(speed);
    }
    if (keyWaiting != 0)
        ReadKey();
    PosAfterTopLine = true;
    ShowStatus();
    GotoXY(ScreenColumns, LastTextRow);
}
