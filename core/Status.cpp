#include "core/Status.h"

#include "core/FileList.h"
#include "core/Window.h"

void Beep() {
    WriteChar(7);
}

void ShowMessage(const String80& text) {
    SaveCursor();
    GotoXY(1, StatusRow);
    ClearEOL();
    WriteString("-- ");
    WriteString(text);
    WriteString(" --");
    RestoreCursor();
}

void ReportMoveError(MoveError code) {
    if (code == PastEnd)
        ShowMessage("Cannot Move Past End of File");
    else
        ShowMessage("Cannot Move Past Top of File");
    Beep();
}

uint16_t PercentOf(FilePosition position, FilePosition size) {
    if (position >= size)
        return 100;
    // Adds position to a running remainder a hundred times, carrying out one
    // whole size whenever the remainder reaches it: the carries count
    // position x 100 / size exactly, with no product that could overflow and
    // no 64-bit division, for which the 16-bit DOS build has no helper.
    uint16_t whole = 0;
    FilePosition rest = 0;  // below size throughout
    const FilePosition room = size - position;
    for (int step = 0; step < 100; ++step) {
        if (rest >= room) {
            rest -= room;
            ++whole;
        } else {
            rest += position;
        }
    }
    return whole;
}

// Appends a number in decimal, aligned right in at least the given columns
// (blanks before its first digit); 0 is a single 0.
static void AppendNumber(String80& text, uint32_t number, int columns) {
    char digits[11];
    int first = 10;
    do {
        digits[--first] = char('0' + number % 10);
        number /= 10;
    } while (number > 0);
    while (first > 10 - columns)
        digits[--first] = ' ';
    Append(text, &digits[first], size_t(10 - first));
}

// Appends a figure of 0 to 999 in three columns, aligned right.
static void AppendFigure(String80& text, uint16_t figure) {
    AppendNumber(text, figure, 3);
}

uint16_t StatusFigure(uint16_t BufferPos) {
    // An empty file has nothing to divide by; it is always wholly shown.
    if (Page.AtEnd || Window.FileBytes == 0)
        return 100;
    FilePosition position =
        Window.BlockNumber <= 1 ? 0 : FilePosition(BlockSize) * (Window.BlockNumber - 1);
    position += BufferPos;
    uint16_t whole = PercentOf(position, Window.FileBytes);
    return whole == 0 ? 1 : whole;
}

void ShowStatus(uint16_t BufferPos) {
    String80 text = MakeText("Looking at: ");
    Append(text, Files.CurrentEntry->name);
    Append(text, "  ");
    AppendFigure(text, StatusFigure(BufferPos));
    Append(text, "%");
    ShowMessage(text);
}

uint16_t ScanFigure() {
    // In 32 bits: BlockNumber times 100 while that fits, else BlockNumber
    // against hundredths of the file.
    uint32_t block = Window.BlockNumber;
    uint32_t last = Window.LastBlock == 0 ? 1 : Window.LastBlock;
    uint32_t figure = last <= 40000000u ? block * 100u / last : block / (last / 100u);
    return uint16_t(figure > 100 ? 100 : figure);
}

void ShowScanProgress() {
    String80 text = MakeText("Reading the File: ");
    AppendFigure(text, ScanFigure());
    Append(text, "%   Press Any Key to Stop");
    ShowMessage(text);
}

void ShowReadProgress(FilePosition bytes) {
    // Shifts, not divisions: the DOS build has no 64-bit division.
    const char* unit = " Bytes";
    FilePosition amount = bytes;
    if (bytes >= (FilePosition(1) << 20)) {
        unit = " MB";
        amount = bytes >> 20;
    } else if (bytes >= (FilePosition(1) << 10)) {
        unit = " KB";
        amount = bytes >> 10;
    } else if (bytes == 1) {
        unit = " Byte";
    }
    String80 text = MakeText("Reading the File: ");
    AppendNumber(text, amount > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(amount), 1);
    Append(text, unit, SIZE_MAX);
    Append(text, "   Press Any Key to Stop");
    ShowMessage(text);
}
