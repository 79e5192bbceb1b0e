#include "core/Scroll.h"

#include "core/Handlers.h"
#include "core/Render.h"
#include "core/Status.h"
#include "core/Terminal.h"
#include "core/Window.h"
#include "platform/Clock.h"
#include "platform/Dos.h"

uint16_t AskScrollSpeed() {
    ShowMessage("Select Scroll Speed by Pressing a Number Key (1 - 9).");
    KeyCode key = ReadKey();
    ShowMessage("Press Any Key to Stop Scroll");
    return (key >= '1' && key <= '9') ? uint16_t(key - '0') : 1;
}

void ScrollDelay(uint16_t speed) {
    WaitMilliseconds(uint16_t(speed * ScrollUnitMilliseconds));
}

// After each line of a scroll: the prompt again where a long line's
// progress replaced it, then whether a key is waiting, then the pause, and
// the watch over long scans starts over for the next line.
static bool EndOfStep(uint16_t speed) {
    if (ScanProgressShown())
        ShowMessage("Press Any Key to Stop Scroll");
    const bool keyWaiting = DosInputStatus() != 0;
    ScrollDelay(speed);
    StartScanWatch();
    return keyWaiting;
}

void DoScrollNext(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (!ReadyToMoveForward(ViewFile, BlockBuffer, BufferPos))
        return;
    const uint16_t speed = AskScrollSpeed();
    bool keyWaiting = false;
    StartScanWatch();
    while (!Page.AtEnd && !keyWaiting) {
        if (!AddLineAtBottom(ViewFile, BlockBuffer, BufferPos)) {
            keyWaiting = true;  // a key stopped a line too long to read
            break;
        }
        keyWaiting = EndOfStep(speed);
    }
    if (keyWaiting)
        ReadKey();  // the key that stopped the scroll is not a command
    ShowStatus(BufferPos);
}

void DoScrollBack(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (Page.AtTop) {
        ReportMoveError(PastTop);
        return;
    }
    const uint16_t speed = AskScrollSpeed();
    bool keyWaiting = false;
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
    while (!Page.AtTop && !keyWaiting) {
        if (!BackLines(ViewFile, BlockBuffer, BufferPos, back)) {
            keyWaiting = true;  // a key stopped the search: the page stays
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
    if (keyWaiting)
        ReadKey();
    Page.PosAfterTopLine = afterTop;
    ShowStatus(BufferPos);
    GotoXY(ScreenColumns, LastTextRow);
}
