// The host screen's parts, shared by its files: the plans proposed for a
// frame (HostScreenPlans.cpp), the painter that writes a plan's bytes and
// keeps the state of the real terminal (HostScreenPainter.cpp), and the
// terminal's control strings filled in (HostScreenStrings.cpp). HostScreen.cpp
// proposes, tries and adopts.
#pragma once

#include <string.h>

#include "platform/host/terminal/HostScreen.h"

// A cell's four bytes are its value, so cells and rows compare as memory,
// and the loops over cells work on those bytes as one number.
inline uint32_t Bits(const HostCell& cell) {
    uint32_t bits;
    memcpy(&bits, &cell, sizeof bits);
    return bits;
}

inline bool SameCell(const HostCell& a, const HostCell& b) {
    return Bits(a) == Bits(b);
}

inline bool SameCells(const HostCell* a, const HostCell* b, int columns) {
    return memcmp(a, b, sizeof(HostCell) * static_cast<size_t>(columns)) == 0;
}

// The real terminal's size, and what of the frame it shows.
struct ScreenSize {
    int TerminalLines, TerminalColumns;
    int VisibleRows, VisibleColumns;  // at most the frame's 25 and 80
};

// A control string with its numbers filled in; the text lasts until the
// next string is filled in.
const char* Filled(const char* capability, int first, int second = 0);

// Forgets the strings filled in so far (another terminal's strings may come
// where these were).
void ForgetFilledStrings();

// The lengths and keys of the frame's rows, as far as the terminal shows
// them.
HostScreen::RowSketches SketchRows(const HostFrame& frame, int columns);

// What plans are proposed from: the terminal, the screen as drawn, and the
// frame to show.
struct Proposal {
    const HostScreenStrings& Strings;
    ScreenSize Size;
    const HostScreen::State& Drawn;
    const HostScreen::RowSketches& DrawnRows;
    const HostFrame& Frame;
    const HostScreen::RowSketches& NewRows;
};

// At most this many plans are proposed for one frame.
constexpr int MostPlans = 8;

// The plans worth trying for a frame, in the order they are tried, the one
// that writes the cells in place last; returns how many.
int ProposePlans(const Proposal& proposal, HostScreen::Plan* plans);

// Whether the terminal can carry out a plan: rows scrolled inside a
// scrolling region (or as the whole screen), or lines deleted and inserted.
bool CanCarryOut(const HostScreenStrings& strings, int terminalLines, const HostScreen::Plan& plan);

// Writes the bytes of one plan and keeps the state of the real terminal up
// to date with them.
class Painter {
public:
    Painter(const HostScreenStrings& strings, const ScreenSize& size, HostScreen::State& screen,
            HostScreen::PlanBytes& out)
        : Strings(strings), Size(size), Screen(screen), Out(out) {}

    // Carries out the plan for the frame: the rows it scrolls, every cell
    // that still differs, then the cursor.
    void Paint(const HostFrame& frame, const HostScreen::RowSketches& sketches,
               const HostScreen::Plan& plan);

    // Normal video, the whole screen as the scrolling region, the cursor
    // visible on the last line.
    void Leave();

private:
    void Put(const char* text) { Out.Put(text); }
    void PutGlyph(const HostCell& cell);
    void PutNormalLook();
    void PutLines(const char* single, const char* counted, int count);
    void Move(int row, int column);
    void SetReverse(bool reverse);
    void SetRegion(int top, int bottom);
    void DrawUnknownScreen();
    void ShowCursor(const HostFrame& frame);
    void PaintRow(int row, int source);
    void WriteRun(int row, int from, int to, const HostCell* cells);
    void WriteLastCell(int row, int column, const HostCell* cells);
    bool WriteWithoutWrap(int row, int column, const HostCell* cells);
    void TurnRows(int top, int bottom, bool up);
    void ScrollUp(int top, int bottom, int count);
    void ScrollDown(int top, int bottom, int count);
    void EditLines(int top, int bottom, int count);

    const HostScreenStrings& Strings;
    ScreenSize Size;
    HostScreen::State& Screen;
    HostScreen::PlanBytes& Out;
    const HostFrame* Frame = nullptr;
    const HostScreen::RowSketches* Sketches = nullptr;
};
