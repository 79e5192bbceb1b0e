// The real terminal's screen as the host has drawn it, and the bytes that
// bring it up to date with a new frame of the emulated screen.
//
// Only cells that changed are sent. Rows that moved up or down (a line
// forward or back) are moved by the terminal: inside a scrolling region, or
// by deleting and inserting lines where it has none; and a page whose every
// row changed is written row after row as it scrolls in at the region's
// bottom, with no erasing and no cursor addressing between rows. Of the ways
// that give the same screen, the one with the fewest bytes is sent. The
// scrolling region is left where the last move needed it (usually the 24
// rows above the status row), so that the next line move costs only its own
// text; Leave gives the terminal its whole screen back.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "platform/host/terminal/HostFrame.h"

// The terminal's control strings, as its terminfo entry has them; null where
// the terminal has none.
struct HostScreenStrings {
    const char* CursorAddress;    // cup: to row, column
    const char* CursorHome;       // home
    const char* ClearScreen;      // clear: blank the screen, cursor home
    const char* ClearToEnd;       // el: blank to the end of the line
    const char* ScrollRegion;     // csr: rows top to bottom scroll
    const char* ScrollForward;    // ind: at the region's bottom, scroll it up
    const char* ScrollReverse;    // ri: at the region's top, scroll it down
    const char* CursorDown;       // cud1
    const char* CarriageReturn;   // cr
    const char* ColumnAddress;    // hpa: to a column of the same row
    const char* EnterReverse;     // rev
    const char* ExitAttributes;   // sgr0
    const char* CursorInvisible;  // civis
    const char* CursorNormal;     // cnorm
    const char* Bell;             // bel
    const char* CursorLeft;       // cub1
    // Without a scrolling region, rows move by deleting and inserting lines;
    // the whole screen scrolls with ind and ri or their counted forms.
    const char* ScrollForwardBy;  // indn: scroll up by a number of lines
    const char* ScrollReverseBy;  // rin: scroll down by a number of lines
    const char* InsertLine;       // il1: a blank row at the cursor, the rows below move down
    const char* InsertLines;      // il: as many as asked
    const char* DeleteLine;       // dl1: the cursor's row goes, the rows below move up
    const char* DeleteLines;      // dl
    // Ways of writing the last column without the wrap that follows it.
    const char* InsertCharacter;   // ich1: a blank at the cursor, the rest move right
    const char* InsertCharacters;  // ich: as many as asked
    const char* EnterInsert;       // smir: glyphs written push the rest right
    const char* ExitInsert;        // rmir
    const char* MarginsOff;        // rmam: writing the last column does not wrap
    const char* MarginsOn;         // smam
    // The character sets, put in a known state with each screen drawn whole.
    const char* EnableCharacterSets;  // enacs
    const char* EnterAlternateSet;    // smacs
    const char* ExitAlternateSet;     // rmacs
    bool AutoMargins;                 // am: writing the last column wraps
    bool WrapGlitch;                  // xenl: ... only when the next glyph comes
};

// Where the bytes go: called with each full buffer and at the end of every
// Show, Bell and Leave.
typedef void (*HostScreenWrite)(const char* bytes, size_t length);

// The glyph as the real terminal shows it: one that takes exactly one cell,
// or a question mark (control codes, wide and combining characters).
char32_t ShowableGlyph(char32_t glyph);

class HostScreen {
public:
    HostScreen() = default;
    HostScreen(const HostScreen&) = delete;  // one terminal's screen: not copied
    HostScreen& operator=(const HostScreen&) = delete;

    // The emulated screen's size: the frame's rows and columns.
    static constexpr int FrameRows = 25;
    static constexpr int FrameColumns = 80;

    // Starts on a terminal of the given size whose screen is unknown: the
    // next Show blanks it and draws every cell.
    void Start(const HostScreenStrings& strings, int lines, int columns, HostScreenWrite write);

    // The real screen is unknown again (the terminal was resized, or was
    // someone else's for a while); the next Show draws it whole.
    void Forget(int lines, int columns);

    // Brings the real screen up to date with the frame: the top left 80x25
    // cells, or as many as the terminal has. The bytes go to the terminal at
    // once, unless send is false: then they wait for the next Show, Bell or
    // Leave.
    void Show(const HostFrame& frame, bool send = true);

    // Sounds the bell, after what the screen shows so far.
    void Bell();

    // Gives the terminal its whole screen as scrolling region, normal
    // attributes and a visible cursor, on its last line; then the given
    // bytes (the terminal's own end of full-screen mode), all in one write.
    void Leave(const char* after = nullptr, size_t length = 0);

    // The real terminal's screen as far as the host knows it: a plain value,
    // copied whole for each plan tried.
    struct State {
        // The cells of row r are Cells[Slot[r]]: a scroll turns the slots,
        // the cells stay where they are.
        HostCell Cells[FrameRows][FrameColumns];
        uint8_t Slot[FrameRows];
        int CursorRow, CursorColumn;  // the real cursor, from 0; -1 when unknown
        bool Reverse;                 // reverse video is on
        int RegionTop, RegionBottom;  // the scrolling region; -1 when unknown
        int CursorVisible;            // 1, 0, or -1 when unknown
        bool Known;                   // the cells hold what the screen shows

        HostCell* Row(int row) { return Cells[Slot[row]]; }
        const HostCell* Row(int row) const { return Cells[Slot[row]]; }
    };

    // One way of bringing the screen up to date: the rows Top to Bottom
    // scroll by Shift lines (up when positive, down when negative, not at
    // all when 0), each row that comes in written as it arrives; then every
    // cell that still differs from the frame is written where it is.
    struct Plan {
        int Top, Bottom, Shift;
    };

    // Of each row of a frame: where its blank tail starts, and a key of its
    // first glyphs (rows with the same key and length may be the same row,
    // moved).
    struct RowSketches {
        int Length[FrameRows];
        uint32_t Key[FrameRows];
    };

    // The bytes a plan sends: counted in full, and kept from the byte From
    // as far as Kept holds them. A plan is tried with From 0; one that
    // costs more than Budget is given up.
    struct PlanBytes {
        char Kept[2048];
        size_t Count, From, Budget;

        void Begin(size_t from, size_t budget) {
            Count = 0;
            From = from;
            Budget = budget;
        }
        bool GivenUp() const { return Count > Budget; }
        size_t KeptLength() const;
        void Put(const char* bytes, size_t length);
        void Put(const char* controlString);  // without its padding marks
    };

private:
    int TryPlans(const HostFrame& frame, const RowSketches& sketches, const Plan* plans, int count,
                 int& chosen);
    void Adopt(int trial, const HostFrame& frame, const RowSketches& sketches, const Plan& plan);
    void Append(const char* bytes, size_t length);
    void Flush();

    HostScreenStrings Strings = {};
    HostScreenWrite Write = nullptr;
    int TerminalLines = 0, TerminalColumns = 0;
    State Drawn = {};
    // Two plans tried at a time: the cheapest so far, and the next.
    State Trial[2] = {};
    PlanBytes TrialBytes[2] = {};
    // Of the frame last shown, to find the rows that moved when the next
    // one comes.
    RowSketches DrawnSketches = {};
    char Buffer[4096];
    size_t Used = 0;
};

// The control strings of the terminal whose description setupterm has loaded.
HostScreenStrings HostScreenStringsOfTerminal();
