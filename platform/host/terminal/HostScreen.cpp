// The screen update: for each frame the plans worth trying are proposed
// (HostScreenPlans.cpp), each is tried on a copy of the screen as drawn by
// the painter (HostScreenPainter.cpp), which counts its bytes, and the
// cheapest is adopted: its bytes are sent as they were tried and the screen
// its copy shows becomes the screen drawn.
//
// The cost rules, each where it acts:
//   - a plan costs the bytes it sends, and 10 more when it leaves the
//     scrolling region off the text area (RegionMovedAway, below);
//   - of plans that cost the same, writing in place wins (TryPlans);
//   - a band is scrolled in row by row only when most of it changed and
//     little of it merely moved (ScrollingInWorthIt, HostScreenPlans.cpp);
//   - within a row, gaps of up to three unchanged cells are written again
//     (GapRewritten), and a blank tail is erased where erasing costs fewer
//     bytes than the blanks (PaintRow, HostScreenPainter.cpp).
#include "platform/host/terminal/HostScreen.h"

#include <stdint.h>
#include <string.h>

#include "platform/host/terminal/HostGlyphWidths.h"
#include "platform/host/terminal/HostScreenParts.h"
#include "platform/host/terminal/HostTerminfo.h"

namespace {

ScreenSize SizeOf(int lines, int columns) {
    return ScreenSize{lines, columns, lines < HostScreen::FrameRows ? lines : HostScreen::FrameRows,
                      columns < HostScreen::FrameColumns ? columns : HostScreen::FrameColumns};
}

// A plan that leaves the scrolling region anywhere but on the text area
// (every row but the last, above a viewer's status row) costs this many
// bytes more than it sends: the next line move would have to set that
// region again (ESC [ 1 ; 24 r and a cursor address, about ten bytes).
constexpr size_t RegionMovedAway = 10;

// What a plan costs: the bytes it sends, and what it leaves the next move
// to pay.
size_t Cost(const HostScreenStrings& strings, const ScreenSize& size,
            const HostScreen::State& after, size_t bytes) {
    bool textArea = after.RegionTop == 0 && after.RegionBottom == size.VisibleRows - 2;
    return bytes + (strings.ScrollRegion != nullptr && !textArea ? RegionMovedAway : 0);
}

}  // namespace

char32_t ShowableGlyph(char32_t glyph) {
    return OneColumnWide(glyph) ? glyph : U'?';
}

void HostScreen::Start(const HostScreenStrings& strings, int lines, int columns,
                       HostScreenWrite write) {
    Strings = strings;
    Write = write;
    Used = 0;
    ForgetFilledStrings();
    Forget(lines, columns);
}

void HostScreen::Forget(int lines, int columns) {
    TerminalLines = lines;
    TerminalColumns = columns;
    for (int r = 0; r < FrameRows; ++r)
        Drawn.Slot[r] = static_cast<uint8_t>(r);
    Drawn.Known = false;
    Drawn.CursorRow = Drawn.CursorColumn = -1;
    Drawn.RegionTop = Drawn.RegionBottom = -1;
    Drawn.CursorVisible = -1;
    Drawn.Reverse = true;  // unknown: the first Show sends sgr0
}

void HostScreen::Show(const HostFrame& frame, bool send) {
    if (TerminalLines <= 0 || TerminalColumns <= 0 || Strings.CursorAddress == nullptr)
        return;
    const ScreenSize size = SizeOf(TerminalLines, TerminalColumns);
    const RowSketches sketches = SketchRows(frame, size.VisibleColumns);
    // Propose: the plans worth trying, the one that writes in place last.
    Plan plans[MostPlans];
    int count = ProposePlans(Proposal{Strings, size, Drawn, DrawnSketches, frame, sketches}, plans);
    // Try: each on a copy of the screen as drawn; the cheapest is kept.
    int chosen = 0;
    int trial = TryPlans(frame, sketches, plans, count, chosen);
    // Adopt: its bytes are sent, its copy becomes the screen drawn.
    Adopt(trial, frame, sketches, plans[chosen]);
    if (send)
        Flush();
    DrawnSketches = sketches;
}

// Each plan is painted on a full copy of the screen as drawn, its bytes
// counted and kept; one that already costs more than the cheapest so far is
// given up. The cheapest costs the fewest bytes (Cost); of plans that cost
// the same the first tried wins, except that writing in place (tried last)
// wins over any: it leaves the rows where they are. The two trials take
// turns: the cheapest so far keeps its own while the next plan takes the
// other. Returns the trial that holds the cheapest, and its plan in chosen.
int HostScreen::TryPlans(const HostFrame& frame, const RowSketches& sketches, const Plan* plans,
                         int count, int& chosen) {
    const ScreenSize size = SizeOf(TerminalLines, TerminalColumns);
    size_t cheapest = SIZE_MAX;
    int best = 0, next = 0;
    for (int p = 0; p < count; ++p) {
        Trial[next] = Drawn;
        TrialBytes[next].Begin(0, cheapest);
        Painter(Strings, size, Trial[next], TrialBytes[next]).Paint(frame, sketches, plans[p]);
        if (TrialBytes[next].GivenUp())
            continue;
        size_t cost = Cost(Strings, size, Trial[next], TrialBytes[next].Count);
        if (cost < cheapest || (cost == cheapest && plans[p].Shift == 0)) {
            cheapest = cost;
            chosen = p;
            best = next;
            next = 1 - next;
        }
    }
    return best;
}

// The chosen plan's bytes go out as they were tried, and the screen its
// trial left becomes the screen drawn. Bytes beyond what a trial keeps (a
// whole screen of glyphs and attributes) are painted again from the screen
// drawn, on the other trial's copy, a buffer at a time.
void HostScreen::Adopt(int trial, const HostFrame& frame, const RowSketches& sketches,
                       const Plan& plan) {
    const PlanBytes& bytes = TrialBytes[trial];
    Append(bytes.Kept, bytes.KeptLength());
    const ScreenSize size = SizeOf(TerminalLines, TerminalColumns);
    for (size_t from = sizeof bytes.Kept; from < bytes.Count; from += sizeof bytes.Kept) {
        State& again = Trial[1 - trial];
        PlanBytes& part = TrialBytes[1 - trial];
        again = Drawn;
        part.Begin(from, SIZE_MAX);
        Painter(Strings, size, again, part).Paint(frame, sketches, plan);
        Append(part.Kept, part.KeptLength());
    }
    Drawn = Trial[trial];
}

void HostScreen::Bell() {
    if (Strings.Bell != nullptr)
        Append(Strings.Bell, strlen(Strings.Bell));
    Flush();
}

void HostScreen::Leave(const char* after, size_t length) {
    if (TerminalLines > 0) {
        PlanBytes& bytes = TrialBytes[0];
        bytes.Begin(0, SIZE_MAX);
        Painter(Strings, SizeOf(TerminalLines, TerminalColumns), Drawn, bytes).Leave();
        Append(bytes.Kept, bytes.KeptLength());
    }
    if (after != nullptr)
        Append(after, length);
    Flush();
}

void HostScreen::Append(const char* bytes, size_t length) {
    while (length > 0) {
        if (Used == sizeof Buffer)
            Flush();
        size_t room = sizeof Buffer - Used;
        size_t part = length < room ? length : room;
        memcpy(Buffer + Used, bytes, part);
        Used += part;
        bytes += part;
        length -= part;
    }
}

void HostScreen::Flush() {
    if (Used > 0 && Write != nullptr)
        Write(Buffer, Used);
    Used = 0;
}

size_t HostScreen::PlanBytes::KeptLength() const {
    if (Count <= From)
        return 0;
    return Count - From < sizeof Kept ? Count - From : sizeof Kept;
}

void HostScreen::PlanBytes::Put(const char* bytes, size_t length) {
    size_t start = Count;
    Count += length;
    size_t keepFrom = start > From ? start : From;
    size_t keepTo = Count < From + sizeof Kept ? Count : From + sizeof Kept;
    if (keepFrom < keepTo)
        memcpy(Kept + (keepFrom - From), bytes + (keepFrom - start), keepTo - keepFrom);
}

// A control string goes without its padding marks ("$<5>"), which only
// tputs understands.
void HostScreen::PlanBytes::Put(const char* controlString) {
    if (controlString == nullptr)
        return;
    while (*controlString != '\0') {
        const char* after = nullptr;
        const char* mark = PaddingMark(controlString, after);
        Put(controlString, static_cast<size_t>(mark - controlString));
        controlString = after;
    }
}
