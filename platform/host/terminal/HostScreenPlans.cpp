// The plans proposed for a frame. Each is one band of rows scrolled by some
// lines before the cells that still differ are written in place
// (HostScreen::Plan); these are the bands and shifts worth trying:
//
//   moved               the rows that moved by the same number of lines,
//                       scrolled into place;
//   moved, region set   the same shift inside the scrolling region already
//                       set, when it holds those rows (nothing to set now);
//   moved, text area    the same shift inside the rows above the last (the
//                       region every later line move wants);
//   scrolled in         the band from the first to the last changed row,
//                       every row of it written afresh as it scrolls in at
//                       its bottom (a new page), when scrolling in is worth
//                       it; then the same without the last row (the status
//                       row stays), inside the text area, and inside the
//                       region already set;
//   in place            no rows scrolled: the cells that changed written
//                       where they are. Always possible; tried last.
//
// Only plans the terminal can carry out are proposed, each once.
#include "platform/host/terminal/HostScreenParts.h"

namespace {

using Plan = HostScreen::Plan;

constexpr int FrameRows = HostScreen::FrameRows;

// The plans proposed so far, each once, and only those the terminal can
// carry out.
class PlanList {
public:
    PlanList(const Proposal& proposal, Plan* plans) : From(proposal), Plans(plans) {}

    void Add(const Plan& plan) {
        if (!CanCarryOut(From.Strings, From.Size.TerminalLines, plan))
            return;
        for (int p = 0; p < Count; ++p) {
            if (Plans[p].Top == plan.Top && Plans[p].Bottom == plan.Bottom &&
                Plans[p].Shift == plan.Shift) {
                return;
            }
        }
        Plans[Count++] = plan;
    }

    int Count = 0;

private:
    const Proposal& From;
    Plan* Plans;
};

// The rows of the frame that differ from the screen as drawn.
struct Changes {
    bool Row[FrameRows];
    int First, Last;  // -1 when none differs
};

Changes FindChanges(const Proposal& in) {
    Changes changes = {};
    changes.First = changes.Last = -1;
    for (int r = 0; r < in.Size.VisibleRows; ++r) {
        changes.Row[r] = !SameCells(in.Frame.Cells[r], in.Drawn.Row(r), in.Size.VisibleColumns);
        if (changes.Row[r]) {
            if (changes.First < 0)
                changes.First = r;
            changes.Last = r;
        }
    }
    return changes;
}

// A shift of rows found in the frame: new row r is drawn row r + Shift, for
// rows between Top and Bottom; Weight is the text that comes back into
// place with it (0: no row moved).
struct RowsMoved {
    int Shift, Top, Bottom, Weight;
};

// The shift that brings the most text back into place. Each changed row is
// matched with the drawn rows of the same key and length, then cell by
// cell; a shift weighs the text of the rows it brings back. Rows move by at
// least one line and at most two fewer than the rows shown, so that a band
// of at least two rows scrolls.
RowsMoved FindRowsMoved(const Proposal& in, const Changes& changes) {
    const int rows = in.Size.VisibleRows;
    int weights[2 * FrameRows] = {}, tops[2 * FrameRows], bottoms[2 * FrameRows];
    for (int r = 0; r < rows; ++r) {
        int length = in.NewRows.Length[r];
        if (!changes.Row[r] || length == 0)
            continue;
        const int lowest = r - (rows - 2) > 0 ? r - (rows - 2) : 0;
        const int highest = r + (rows - 2) < rows - 1 ? r + (rows - 2) : rows - 1;
        for (int from = lowest; from <= highest; ++from) {
            if (in.DrawnRows.Length[from] != length ||
                in.DrawnRows.Key[from] != in.NewRows.Key[r] || from == r ||
                !SameCells(in.Frame.Cells[r], in.Drawn.Row(from), length)) {
                continue;
            }
            int shift = from - r;
            int low = r < from ? r : from, high = r < from ? from : r;
            int& weight = weights[shift + FrameRows];
            if (weight == 0 || low < tops[shift + FrameRows])
                tops[shift + FrameRows] = low;
            if (weight == 0 || high > bottoms[shift + FrameRows])
                bottoms[shift + FrameRows] = high;
            weight += length;
        }
    }
    RowsMoved best = {0, 0, 0, 0};
    for (int shift = -(rows - 2); shift <= rows - 2; ++shift) {
        if (weights[shift + FrameRows] > best.Weight) {
            best = RowsMoved{shift, tops[shift + FrameRows], bottoms[shift + FrameRows],
                             weights[shift + FrameRows]};
        }
    }
    return best;
}

// The bottom row of the text area: every row but the last, which on a
// viewer's screen is its status row.
int TextBottom(const Proposal& in) {
    return in.Size.VisibleRows - 2;
}

// moved; moved, region set; moved, text area.
void ProposeMoved(PlanList& list, const Proposal& in, const RowsMoved& moved) {
    if (moved.Weight == 0)
        return;
    const int top = in.Drawn.RegionTop, bottom = in.Drawn.RegionBottom;
    const int distance = moved.Shift > 0 ? moved.Shift : -moved.Shift;
    const int textBottom = TextBottom(in);
    list.Add(Plan{moved.Top, moved.Bottom, moved.Shift});
    if (top >= 0 && top <= moved.Top && bottom >= moved.Bottom && bottom < in.Size.VisibleRows &&
        (top != moved.Top || bottom != moved.Bottom) && bottom - top > distance) {
        list.Add(Plan{top, bottom, moved.Shift});
    }
    if (moved.Bottom <= textBottom && (moved.Top != 0 || moved.Bottom != textBottom) &&
        textBottom > distance) {
        list.Add(Plan{0, textBottom, moved.Shift});
    }
}

// Scrolling a band in row by row is worth trying when at least half its
// rows changed and at most half the changed text merely moved (which the
// moved plans bring back for less).
bool ScrollingInWorthIt(const Proposal& in, const Changes& changes, const RowsMoved& moved) {
    int height = changes.Last - changes.First + 1;
    int changedRows = 0, changedText = 0;
    for (int r = changes.First; r <= changes.Last; ++r) {
        if (!changes.Row[r])
            continue;
        ++changedRows;
        changedText += in.NewRows.Length[r];
    }
    return height >= 2 && changedRows * 2 >= height && moved.Weight * 2 <= changedText;
}

// scrolled in: the changed rows; without the last row; the text area; the
// region set.
void ProposeScrolledIn(PlanList& list, const Proposal& in, const Changes& changes,
                       const RowsMoved& moved) {
    if (!ScrollingInWorthIt(in, changes, moved))
        return;
    const int first = changes.First, last = changes.Last, height = last - first + 1;
    const int top = in.Drawn.RegionTop, bottom = in.Drawn.RegionBottom;
    const int textBottom = TextBottom(in);
    list.Add(Plan{first, last, height});
    if (last == in.Size.VisibleRows - 1 && height >= 3)
        list.Add(Plan{first, last - 1, height - 1});
    if (first <= textBottom && (first != 0 || last < textBottom))
        list.Add(Plan{0, textBottom, textBottom + 1});
    if (top >= 0 && bottom < in.Size.VisibleRows && top <= first &&
        (top != first || bottom != last) && bottom - top >= 1) {
        list.Add(Plan{top, bottom, bottom - top + 1});
    }
}

// The cells of a row that are not in its blank tail.
int RowLength(const HostCell* cells, int columns) {
    static const HostCell blanks[8] = {{U' ', false}, {U' ', false}, {U' ', false}, {U' ', false},
                                       {U' ', false}, {U' ', false}, {U' ', false}, {U' ', false}};
    // Eight cells at a time while they are all blank, then one by one.
    int end = columns;
    while (end >= 8 && memcmp(cells + end - 8, blanks, sizeof blanks) == 0)
        end -= 8;
    const uint32_t blank = Bits(blanks[0]);
    while (end > 0 && Bits(cells[end - 1]) == blank)
        --end;
    return end;
}

// A row's key for finding where rows moved: its first glyphs. Rows with the
// same key are compared cell by cell.
uint32_t RowKey(const HostCell* cells, int columns) {
    uint32_t key = 2166136261u;
    for (int c = 0; c < columns && c < 16; ++c)
        key = (key ^ Bits(cells[c])) * 16777619u;
    return key;
}

}  // namespace

HostScreen::RowSketches SketchRows(const HostFrame& frame, int columns) {
    HostScreen::RowSketches sketches;
    for (int r = 0; r < FrameRows; ++r) {
        sketches.Length[r] = RowLength(frame.Cells[r], columns);
        sketches.Key[r] = RowKey(frame.Cells[r], columns);
    }
    return sketches;
}

int ProposePlans(const Proposal& in, Plan* plans) {
    PlanList list(in, plans);
    if (in.Drawn.Known && in.Size.VisibleRows >= 3) {
        Changes changes = FindChanges(in);
        if (changes.First >= 0) {
            RowsMoved moved = FindRowsMoved(in, changes);
            ProposeMoved(list, in, moved);
            ProposeScrolledIn(list, in, changes, moved);
        }
    }
    list.Add(Plan{0, 0, 0});  // in place
    return list.Count;
}
