/*
 * Holds the core's shared Window and Page, the handler's buffer position and the test terminal's
 * row 25 against fixed rules. BrokenInvariant stops at the first rule broken and returns a string
 * literal, which the caller must not free; WindowFigures prints the figures behind those rules.
 */
#include "tests/support/WindowInvariants.h"

#include "core/Status.h"
#include "core/Terminal.h"
#include "core/Window.h"
#include "tests/support/TestTerminal.h"

const char* BrokenInvariant(const FileRecord& viewFile, uint16_t bufferPos, ShortPage shortPage) {
    if (!viewFile.IsOpen)
        return "the viewed file is not open";
    if (Window.BytesInBuffer > BlockSize + 1)
        return "BytesInBuffer beyond the block buffer";
    // One past the last byte is allowed, the position once everything is read; an empty buffer
    // allows only 1.
    if (bufferPos < 1 || bufferPos > Window.BytesInBuffer + 1)
        return "BufferPos outside 1 to BytesInBuffer + 1";
    if (Window.BlockNumber < 1 || Window.BlockNumber > Window.LastBlock)
        return "BlockNumber outside 1 to LastBlock";
    if (Page.LinesShown > LastTextRow)
        return "LinesShown above 24";
    // AtEnd excuses a short page under either setting; AlsoAfterStoppedScan turns this rule off
    // altogether.
    if (!Page.AtEnd && Page.LinesShown != LastTextRow && shortPage == ShortPage::OnlyAtEnd)
        return "a page of fewer than 24 lines without the end of the file";
    if (Page.ShiftColumns % 8 != 0)
        return "ShiftColumns not a multiple of 8";
    uint16_t figure = StatusFigure(bufferPos);
    if (figure < 1 || figure > 100)
        return "status figure outside 1 to 100";
    // The count runs from the last TestTerminal::Reset, so one stray line feed breaks every later
    // check until then.
    if (TestTerminal::LineFeedsOnStatusRow() != 0)
        return "row 25 scrolled";
    if (TestTerminal::Row(StatusRow).compare(0, 3, "-- ") != 0)
        return "row 25 holds no framed message";
    return nullptr;
}

std::string WindowFigures(uint16_t bufferPos) {
    return "BufferPos " + std::to_string(bufferPos) + ", BytesInBuffer " +
           std::to_string(Window.BytesInBuffer) + ", BlockNumber " +
           std::to_string(Window.BlockNumber) + ", LastBlock " + std::to_string(Window.LastBlock) +
           ", LinesShown " + std::to_string(Page.LinesShown) + ", AtEnd " +
           std::to_string(Page.AtEnd) + ", ShiftColumns " + std::to_string(Page.ShiftColumns) +
           ", row 25 \"" + TestTerminal::Text(StatusRow) + "\"";
}
