#include "core/Scroll.h"

#include "core/Handlers.h"
#include "core/Render.h"
#include "core/Status.h"
#include "core/Terminal.h"
#include "core/Window.h"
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

// After each line of a scroll: the prompt again where a long line's
// progress replaced it, then whether a key is waiting (nonzero), then the
// pause, and the watch over long scans starts over for the next line.
static uint8_t EndOfStep(uint16_t speed) {
    if (ScanProgressShown())
        ShowMessage("Press Any Key to Stop Scroll");
    uint8_t keyWaiting = DosInputStatus();
    ScrollDelay(speed);
    StartScanWatch();
    return keyWaiting;
}

void DoScrollNext(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (!ReadyToMoveForward(ViewFile, BlockBuffer, BufferPos))
        return;
    uint16_t speed = 1;
    AskScrollSpeed(speed);
    uint8_t keyWaiting = 0;
    StartScanWatch();
    while (!Page.AtEnd && keyWaiting == 0) {
        if (!AddLineAtBottom(ViewFile, BlockBuffer, BufferPos)) {
            keyWaiting = 1;  // a key stopped a line too long to read
            break;
        }
        keyWaiting = EndOfStep(speed);
    }
    if (keyWaiting != 0)
        ReadKey();  // the key that stopped the scroll is not a command
    ShowStatus(BufferPos);
}

void DoScrollBack(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (Page.AtTop) {
        ReportMoveError(PastTop);
        return;
    }
    uint16_t speed = 1;
    AskScrollSpeed(speed);
    uint8_t keyWaiting = 0;
    StartScanWatch();
    // The first step goes back over two lines from just after the top line;
    // a page ended before its first line by a stopped line has no top line,
    // and one line back from where it stands is the line above it.
    uint16_t back = 2;
    bool afterTop = true;
    if (!Page.PosAfterTopLine) {
        if (Page.LinesShown == 0) {
            back = 1;
            afterTop = false;
        } else if (!BackLines(ViewFile, BlockBuffer, BufferPos, uint16_t(Page.LinesShown - 1))) {
            // From after the bottom line to just after the top line: stopped.
            ReadKey();
            ShowStatus(BufferPos);
            return;
        }
    }
    while (!Page.AtTop && keyWaiting == 0) {
        if (!BackLines(ViewFile, BlockBuffer, BufferPos, back)) {
            keyWaiting = 1;  // a key stopped the search: the page stays
            break;
        }
        back = 2;
        afterTop = true;
        if (!AddLineAtTop(ViewFile, BlockBuffer, BufferPos)) {
            ReadKey();  // the key that stopped the line stops the scroll
            return;
        }
        keyWaiting = EndOfStep(speed);
    }
    if (keyWaiting != 0)
        ReadKey();
    Page.PosAfterTopLine = afterTop;
    ShowStatus(BufferPos);
    GotoXY(ScreenColumns, LastTextRow);
}
