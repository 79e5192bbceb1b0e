// The host screen's bytes, played on a model terminal (TerminalModel.h) with
// the control strings of each shape of terminal: of the xterm kind, wrapping
// at once with a scrolling region, without a scrolling region with and
// without inserting and deleting lines, and the descriptions of real
// terminals. After every frame the model must show exactly the frame, and
// the common moves of a viewer must cost little more than their text. What
// a session and random walks send on each shape is pinned to today's
// figures, so that any change in what the plans choose shows.

#include <gtest/gtest.h>

#include <string.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "platform/Cp437.h"
#include "platform/host/terminal/HostScreen.h"
#include "tests/host/TerminalModel.h"

namespace {

HostScreenStrings XtermStrings(bool delayedWrap = true) {
    HostScreenStrings s = {};
    s.CursorAddress = "\033[%i%p1%d;%p2%dH";
    s.CursorHome = "\033[H";
    s.ClearScreen = "\033[H\033[2J";
    s.ClearToEnd = "\033[K";
    s.ScrollRegion = "\033[%i%p1%d;%p2%dr";
    s.ScrollForward = "\n";
    s.ScrollReverse = "\033M";
    s.CursorDown = "\n";
    s.CarriageReturn = "\r";
    s.ColumnAddress = "\033[%i%p1%dG";
    s.EnterReverse = "\033[7m";
    s.ExitAttributes = "\033(B\033[m";
    s.CursorInvisible = "\033[?25l";
    s.CursorNormal = "\033[?12l\033[?25h";
    s.Bell = "\a";
    s.AutoMargins = true;
    s.WrapGlitch = delayedWrap;
    return s;
}

// The shapes of terminal the host meets, by what decides how it draws: the
// right margin (wrap delayed or at once), a scrolling region or none, lines
// inserted and deleted or not, and a way to write the last column without
// the wrap that follows it. The strings are those of real entries of each
// shape (xterm, teraterm, ansi and the like), in the model's one syntax.
struct Shape {
    const char* Name;
    HostScreenStrings Strings;
};

// Wraps at once (no xenl), with a scrolling region; the character sets as
// the VT100's descendants have them, sgr0 shifting in.
HostScreenStrings WrapsAtOnceStrings() {
    HostScreenStrings s = XtermStrings(false);
    s.ClearScreen = "\033[H\033[J";
    s.ExitAttributes = "\033[0m\017";
    s.EnableCharacterSets = "\033(B\033)0";
    s.EnterAlternateSet = "\016";
    s.ExitAlternateSet = "\017";
    s.CursorNormal = "\033[?25h";
    return s;
}

// Wraps at once, no scrolling region and no reverse index: rows move by
// inserting and deleting lines, or the whole screen scrolls (as `ansi`).
HostScreenStrings NoRegionStrings() {
    HostScreenStrings s = {};
    s.CursorAddress = "\033[%i%p1%d;%p2%dH";
    s.CursorHome = "\033[H";
    s.ClearScreen = "\033[H\033[J";
    s.ClearToEnd = "\033[K";
    s.ScrollForward = "\n";
    s.ScrollForwardBy = "\033[%p1%dS";
    s.ScrollReverseBy = "\033[%p1%dT";
    s.InsertLine = "\033[L";
    s.InsertLines = "\033[%p1%dL";
    s.DeleteLine = "\033[M";
    s.DeleteLines = "\033[%p1%dM";
    s.InsertCharacters = "\033[%p1%d@";
    s.CursorDown = "\033[B";
    s.CursorLeft = "\033[D";
    s.CarriageReturn = "\r";
    s.ColumnAddress = "\033[%i%p1%dG";
    s.EnterReverse = "\033[7m";
    s.ExitAttributes = "\033[0;10m";
    s.EnterAlternateSet = "\033[11m";
    s.ExitAlternateSet = "\033[10m";
    s.Bell = "\a";
    s.AutoMargins = true;
    return s;
}

std::vector<Shape> Shapes() {
    std::vector<Shape> shapes;
    shapes.push_back({"delayed wrap, region", XtermStrings()});
    HostScreenStrings s = XtermStrings();
    s.ScrollForward = "\033D";
    s.CursorDown = "\033[B";
    shapes.push_back({"delayed wrap, region, a row down in three bytes", s});
    s = WrapsAtOnceStrings();
    s.MarginsOff = "\033[?7l";
    s.MarginsOn = "\033[?7h";
    shapes.push_back({"wraps at once, region, margins turned off", s});
    s = WrapsAtOnceStrings();
    s.InsertCharacter = "\033[@";
    s.CursorLeft = "\b";
    shapes.push_back({"wraps at once, region, a character inserted", s});
    s = WrapsAtOnceStrings();
    s.InsertCharacters = "\033[%p1%d@";
    shapes.push_back({"wraps at once, region, characters inserted by count", s});
    s = WrapsAtOnceStrings();
    s.EnterInsert = "\033[4h";
    s.ExitInsert = "\033[4l";
    s.CursorLeft = "\b";
    shapes.push_back({"wraps at once, region, insert mode", s});
    shapes.push_back({"wraps at once, region, no way to the last cell", WrapsAtOnceStrings()});
    shapes.push_back({"wraps at once, no region, lines inserted and deleted", NoRegionStrings()});
    s = NoRegionStrings();
    s.InsertLines = s.DeleteLines = s.ScrollForwardBy = s.ScrollReverseBy = nullptr;
    s.ScrollReverse = "\033M";
    s.WrapGlitch = true;
    shapes.push_back({"delayed wrap, no region, one line inserted and deleted at a time", s});
    s = NoRegionStrings();
    s.InsertLine = s.InsertLines = s.DeleteLine = s.DeleteLines = nullptr;
    s.ScrollForwardBy = s.ScrollReverseBy = s.InsertCharacters = nullptr;
    s.ColumnAddress = s.CursorLeft = nullptr;
    shapes.push_back({"wraps at once, no region, no lines inserted or deleted", s});
    return shapes;
}

// The strings of a real terminal's entry, as the host loads them; false when
// terminfo has no such entry. (At the end of the file: <term.h> defines
// macros of many ordinary names.)
bool RealTerminalStrings(const char* type, HostScreenStrings& strings);

std::string Sent;
void Capture(const char* bytes, size_t length) {
    Sent.append(bytes, length);
}

// Words of a line of text, from a number: the same number, the same line.
std::string TextLine(int n) {
    static const char* words[] = {"the",  "viewer", "shows", "a",   "page",  "of",
                                  "text", "lines",  "every", "key", "moves", "it"};
    std::string line;
    unsigned v = static_cast<unsigned>(n) * 2654435761u;
    int length = 20 + static_cast<int>(v % 55);
    while (static_cast<int>(line.size()) < length) {
        line += words[v % 12];
        line += ' ';
        v = v * 1103515245u + 12345u;
    }
    line.resize(length);
    return line;
}

void SetRow(HostFrame& frame, int row, const std::string& text, bool reverse = false) {
    for (int c = 0; c < 80; ++c) {
        char32_t glyph =
            c < static_cast<int>(text.size()) ? static_cast<unsigned char>(text[c]) : U' ';
        frame.Cells[row][c] = HostCell{glyph, reverse};
    }
}

// A viewer's page: 24 rows of the file from line `first`, a status row.
HostFrame Page(int first, const char* status = "-- Looking at: notes.txt   1% --") {
    HostFrame frame = {};
    for (int r = 0; r < 24; ++r)
        SetRow(frame, r, (first + r) % 7 == 3 ? "" : TextLine(first + r));
    SetRow(frame, 24, status);
    frame.CursorRow = 26;  // off the screen: hidden
    frame.CursorColumn = 1;
    frame.CursorVisible = false;
    return frame;
}

// A page of a file whose lines reach the last column, as vuer-z100 shows
// it: line `first` on, the view shifted right by `shift` columns. Lines are
// up to 150 characters long, many fill all 80 columns, some hold a reverse
// run (ESC p ... ESC q in the file) or the pictures of control bytes; the
// cursor stands after the last row, at column 80 of row 24.
HostFrame WidePage(int first, int shift, const char* status = "-- Looking at: wide.txt  3% --") {
    HostFrame frame = {};
    for (int r = 0; r < 24; ++r) {
        int n = first + r;
        unsigned v = static_cast<unsigned>(n) * 2654435761u;
        int length = n % 4 == 0 ? 150 : static_cast<int>(v % 151);
        for (int c = 0; c < 80; ++c) {
            int at = c + shift;
            char32_t glyph = at < length ? static_cast<char32_t>(U'a' + (n + at) % 26) : U' ';
            if (at < length && n % 6 == 1 && at % 17 == 5)
                glyph = Cp437Glyphs[1 + at % 31];  // a control byte's picture
            bool reverse = at < length && n % 5 == 2 && at >= 20 && at < 95;
            frame.Cells[r][c] = HostCell{glyph, reverse};
        }
    }
    SetRow(frame, 24, status);
    frame.CursorRow = 24;
    frame.CursorColumn = 80;
    frame.CursorVisible = true;
    return frame;
}

size_t TextBytes(const HostFrame& frame, int from, int to) {
    size_t bytes = 0;
    for (int r = from; r <= to; ++r) {
        int end = 80;
        while (end > 0 && frame.Cells[r][end - 1].Glyph == U' ')
            --end;
        bytes += end;
    }
    return bytes;
}

class HostScreenTest : public ::testing::Test {
protected:
    void SetUp() override { Sent.clear(); }

    void Start(int lines = 25, int columns = 80, bool delayedWrap = true) {
        Start(XtermStrings(delayedWrap), lines, columns);
    }

    void Start(const HostScreenStrings& strings, int lines, int columns) {
        Model = new TerminalModel(lines, columns, strings.WrapGlitch);
        Strings = strings;
        Screen.Start(strings, lines, columns, Capture);
    }

    // Starts again, on a new terminal.
    void Restart(const HostScreenStrings& strings, int lines = 25, int columns = 80) {
        delete Model;
        Start(strings, lines, columns);
    }

    void TearDown() override { delete Model; }

    // Shows a frame; returns the bytes it took, after checking that the
    // model shows the frame.
    size_t Show(const HostFrame& frame) {
        Sent.clear();
        Screen.Show(frame);
        Model->Play(Sent);
        ExpectShows(frame);
        return Sent.size();
    }

    void ExpectShows(const HostFrame& frame) {
        int rows = std::min(Model->Lines, 25), columns = std::min(Model->Columns, 80);
        // Without the delayed wrap the bottom right corner can be written
        // without scrolling only with the margins turned off or by
        // inserting a character before it; else it is left alone.
        const HostScreenStrings& s = Strings;
        bool cornerWritten = Model->DelayedWrap || (s.MarginsOff && s.MarginsOn) ||
                             (s.EnterInsert && s.ExitInsert) || s.InsertCharacter ||
                             s.InsertCharacters;
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                if (!cornerWritten && r == Model->Lines - 1 && c == Model->Columns - 1)
                    continue;
                const HostCell& want = frame.Cells[r][c];
                const HostCell& got = Model->At(r, c);
                ASSERT_TRUE(got.Glyph == ShowableGlyph(want.Glyph) && got.Reverse == want.Reverse)
                    << "row " << r << " column " << c << ": shows U+" << std::hex << got.Glyph
                    << (got.Reverse ? " reverse" : "") << ", frame U+" << want.Glyph
                    << (want.Reverse ? " reverse" : "");
            }
        }
        // The terminal's modes as they were: the margins on, insert mode off.
        EXPECT_TRUE(Model->AutoMargins) << "the automatic margins left off";
        EXPECT_FALSE(Model->Inserting) << "insert mode left on";
        if (frame.CursorVisible && frame.CursorRow <= rows && frame.CursorColumn <= columns) {
            EXPECT_TRUE(Model->CursorVisible);
            EXPECT_EQ(Model->Row, frame.CursorRow - 1);
            EXPECT_EQ(Model->Column, frame.CursorColumn - 1);
        } else if (Strings.CursorInvisible != nullptr) {
            EXPECT_FALSE(Model->CursorVisible);
        }
    }

    // From Page(1) shown: lines down to Page(6), each the new bottom row's
    // text and at most down bytes more (the first may also set the
    // scrolling region, where there is one), and back up to Page(2), each
    // the new top row's text and at most up bytes more.
    void ExpectCheapLineMoves(size_t down = 20, size_t up = 20) {
        for (int line = 2; line <= 6; ++line) {
            HostFrame frame = Page(line);
            size_t setUp = line == 2 && Strings.ScrollRegion != nullptr ? 16 : 0;
            EXPECT_LE(Show(frame), TextBytes(frame, 23, 23) + down + setUp)
                << "line down to " << line << ": " << testing::PrintToString(Sent);
        }
        for (int line = 5; line >= 2; --line) {
            HostFrame frame = Page(line);
            EXPECT_LE(Show(frame), TextBytes(frame, 0, 0) + up)
                << "line up to " << line << ": " << testing::PrintToString(Sent);
        }
    }

    // The model left with bytes that put the line-drawing set in use: the
    // first frame, what viewing does, and after the same bytes once more the
    // screen drawn whole again.
    template <typename Viewing>
    void DrawnOverLineDrawing(const std::string& leftover, Viewing viewing) {
        Model->Play(leftover);
        Show(Page(1));
        viewing();
        Model->Play(leftover);
        Screen.Forget(25, 80);
        Show(Page(3));
    }

    HostScreen Screen;
    HostScreenStrings Strings = XtermStrings();
    TerminalModel* Model = nullptr;
};

TEST_F(HostScreenTest, ViewerMovesCostLittleMoreThanTheirText) {
    Start();
    Show(Page(1));
    // A line forward: the new bottom row's text and a few bytes, once the
    // scrolling region is set (the first time); a line back.
    ExpectCheapLineMoves(6, 8);
    // A page forward and back: every row new, two bytes a row at most.
    for (int line : {26, 50, 74, 50, 26}) {
        HostFrame frame = Page(line);
        EXPECT_LE(Show(frame), TextBytes(frame, 0, 23) + 2 * 24 + 8)
            << "page to " << line << ": " << testing::PrintToString(Sent);
    }
    // Nothing changed: nothing sent.
    EXPECT_EQ(Show(Page(26)), 0u);
    // Only the status row changed: its changed cells.
    EXPECT_LE(Show(Page(26, "-- Looking at: notes.txt   2% --")), 10u);
}

TEST_F(HostScreenTest, RowsThatReachTheLastColumnScrollRightOnEveryShape) {
    // vuer-z100 on a file whose lines reach column 80: the view shifted
    // right (every row changes), a line down, the end (a new page scrolls
    // in row by row), a line up, a page down, back to the top.
    for (const Shape& shape : Shapes()) {
        SCOPED_TRACE(shape.Name);
        Restart(shape.Strings);
        const HostFrame frames[] = {WidePage(1, 0),   WidePage(1, 8),  WidePage(2, 8),
                                    WidePage(77, 8),  WidePage(76, 8), WidePage(100, 8),
                                    WidePage(101, 0), WidePage(1, 0)};
        for (const HostFrame& frame : frames) {
            SCOPED_TRACE(testing::Message() << "frame " << &frame - frames);
            Show(frame);
            if (HasFatalFailure())
                return;
        }
    }
}

TEST_F(HostScreenTest, TheBottomRightCellIsDrawnWhereTheTerminalCanWriteIt) {
    // A reverse status row across all 80 columns (vuer-z100's status with a
    // long name), its last cell changed alone, then a normal cell there
    // after a reverse one; on a smaller terminal the corner is text.
    // Also terminals that have only half of a pair: the margins turned off
    // and insert mode entered with no way back are not used.
    std::vector<Shape> shapes = Shapes();
    HostScreenStrings half = WrapsAtOnceStrings();
    half.MarginsOff = "\033[?7l";
    half.EnterInsert = "\033[4h";
    shapes.push_back({"wraps at once, region, rmam and smir alone", half});
    half = WrapsAtOnceStrings();
    half.MarginsOn = "\033[?7h";
    half.ExitInsert = "\033[4l";
    shapes.push_back({"wraps at once, region, smam and rmir alone", half});
    for (const Shape& shape : shapes) {
        for (int size : {80, 60}) {
            SCOPED_TRACE(testing::Message() << shape.Name << ", " << size << " columns");
            int lines = size == 80 ? 25 : 20;
            Restart(shape.Strings, lines, size);
            HostFrame frame = Page(1);
            SetRow(frame, 24, std::string(79, '-') + "Z", true);
            for (int r = 0; r < 24; ++r)
                frame.Cells[r][size - 1] = HostCell{static_cast<char32_t>(U'A' + r), r % 3 == 0};
            Show(frame);
            frame.Cells[lines - 1][size - 1].Glyph = U'Y';
            Show(frame);
            frame.Cells[lines - 1][size - 1].Reverse = false;
            frame.Cells[lines - 1][size - 2] = HostCell{U'X', true};
            Show(frame);
            HostFrame moved = frame;  // a line down: the rows above the status move up
            memmove(moved.Cells[0], moved.Cells[1], sizeof moved.Cells[0] * 23);
            SetRow(moved, 23, std::string(size, 'n'));
            Show(moved);
            if (HasFatalFailure())
                return;
        }
    }
}

TEST_F(HostScreenTest, LineMovesCostLittleOnEveryShapeThatMovesRows) {
    // A line down and up costs the new row's text and a few bytes more,
    // whether the rows scroll inside a region or move by deleting and
    // inserting lines (about what `less -n` sends on the same terminals,
    // with its prompt); a page costs its text and a few bytes a row.
    for (const Shape& shape : Shapes()) {
        const HostScreenStrings& s = shape.Strings;
        if (s.ScrollRegion == nullptr && s.InsertLine == nullptr && s.InsertLines == nullptr)
            continue;  // rows are rewritten: shown right, but not cheaply
        SCOPED_TRACE(shape.Name);
        Restart(s);
        Show(Page(1));
        ExpectCheapLineMoves();
        for (int line : {26, 50, 26}) {
            HostFrame frame = Page(line, line == 50 ? "-- Looking at: notes.txt   2% --"
                                                    : "-- Looking at: notes.txt   1% --");
            EXPECT_LE(Show(frame), TextBytes(frame, 0, 24) + 2 * 25 + 10)
                << "page to " << line << ": " << testing::PrintToString(Sent);
        }
    }
}

TEST_F(HostScreenTest, APageWithoutARegionKeepsTheStatusRowWhereItIs) {
    // Without a scrolling region (as `ansi`), a page whose status row stays
    // the same: the text rows go and come back blank by deleting and
    // inserting lines, and the new rows are written top to bottom, each
    // reached by a line feed (cud1 there is three bytes). The status row is
    // never written again.
    Restart(NoRegionStrings());
    Show(Page(1));
    for (int line : {26, 50, 74, 50}) {
        HostFrame frame = Page(line);
        EXPECT_LE(Show(frame), TextBytes(frame, 0, 23) + 2 * 24 + 13)
            << "page to " << line << ": " << testing::PrintToString(Sent);
        EXPECT_EQ(Sent.find("Looking at"), std::string::npos) << testing::PrintToString(Sent);
    }
}

TEST_F(HostScreenTest, RowsBelowAreReachedByLineFeedsWhereTheyCostLess) {
    // Two rows change, the second some rows below the first: the cursor
    // goes there by a return and line feeds where that is shorter than its
    // address, never by a line feed at the bottom of the scrolling region
    // (which would scroll it: the model then shows the wrong rows).
    struct Case {
        int First, Second;
        size_t MostForTheMove;  // bytes between the two rows' text
    };
    const Case cases[] = {
        {5, 7, 3},    // return, two line feeds
        {5, 9, 5},    // return, four line feeds: still shorter than "ESC [10;1H"
        {5, 16, 7},   // the address
        {20, 24, 8},  // across the region's bottom (row 23): the address
    };
    for (const Shape& shape :
         {Shape{"region", XtermStrings()}, Shape{"no region", NoRegionStrings()}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << shape.Name << ", rows " << c.First << " and " << c.Second);
            Restart(shape.Strings);
            Show(Page(1));
            Show(Page(2));  // a line down: the region is set where there is one
            HostFrame frame = Page(2);
            // Longer than any row of the page, so nothing is erased after it.
            const std::string first(79, 'X'), second(79, 'Y');
            SetRow(frame, c.First, first);
            SetRow(frame, c.Second, second);
            Show(frame);
            size_t end = Sent.find(first), start = Sent.find(second);
            ASSERT_NE(end, std::string::npos) << testing::PrintToString(Sent);
            ASSERT_NE(start, std::string::npos) << testing::PrintToString(Sent);
            end += first.size();
            EXPECT_LE(start - end, c.MostForTheMove) << testing::PrintToString(Sent);
            if (HasFatalFailure())
                return;
        }
    }
}

// Whether a terminal's strings designate character sets the ISO 2022 way
// (ESC ( F or ESC ) F): then another program may have left the line-drawing
// set designated as G0, or G1 shifted in.
bool DesignatesSets(const HostScreenStrings& s) {
    for (const char* text :
         {s.ExitAttributes, s.EnableCharacterSets, s.EnterAlternateSet, s.ExitAlternateSet}) {
        for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
            if (p[0] == '\033' && (p[1] == '(' || p[1] == ')') && p[2] >= '0' && p[2] <= '~')
                return true;
        }
    }
    return false;
}

TEST_F(HostScreenTest, EveryScreenDrawnWholeShowsLettersAsLetters) {
    // Another program left the line-drawing set in use (a program that
    // ended while drawing boxes, or one run while the viewer was stopped):
    // the first frame and the one after a Forget show letters as letters;
    // also where only smacs designates a set (sgr0 and rmacs do not).
    std::vector<Shape> shapes = Shapes();
    HostScreenStrings alone = WrapsAtOnceStrings();
    alone.ExitAttributes = "\033[0m";
    alone.EnableCharacterSets = alone.ExitAlternateSet = nullptr;
    alone.EnterAlternateSet = "\033(0";
    shapes.push_back({"only smacs designates", alone});
    for (const Shape& shape : shapes) {
        std::vector<std::string> leftovers;
        if (shape.Strings.EnterAlternateSet != nullptr)
            leftovers.push_back(shape.Strings.EnterAlternateSet);
        if (DesignatesSets(shape.Strings)) {
            leftovers.push_back("\033(0");         // line drawing designated as G0
            leftovers.push_back("\033)0\016");     // ... as G1, shifted out
            leftovers.push_back("\033(0\033[7m");  // and reverse video
        }
        for (const std::string& leftover : leftovers) {
            SCOPED_TRACE(testing::Message()
                         << shape.Name << ": " << testing::PrintToString(leftover));
            Restart(shape.Strings);
            DrawnOverLineDrawing(leftover, [&] { Show(Page(2)); });
            if (HasFatalFailure())
                return;
        }
    }
}

TEST_F(HostScreenTest, RealTerminalsOfEachShape) {
    // The entries of real terminals, as terminfo has them (ncurses-term
    // holds most of them): of the xterm kind, wrapping at once with a
    // scrolling region (teraterm, the FreeBSD console teken-2022,
    // scoansi-new), without one (ansi), sgr0 with or without the normal
    // character set, an entry written with 8-bit controls (vt220-8bit, sent
    // in their 7-bit forms beside the UTF-8 glyphs). Each starts with the line-drawing set left in use,
    // moves lines (at little more than their text), shows rows that reach
    // the last column, and is drawn whole again after the set is left in
    // use once more.
    const char* types[] = {"xterm-256color", "tmux-256color", "screen",     "linux",       "vt100",
                           "vt220",          "putty",         "rxvt",       "st-256color", "ansi",
                           "teraterm",       "scoansi-new",   "teken-2022", "vt220-8bit"};
    for (const char* type : types) {
        SCOPED_TRACE(type);
        HostScreenStrings strings;
        ASSERT_TRUE(RealTerminalStrings(type, strings))
            << "no terminfo entry for " << type << " (.ci/deps test installs ncurses-term)";
        Restart(strings);
        std::string leftover = strings.EnterAlternateSet ? strings.EnterAlternateSet : "";
        if (DesignatesSets(strings))
            leftover += "\033(0";
        DrawnOverLineDrawing(leftover, [&] {
            ExpectCheapLineMoves();
            for (const HostFrame& frame : {WidePage(1, 0), WidePage(1, 8), WidePage(2, 8),
                                           WidePage(77, 8), WidePage(76, 8)}) {
                Show(frame);
            }
        });
        if (HasFatalFailure())
            return;
    }
}

TEST_F(HostScreenTest, ReverseVideoGlyphsAndTheCursor) {
    Start();
    HostFrame frame = Page(1);
    // A reverse status row across the whole width, the last cell included.
    std::string status(80, ' ');
    status.replace(0, 20, " Help: Q quits      ");
    SetRow(frame, 24, status, true);
    // Pictures of control codes, box drawing, a wide and a combining glyph
    // (shown as '?'), all in one row.
    const char32_t glyphs[] = {
        Cp437Glyphs[0x01], Cp437Glyphs[0x1B], Cp437Glyphs[0xC9], Cp437Glyphs[0xCD],
        U'\u4E00',         U'\u0301',         U'\u00A0',         U'é'};
    for (int i = 0; i < 8; ++i)
        frame.Cells[3][10 + i] = HostCell{glyphs[i], i % 2 == 1};
    frame.CursorRow = 25;
    frame.CursorColumn = 7;
    frame.CursorVisible = true;
    Show(frame);
    // The reverse row goes, the text stays: the row is erased in normal video.
    SetRow(frame, 24, "-- Looking at: notes.txt --");
    frame.CursorVisible = false;
    Show(frame);
    // Reverse cells scattered over rows that scroll.
    HostFrame next = Page(2);
    next.Cells[22][5].Reverse = true;
    next.Cells[23][0] = HostCell{U'▒', true};
    Show(next);
}

TEST_F(HostScreenTest, RandomEditsAlwaysEndOnTheFrame) {
    // Rows scrolled in bands by various amounts, rows rewritten in part,
    // reverse cells, the cursor shown and hidden: the screen always ends
    // showing the frame, on terminals with and without the delayed wrap and
    // of other sizes, and on every shape of terminal, there with rows that
    // reach the last column coming in as the bands move. What each walk
    // sends in all is pinned (the figures of today, in the order of the
    // cases): the plans chosen by cost choose the same.
    struct Case {
        int Lines, Columns;
        HostScreenStrings Strings;
        const char* Name;
        bool WideRows;
    };
    std::vector<Case> cases = {{25, 80, XtermStrings(true), "", false},
                               {25, 80, XtermStrings(false), " wraps at once", false},
                               {30, 100, XtermStrings(true), "", false},
                               {20, 60, XtermStrings(true), "", false},
                               {3, 10, XtermStrings(true), "", false}};
    for (const Shape& shape : Shapes()) {
        cases.push_back({25, 80, shape.Strings, shape.Name, true});
        cases.push_back({20, 60, shape.Strings, shape.Name, true});
    }
    // Small terminals, where a row shows fewer than the 16 glyphs its key is
    // made of and the bands that can scroll are few rows high.
    for (const Shape& shape : Shapes()) {
        cases.push_back({4, 12, shape.Strings, shape.Name, false});
        cases.push_back({9, 14, shape.Strings, shape.Name, true});
    }
    const std::vector<size_t> expected = {
        84530, 84880, 84495, 69843, 3340,  88952, 71714, 91054, 73527, 89420, 72308, 88902,
        71178, 89456, 72300, 89308, 72025, 89547, 71944, 87964, 70317, 91228, 71470, 114981,
        88378, 5054,  12935, 5126,  13229, 5756,  13964, 5289,  13286, 5981,  14118, 5708,
        13802, 4853,  13146, 5345,  13326, 4829,  12956, 4809,  14266};
    std::string totals;
    for (size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(testing::Message() << c.Lines << "x" << c.Columns << " " << c.Name);
        size_t total = 0;
        Restart(c.Strings, c.Lines, c.Columns);
        std::mt19937 random(13);
        HostFrame frame = Page(1);
        for (int step = 0; step < 300; ++step) {
            int kind = static_cast<int>(random() % 5);
            int top = static_cast<int>(random() % 25), bottom = static_cast<int>(random() % 25);
            if (top > bottom)
                std::swap(top, bottom);
            int by = 1 + static_cast<int>(random() % 4);
            if (kind == 0 || kind == 1) {  // a band moves up or down
                for (int k = 0; k < by; ++k) {
                    std::string line = TextLine(step * 7 + k);
                    if (c.WideRows && (step + k) % 2 == 0)
                        line = std::string(c.Columns, static_cast<char>('a' + (step + k) % 26));
                    if (kind == 0) {
                        for (int r = top; r < bottom; ++r)
                            memcpy(frame.Cells[r], frame.Cells[r + 1], sizeof frame.Cells[r]);
                        SetRow(frame, bottom, line);
                    } else {
                        for (int r = bottom; r > top; --r)
                            memcpy(frame.Cells[r], frame.Cells[r - 1], sizeof frame.Cells[r]);
                        SetRow(frame, top, line);
                    }
                }
            } else if (kind == 2) {  // part of a row
                int from = static_cast<int>(random() % 80), to = static_cast<int>(random() % 80);
                if (from > to)
                    std::swap(from, to);
                bool reverse = random() % 3 == 0;
                for (int col = from; col <= to; ++col) {
                    frame.Cells[top][col] =
                        HostCell{static_cast<char32_t>(U'a' + random() % 26), reverse};
                }
            } else if (kind == 3) {  // a whole new page
                frame = Page(static_cast<int>(random() % 1000));
            } else {  // rows blanked, a glyph from the top half of the table
                for (int r = top; r <= bottom; ++r)
                    SetRow(frame, r, "");
                frame.Cells[bottom][79] =
                    HostCell{Cp437Glyphs[0x80 + random() % 128], random() % 2 == 0};
            }
            frame.CursorVisible = random() % 4 == 0;
            frame.CursorRow = 1 + static_cast<int>(random() % 25);
            frame.CursorColumn = 1 + static_cast<int>(random() % 80);
            SCOPED_TRACE(testing::Message() << "step " << step << " kind " << kind);
            total += Show(frame);
            if (HasFatalFailure())
                return;
        }
        EXPECT_TRUE(n < expected.size() && total == expected[n]) << "sent " << total;
        totals += std::to_string(total) + ", ";
    }
    if (HasFailure())
        ADD_FAILURE() << "today's figures: {" << totals << "}";
}

// A page of box drawing, every other cell in reverse: three bytes a glyph
// and the attribute changed at each, more than a plan keeps and than the
// screen's buffer holds.
HostFrame BoxPage() {
    HostFrame boxes = Page(2);
    for (int r = 0; r < 24; ++r) {
        for (int c = 0; c < 80; ++c)
            boxes.Cells[r][c] = HostCell{Cp437Glyphs[0xB0 + (r + c) % 48], (r + c) % 2 == 0};
    }
    return boxes;
}

// The frames of a viewing session, each with what it does: the first page,
// lines and pages forward and back, the status row alone, a prompt with the
// cursor on it, words edited within a row (gaps of three unchanged cells and
// of more), a row cut short, rows that reach the last column shifted right
// and moved, the screen forgotten and drawn whole.
struct SessionStep {
    const char* What;
    HostFrame Frame;
    bool ForgetFirst;
};

std::vector<SessionStep> Session() {
    std::vector<SessionStep> steps;
    auto add = [&](const char* what, const HostFrame& frame, bool forget = false) {
        steps.push_back({what, frame, forget});
    };
    add("first page", Page(1));
    add("line down", Page(2));
    add("line down", Page(3));
    add("line up", Page(2));
    add("a page less a line", Page(25));  // the last row comes first
    add("page down", Page(26));
    add("page up", Page(2));
    add("status row", Page(2, "-- Looking at: notes.txt   2% --"));
    HostFrame prompt = Page(2);
    SetRow(prompt, 24, "Search for: wor", true);
    prompt.CursorRow = 25;
    prompt.CursorColumn = 16;
    prompt.CursorVisible = true;
    add("prompt", prompt);
    HostFrame edited = Page(2);
    for (int c : {10, 11, 12, 16, 17, 30, 31, 40, 44, 50})
        edited.Cells[4][c] = HostCell{U'#', c == 31};
    add("words edited", edited);
    // The cursor one column past a terminal of 60 columns: hidden there.
    HostFrame past = edited;
    past.CursorRow = 5;
    past.CursorColumn = 61;
    past.CursorVisible = true;
    add("the cursor at column 61", past);
    HostFrame cut = edited;
    SetRow(cut, 6, "cut");
    SetRow(cut, 7, TextLine(7).substr(0, 15));
    add("rows cut short", cut);
    add("wide page", WidePage(1, 0));
    add("shifted right", WidePage(1, 8));
    add("wide line down", WidePage(2, 8));
    add("wide line up", WidePage(1, 8));
    add("wide, to the end", WidePage(77, 8));
    add("wide, a line back", WidePage(76, 8));
    add("box drawing", BoxPage());
    // Drawn whole after a Forget, its status row in reverse to the last
    // column, so that Leave has reverse video to end.
    HostFrame whole = Page(5);
    SetRow(whole, 24, "-- Looking at: notes.txt   5% --", true);
    add("drawn whole", whole, true);
    return steps;
}

TEST_F(HostScreenTest, EveryStepOfASessionCostsItsBytesOnEveryShapeAndSize) {
    // The bytes each step sends, on each shape of terminal and at sizes
    // smaller and larger than the frame, and what Leave sends at the end.
    // Every step must also end showing its frame. The figures are what the
    // screen sends today: a change that sends more costs a user on a slow
    // line every time, and one that sends less is worth knowing too; either
    // way a figure changed here is looked at, and then the table is brought
    // up to date.
    struct Size {
        int Lines, Columns;
    };
    const Size sizes[] = {{25, 80}, {20, 60}, {30, 100}};
    // Per shape (in the order of Shapes()) and size: each step's bytes, the
    // last Leave's.
    const std::vector<std::vector<size_t>> expected = {
        // delayed wrap, region: 25x80, 20x60, 30x100
        {984, 61,   41,   41, 915, 51,  929, 9,     105,  102, 19,
         35,  2043, 1259, 98, 101, 722, 93,  15437, 1107, 25},
        {827, 47, 36, 41, 836, 1, 815, 0, 0, 48, 0, 29, 1363, 907, 75, 71, 446, 65, 9632, 803, 14},
        {984, 61,   41,   41, 915, 51,  929, 9,     102,  102, 19,
         35,  1962, 1224, 95, 101, 719, 93,  15330, 1107, 24},
        // delayed wrap, region, a row down in three bytes: 25x80, 20x60, 30x100
        {1031, 62,   42,   41, 938, 52,  953, 9,     105,  102, 19,
         40,   2057, 1267, 99, 101, 726, 93,  15437, 1154, 25},
        {856, 48, 37, 41, 865, 2, 835, 0, 0, 48, 0, 34, 1369, 915, 76, 71, 450, 65, 9632, 828, 16},
        {1031, 62,   42,   41, 938, 52,  953, 9,     102,  102, 19,
         40,   1986, 1232, 96, 101, 723, 93,  15376, 1154, 25},
        // wraps at once, region, margins turned off: 25x80, 20x60, 30x100
        {987, 61,   41,   41,  915, 51,  929, 9,     109,  100, 13,
         35,  2042, 1314, 108, 101, 728, 93,  14498, 1120, 18},
        {840, 47, 36, 41, 836, 1, 840, 0, 0, 47, 0, 29, 1369, 964, 84, 71, 443, 65, 9052, 806, 8},
        {987, 61,   41,   41, 915, 51,  929, 9,     96,   100, 13,
         35,  1951, 1219, 95, 101, 715, 93,  14381, 1110, 17},
        // wraps at once, region, a character inserted: 25x80, 20x60, 30x100
        {987, 61,   41,   41, 915, 51,  929, 9,     102,  100, 13,
         35,  2038, 1255, 96, 101, 716, 93,  14496, 1116, 12},
        {836, 40, 36, 41, 828, 1, 805, 0, 0, 47, 0, 29, 1365, 898, 80, 71, 443, 65, 9055, 806, 8},
        {987, 61,   41,   41, 915, 51,  929, 9,     96,   100, 13,
         35,  1951, 1219, 91, 101, 711, 93,  14381, 1110, 17},
        // wraps at once, region, characters inserted by count: 25x80, 20x60, 30x100
        {987, 61,   41,   41,  915, 51,  929, 9,     111,  100, 13,
         35,  2047, 1309, 105, 101, 725, 93,  14505, 1125, 12},
        {845, 40, 36, 41, 836, 1, 837, 0, 0, 47, 0, 29, 1374, 952, 89, 71, 443, 65, 9064, 806, 8},
        {987, 61,   41,   41, 915, 51,  929, 9,     96,   100, 13,
         35,  1951, 1219, 95, 101, 715, 93,  14381, 1110, 17},
        // wraps at once, region, insert mode: 25x80, 20x60, 30x100
        {987, 61,   41,   41,  915, 51,  929, 9,     107,  100, 13,
         35,  2043, 1285, 101, 101, 721, 93,  14501, 1121, 12},
        {841, 40, 36, 41, 836, 1, 825, 0, 0, 47, 0, 29, 1370, 928, 85, 71, 443, 65, 9060, 806, 8},
        {987, 61,   41,   41, 915, 51,  929, 9,     96,   100, 13,
         35,  1951, 1219, 91, 101, 711, 93,  14381, 1110, 17},
        // wraps at once, region, no way to the last cell: 25x80, 20x60, 30x100
        {987, 61,   41,   41,  915, 51,  929, 9,     95,   100, 13,
         35,  2047, 1303, 127, 108, 733, 100, 14503, 1109, 12},
        {829, 49, 43, 41, 836, 1, 812, 0, 0, 47, 0, 29, 1358, 915, 77, 71, 443, 65, 9035, 806, 8},
        {987, 61,   41,   41, 915, 51,  929, 9,     96,   100, 13,
         35,  1951, 1219, 95, 101, 715, 93,  14381, 1110, 17},
        // wraps at once, no region, lines inserted and deleted: 25x80, 20x60, 30x100
        {975, 61,   55,   45,  918, 65,  940, 9,     101,  98, 7,
         29,  2034, 1273, 112, 105, 738, 97,  16380, 1109, 8},
        {829, 40, 36, 43, 836, 1, 815, 0, 0, 49, 0, 29, 1371, 934, 87, 73, 453, 67, 10242, 794, 2},
        {975, 61,   55,   45,  918, 65,  940, 9,     90,   98, 7,
         29,  1959, 1243, 107, 105, 733, 97,  16273, 1098, 13},
        // delayed wrap, no region, one line inserted and deleted at a time: 25x80, 20x60, 30x100
        {975, 61,   55,   45,  953, 65,  965, 6,     93,   98, 7,
         29,  2036, 1292, 119, 105, 742, 97,  16380, 1098, 14},
        {818, 47, 36, 41, 836, 1, 815, 0, 0, 49, 0, 29, 1367, 910, 76, 71, 449, 65, 10222, 794, 2},
        {975, 61,   55,   45,  973, 65,  988, 9,     90,   98, 7,
         29,  1966, 1283, 107, 105, 737, 97,  16273, 1098, 13},
        // wraps at once, no region, no lines inserted or deleted: 25x80, 20x60, 30x100
        {975, 86,   82,   965, 948,  97,   965,  9,     92,   104, 7,
         29,  2036, 1347, 137, 1947, 1442, 1413, 16380, 1097, 8},
        {820, 49,   43,  841, 831,  8,    812,  0,     0,   55, 0,
         29,  1369, 944, 77,  1321, 1012, 1000, 10215, 797, 2},
        {975, 983,  993,  965,  978,  1022, 994,  9,     93,   104, 7,
         29,  1966, 1886, 1881, 1876, 1401, 1372, 16273, 1098, 13},
    };
    const std::vector<Shape> shapes = Shapes();
    const std::vector<SessionStep> steps = Session();
    std::string table;
    size_t k = 0;
    for (const Shape& shape : shapes) {
        table += std::string("// ") + shape.Name + ": 25x80, 20x60, 30x100\n";
        for (const Size& size : sizes) {
            SCOPED_TRACE(testing::Message()
                         << shape.Name << ", " << size.Lines << "x" << size.Columns);
            Restart(shape.Strings, size.Lines, size.Columns);
            std::vector<size_t> sent;
            for (const SessionStep& step : steps) {
                SCOPED_TRACE(step.What);
                if (step.ForgetFirst)
                    Screen.Forget(size.Lines, size.Columns);
                sent.push_back(Show(step.Frame));
                if (HasFatalFailure())
                    return;
            }
            Sent.clear();
            Screen.Leave();
            sent.push_back(Sent.size());
            std::string row = "{";
            for (size_t n : sent)
                row += (row.size() > 1 ? ", " : "") + std::to_string(n);
            table += row + "},\n";
            EXPECT_TRUE(k < expected.size() && sent == expected[k]) << "sent " << row << "}";
            ++k;
        }
    }
    if (HasFailure())
        ADD_FAILURE() << "today's table:\n" << table;
}

TEST_F(HostScreenTest, BandsAtTheEdgesOfSmallTerminalsCostTheirBytes) {
    // Walks on terminals of three and four lines, whose bands of rows
    // often start at the top or end at the bottom, with some rows that
    // share their first 19 glyphs: there a region of two rows, the key of a
    // row wider than the terminal and rows alike but for their length
    // decide which plan is cheapest. The screen always ends showing the
    // frame, and what twelve walks send in all on each shape is pinned.
    struct Size {
        int Lines, Columns;
    };
    const Size sizes[] = {{3, 10}, {4, 12}};
    const std::vector<size_t> expected = {25224, 25655, 31033, 27644, 31585, 30693, 25426,
                                          27239, 24241, 25075, 34916, 35704, 40361, 37524,
                                          41800, 40296, 35486, 36494, 34195, 36657};
    const std::vector<Shape> shapes = Shapes();
    std::string totals;
    size_t n = 0;
    for (const Size& size : sizes) {
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(testing::Message()
                         << size.Lines << "x" << size.Columns << " " << shape.Name);
            size_t total = 0;
            for (int seed = 1; seed <= 12; ++seed) {
                Restart(shape.Strings, size.Lines, size.Columns);
                std::mt19937 random(seed);
                HostFrame frame = Page(seed);
                for (int step = 0; step < 150; ++step) {
                    int kind = static_cast<int>(random() % 5);
                    int top = static_cast<int>(random() % size.Lines);
                    int bottom = static_cast<int>(random() % size.Lines);
                    if (random() % 3 == 0)
                        top = 0;
                    if (random() % 3 == 0)
                        bottom = size.Lines - 1 - static_cast<int>(random() % 2);
                    if (top > bottom)
                        std::swap(top, bottom);
                    int by = 1 + static_cast<int>(random() % 3);
                    auto line = [&](int k) {
                        std::string text = TextLine(step * 7 + k);
                        if (seed % 2 == 0)
                            text = "    #include <vuer/" + text.substr(0, random() % text.size());
                        return text;
                    };
                    if (kind <= 1) {  // a band moves up or down
                        for (int k = 0; k < by; ++k) {
                            if (kind == 0) {
                                for (int r = top; r < bottom; ++r)
                                    memcpy(frame.Cells[r], frame.Cells[r + 1],
                                           sizeof frame.Cells[r]);
                                SetRow(frame, bottom, line(k));
                            } else {
                                for (int r = bottom; r > top; --r)
                                    memcpy(frame.Cells[r], frame.Cells[r - 1],
                                           sizeof frame.Cells[r]);
                                SetRow(frame, top, line(k));
                            }
                        }
                    } else if (kind == 2) {  // part of a row
                        int from = static_cast<int>(random() % 80),
                            to = static_cast<int>(random() % 80);
                        if (from > to)
                            std::swap(from, to);
                        for (int col = from; col <= to; ++col) {
                            frame.Cells[top][col] = HostCell{
                                static_cast<char32_t>(U'a' + random() % 26), random() % 3 == 0};
                        }
                    } else if (kind == 3) {  // a whole new page
                        for (int r = 0; r < 25; ++r)
                            SetRow(frame, r, line(r));
                    } else {  // rows blanked
                        for (int r = top; r <= bottom; ++r)
                            SetRow(frame, r, "");
                    }
                    frame.CursorVisible = random() % 4 == 0;
                    SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step);
                    total += Show(frame);
                    if (HasFatalFailure())
                        return;
                }
            }
            EXPECT_TRUE(n < expected.size() && total == expected[n]) << "sent " << total;
            totals += std::to_string(total) + ", ";
            ++n;
        }
    }
    if (HasFailure())
        ADD_FAILURE() << "today's figures: {" << totals << "}";
}

TEST_F(HostScreenTest, AForgottenScreenIsDrawnWholeAndLeaveGivesItBack) {
    Start();
    HostFrame frame = Page(1);
    frame.Cells[24][3].Reverse = true;
    Show(frame);
    Show(Page(2));  // leaves a scrolling region set
    // Someone else drew on the terminal (a shell after a stop), in reverse.
    Model->Play("\033[7m\033[1;25rjunk\r\nmore junk");
    Screen.Forget(25, 80);
    Show(Page(2));
    // Leave: the whole screen scrolls again, normal video, the cursor shown
    // on the last line.
    Sent.clear();
    Screen.Leave();
    Model->Play(Sent);
    EXPECT_EQ(Model->Top, 0);
    EXPECT_EQ(Model->Bottom, 24);
    EXPECT_FALSE(Model->Reverse);
    EXPECT_TRUE(Model->CursorVisible);
    EXPECT_EQ(Model->Row, 24);
    // The bell comes after what was drawn before it.
    Sent.clear();
    Screen.Bell();
    EXPECT_EQ(Sent, "\a");
}

TEST_F(HostScreenTest, LeaveGivesBackAScreenForgottenAndNotDrawnSince) {
    // The cursor at the last row's start, the whole screen the region,
    // normal video, as the screen was drawn; then someone else drew on it
    // (reverse video, a region of their own where there is one, the cursor
    // elsewhere) and the screen was forgotten: Leave makes no use of what
    // it knew before. The bytes given to Leave come last.
    for (const Shape& shape :
         {Shape{"region", XtermStrings()}, Shape{"no region", NoRegionStrings()}}) {
        SCOPED_TRACE(shape.Name);
        Restart(shape.Strings);
        HostFrame frame = Page(1);
        frame.CursorRow = 25;
        frame.CursorColumn = 1;
        frame.CursorVisible = true;
        Show(frame);
        Model->Play(shape.Strings.ScrollRegion != nullptr ? "\033[7m\033[5;10r\033[3;3H"
                                                          : "\033[7m\033[3;3H");
        Screen.Forget(25, 80);
        Sent.clear();
        Screen.Leave("\033[?12l\r", 7);
        Model->Play(Sent);
        EXPECT_EQ(Model->Top, 0);
        EXPECT_EQ(Model->Bottom, 24);
        EXPECT_FALSE(Model->Reverse);
        EXPECT_TRUE(Model->CursorVisible);
        EXPECT_EQ(Model->Row, 24);
        EXPECT_EQ(Model->Column, 0);
        ASSERT_GE(Sent.size(), 7u);
        EXPECT_EQ(Sent.substr(Sent.size() - 7), "\033[?12l\r") << testing::PrintToString(Sent);
    }
}

TEST_F(HostScreenTest, BytesHeldBackGoOutFirstWhateverComesAfterThem) {
    // A frame shown without sending waits for the next: a frame of more
    // bytes than the buffer holds, or the bell.
    Start();
    Show(Page(1));
    Sent.clear();
    Screen.Show(Page(2), false);
    EXPECT_EQ(Sent, "");
    const HostFrame boxes = BoxPage();
    Screen.Show(boxes);
    Model->Play(Sent);
    ExpectShows(boxes);
    Sent.clear();
    Screen.Show(Page(3), false);
    EXPECT_EQ(Sent, "");
    Screen.Bell();
    Model->Play(Sent);
    ExpectShows(Page(3));
    EXPECT_EQ(Model->Bells, 1);
    EXPECT_EQ(Sent.back(), '\a');
}

TEST_F(HostScreenTest, StringsFilledInAreNeverTakenForOthers) {
    // The strings filled in are kept in a table by the string and its
    // numbers: here every string of the terminal sits where it shares its
    // place in that table with the others given the same numbers, on a
    // terminal with no carriage return, so that a column address to column
    // 1 follows one to column 65 on the same row, and the address of row 6
    // one to column 6.
    static char places[20][512];
    HostScreenStrings s = XtermStrings();
    s.CarriageReturn = nullptr;
    const char** strings[] = {&s.CursorAddress, &s.CursorHome,   &s.ClearScreen,
                              &s.ClearToEnd,    &s.ScrollRegion, &s.ScrollReverse,
                              &s.ColumnAddress, &s.EnterReverse, &s.ExitAttributes};
    int used = 0;
    for (const char** string : strings) {
        strcpy(places[used], *string);
        *string = places[used++];
    }
    Restart(s);
    HostFrame frame = Page(1);
    SetRow(frame, 3, "");
    SetRow(frame, 5, "");
    Show(frame);
    frame.Cells[3][10].Glyph = U'a';
    frame.Cells[3][64].Glyph = U'b';
    Show(frame);
    EXPECT_NE(Sent.find("\033[65G"), std::string::npos) << testing::PrintToString(Sent);
    frame.Cells[3][0].Glyph = U'c';
    Show(frame);
    EXPECT_NE(Sent.find("\033[1G"), std::string::npos) << testing::PrintToString(Sent);
    frame.Cells[5][0].Glyph = U'd';
    frame.Cells[5][5].Glyph = U'e';
    Show(frame);
    EXPECT_NE(Sent.find("\033[6;1H"), std::string::npos) << testing::PrintToString(Sent);
    EXPECT_NE(Sent.find("\033[6G"), std::string::npos) << testing::PrintToString(Sent);
    for (const SessionStep& step : Session()) {
        SCOPED_TRACE(step.What);
        if (step.ForgetFirst)
            Screen.Forget(25, 80);
        Show(step.Frame);
    }
}

TEST_F(HostScreenTest, ATerminalOfNoLinesOrColumnsIsSentNothing) {
    // A size not known yet: nothing is drawn, and with no lines nothing is
    // given back either, but the bytes given to Leave.
    Restart(XtermStrings(), 0, 80);
    Sent.clear();
    Screen.Show(Page(1));
    Screen.Bell();
    EXPECT_EQ(Sent, "\a");
    Sent.clear();
    Screen.Leave("end", 3);
    EXPECT_EQ(Sent, "end");
    Restart(XtermStrings(), 25, 0);
    Sent.clear();
    Screen.Show(Page(1));
    EXPECT_EQ(Sent, "");
}

TEST_F(HostScreenTest, AnotherTerminalGetsItsOwnAddresses) {
    // Filled-in strings are kept by the string they were made from: a new
    // start, with another terminal's string where the last one's was, must
    // not hand out the addresses made for the last one.
    static char address[32];
    strcpy(address, "\033[%i%p1%d;%p2%dH");
    HostScreenStrings strings = XtermStrings();
    strings.CursorAddress = address;
    HostFrame edited = Page(1);
    SetRow(edited, 4, "a row edited");
    SetRow(edited, 9, "another row edited");
    Model = new TerminalModel(25, 80, true);
    Screen.Start(strings, 25, 80, Capture);
    Show(Page(1));
    Show(edited);
    EXPECT_NE(Sent.find("\033[5;1H"), std::string::npos) << testing::PrintToString(Sent);
    strcpy(address, "\033[%i%p1%d;%p2%df");
    Screen.Start(strings, 25, 80, Capture);
    Show(Page(1));
    Show(edited);
    EXPECT_NE(Sent.find("\033[5;1f"), std::string::npos) << testing::PrintToString(Sent);
    EXPECT_EQ(Sent.find("\033[5;1H"), std::string::npos) << testing::PrintToString(Sent);
}

TEST_F(HostScreenTest, PaddingMarksNeverReachTheTerminal) {
    // A terminal whose strings carry padding (as vt100's do).
    HostScreenStrings strings = XtermStrings();
    strings.CursorAddress = "\033[%i%p1%d;%p2%dH$<5>";
    strings.ClearScreen = "\033[H\033[2J$<50>";
    strings.ScrollRegion = "\033[%i%p1%d;%p2%dr$<2/>";
    Model = new TerminalModel(25, 80, true);
    Screen.Start(strings, 25, 80, Capture);
    Show(Page(1));
    Show(Page(3));
    Show(Page(40));
    EXPECT_EQ(Sent.find("$<"), std::string::npos);
}

}  // namespace

#include <term.h>

namespace {

bool RealTerminalStrings(const char* type, HostScreenStrings& strings) {
    // The last entry loaded stays until the next, since the strings point
    // into it.
    static TERMINAL* loaded = nullptr;
    if (loaded != nullptr)
        del_curterm(loaded);
    loaded = nullptr;
    int error = 0;
    if (setupterm(type, STDOUT_FILENO, &error) != 0)  // 0: OK
        return false;
    loaded = cur_term;
    strings = HostScreenStringsOfTerminal();
    return true;
}

}  // namespace
