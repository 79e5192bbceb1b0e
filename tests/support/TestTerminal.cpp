/*
 * Keeps a screen, a cursor and a script of keys in file-level variables that both sides share: the
 * core changes them through the terminal operations, and a test fills and reads them through the
 * TestTerminal functions. Cells reach the grid by Put and rows move by LineFeed or InsertLine,
 * with rows and columns counted from 1 in calls and from 0 in the arrays. ReadKey takes keys off
 * the script for GetCommand and DosDirectConsoleInput alike, while DosInputStatus only looks at
 * the first. The state outlasts a test, so each test needs Reset before it starts.
 */
#include "tests/support/TestTerminal.h"

#include "core/Terminal.h"
#include "platform/Clock.h"
#include "platform/Cp437.h"
#include "platform/Dos.h"

namespace {

struct PendingKey {
    uint16_t Code;
    // Counted down by DosInputStatus while this key is first in the queue; ReadKey takes the key
    // whatever is left of the count.
    int PollsBefore;
    char32_t Character;  // typed beyond ASCII, or 0
};
// Set by ReadKey as it takes a key, so TypedCharacter answers for the key last taken, not for the
// one waiting next.
char32_t LastTyped = 0;

char Grid[25][80];
// The character of each cell written by WriteGlyph (its Grid cell holds
// GlyphMark), 0 for the cells WriteChar wrote.
char32_t Glyphs[25][80];
constexpr char GlyphMark = '\x7F';
// The cells in reverse video (WriteMarked), until written or blanked.
bool Marked[25][80];
int AtColumn = 1;  // 81 stands just past the edge: writes there are discarded
int AtRow = 1;
int SavedColumn = 1;
int SavedRow = 1;
int BellCount = 0;
int MissingKeys = 0;
int StatusRowLineFeeds = 0;
std::string StatusWritten;
std::vector<std::string> StatusTexts;
std::deque<PendingKey> Keys;
std::vector<std::string> CallLog;
std::vector<uint16_t> PauseLog;
std::function<void()> KeyWaitHook;
std::function<void()> ClockHook;
uint32_t ClockNow = 0;
uint32_t ClockStep = 0;
int InputPolls = 0;

void BlankRow(int row) {
    for (char& c : Grid[row - 1])
        c = ' ';
    for (char32_t& g : Glyphs[row - 1])
        g = 0;
    for (bool& m : Marked[row - 1])
        m = false;
}

// The three arrays describe one cell between them and must move together, or a glyph or a mark
// would stay behind on the old row.
void CopyRow(int to, int from) {
    for (int c = 0; c < 80; ++c) {
        Grid[to - 1][c] = Grid[from - 1][c];
        Glyphs[to - 1][c] = Glyphs[from - 1][c];
        Marked[to - 1][c] = Marked[from - 1][c];
    }
}

// Copies from the top down, so each row is read before it is overwritten. Row 25 lies outside the
// loop and stays put.
void ScrollTextArea() {
    for (int r = 1; r < LastTextRow; ++r)
        CopyRow(r, r + 1);
    BlankRow(LastTextRow);
}

// A cell written, by WriteChar (glyph 0) or WriteGlyph.
void Put(char ch, char32_t glyph) {
    // Recorded before the edge test: a message of 85 characters from column 1 leaves 85 bytes here
    // and 80 in the grid. A glyph adds its one GlyphMark byte.
    if (AtRow == StatusRow)
        StatusWritten += ch;
    if (AtColumn <= 80) {
        Grid[AtRow - 1][AtColumn - 1] = ch;
        Glyphs[AtRow - 1][AtColumn - 1] = glyph;
        Marked[AtRow - 1][AtColumn - 1] = false;
        ++AtColumn;
    }
}

// Six bits go in each byte after the first. U+2502 takes the three-byte branch and becomes E2 94
// 82.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// Keeps the column, as a carriage return is a separate character. On row 25 the cursor stays and
// nothing scrolls; the feed is only counted.
void LineFeed() {
    if (AtRow == StatusRow)
        ++StatusRowLineFeeds;
    else if (AtRow == LastTextRow)
        ScrollTextArea();
    else
        ++AtRow;
}

}  // namespace

namespace TestTerminal {

void Reset() {
    for (int r = 1; r <= 25; ++r)
        BlankRow(r);
    AtColumn = AtRow = SavedColumn = SavedRow = 1;
    BellCount = MissingKeys = StatusRowLineFeeds = 0;
    StatusWritten.clear();
    StatusTexts.clear();
    Keys.clear();
    CallLog.clear();
    PauseLog.clear();
    // Hooks may hold references to the locals of the test that set them, so they must not outlive
    // it.
    KeyWaitHook = nullptr;
    ClockHook = nullptr;
    ClockNow = ClockStep = 0;
    InputPolls = 0;
}

void SetClockStep(uint32_t ms) {
    ClockStep = ms;
}

void OnClockRead(std::function<void()> hook) {
    ClockHook = std::move(hook);
}

int InputStatusPolls() {
    return InputPolls;
}

void OnKeyWait(std::function<void()> hook) {
    KeyWaitHook = std::move(hook);
}

void PushKey(uint16_t code, int pollsBefore) {
    Keys.push_back({code, pollsBefore, 0});
}

void PushTyped(const std::string& text) {
    for (size_t i = 0; i < text.size();) {
        const uint8_t lead = uint8_t(text[i]);
        if (lead < 0x80) {
            PushKey(lead);
            ++i;
            continue;
        }
        // The lead byte gives the length, and the shifted mask strips its length bits. For C3 A9
        // the length is 2 and the mask 1Fh, leaving 3; then 3 << 6 | 29h gives E9h. The text must
        // be whole UTF-8, since the bytes that follow are read without a length test.
        const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        char32_t c = lead & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            c = c << 6 | (uint8_t(text[i + k]) & 0x3F);
        i += size_t(length);
        const int byte = Cp437HighByteFor(c);
        if (byte > 0)  // a character the code page lacks is no key at all
            Keys.push_back({uint16_t(byte), 0, c});
    }
}

// Each byte is a key of its own, with no decoding. The cast keeps a byte above 7Fh from being
// sign-extended into a different 16-bit code.
void PushKeys(const std::string& text) {
    for (char c : text)
        PushKey(uint8_t(c));
}

std::string Row(int row) {
    return std::string(Grid[row - 1], 80);
}

std::string Text(int row) {
    std::string text = Row(row);
    // For a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

char Cell(int column, int row) {
    return Grid[row - 1][column - 1];
}

std::string Marks(int row) {
    std::string marks(80, '.');
    for (int c = 0; c < 80; ++c)
        if (Marked[row - 1][c])
            marks[c] = '#';
    return marks;
}

std::string Shown(int row) {
    std::string text;
    for (int c = 0; c < 80; ++c) {
        const char32_t glyph = Glyphs[row - 1][c];
        if (glyph != 0)
            AppendUtf8(text, glyph);
        else
            text += Grid[row - 1][c];
    }
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

std::string StatusRowWritten() {
    return StatusWritten;
}
std::vector<std::string> StatusHistory() {
    // Works on a copy, so asking for the history does not close the text still being written.
    std::vector<std::string> texts = StatusTexts;
    if (!StatusWritten.empty())
        texts.push_back(StatusWritten);
    return texts;
}
int CursorColumn() {
    return AtColumn > 80 ? 80 : AtColumn;
}
int CursorRow() {
    return AtRow;
}
int Bells() {
    return BellCount;
}
int KeysMissing() {
    return MissingKeys;
}
size_t KeysLeft() {
    return Keys.size();
}
int LineFeedsOnStatusRow() {
    return StatusRowLineFeeds;
}
const std::vector<std::string>& Calls() {
    return CallLog;
}
const std::vector<uint16_t>& Pauses() {
    return PauseLog;
}

}  // namespace TestTerminal

// The terminal interface.

void TerminalStartUp() {}
void InitScreen() {
    CallLog.push_back("InitScreen");
}
void ResetScreen() {
    CallLog.push_back("ResetScreen");
}
void InitKeyboard() {
    CallLog.push_back("InitKeyboard");
}
void ResetKeyboard() {
    CallLog.push_back("ResetKeyboard");
}

void ClearScreen() {
    for (int r = 1; r <= LastTextRow; ++r)
        BlankRow(r);
    AtColumn = AtRow = 1;
}

// Each coordinate is tested by itself: GotoXY(0, 5) moves to row 5 and keeps the column.
void GotoXY(uint16_t column, uint16_t row) {
    if (column >= 1 && column <= 80)
        AtColumn = column;
    if (row >= 1 && row <= 25)
        AtRow = row;
}

void ClearEOL() {
    // Blanking on row 25 ends one status text and starts the next, whatever the column. An empty
    // text is not recorded, so blanking twice adds one entry.
    if (AtRow == StatusRow && !StatusWritten.empty()) {
        StatusTexts.push_back(StatusWritten);
        StatusWritten.clear();
    }
    for (int c = AtColumn; c <= 80; ++c) {
        Grid[AtRow - 1][c - 1] = ' ';
        Glyphs[AtRow - 1][c - 1] = 0;
        Marked[AtRow - 1][c - 1] = false;
    }
}

// Copies from the bottom up; the other direction would repeat the cursor's row all the way down.
// The last text row is lost.
void InsertLine() {
    for (int r = LastTextRow; r > AtRow; --r)
        CopyRow(r, r - 1);
    BlankRow(AtRow);
    AtColumn = 1;
}

void SaveCursor() {
    SavedColumn = AtColumn;
    SavedRow = AtRow;
}

void RestoreCursor() {
    AtColumn = SavedColumn;
    AtRow = SavedRow;
}

void WriteChar(uint8_t ch) {
    switch (ch) {
    case 7: ++BellCount; break;
    case 8:
        // Past the edge the cursor counts as on column 80, so a backspace after a full row lands
        // on column 79.
        if (AtColumn > 80)
            AtColumn = 80;
        if (AtColumn > 1)
            --AtColumn;
        break;
    // Blanks are written up to the next stop, at columns 1, 9, 17 and so on: from column 3, six
    // blanks lead to column 9. The edge test ends the loop at column 81, where Put no longer moves
    // the cursor.
    case 9: do { WriteChar(' ');
        } while (AtColumn <= 80 && (AtColumn - 1) % 8 != 0);
        break;
    case 10: LineFeed(); break;
    case 13: AtColumn = 1; break;
    default: Put(char(ch), 0); break;
    }
}

void WriteGlyph(uint32_t character) {
    Put(GlyphMark, character);
}

// Goes to Put directly, so a control byte fills a cell instead of acting. Put clears the mark and
// moves the cursor, hence the column is kept beforehand and the mark set afterwards.
void WriteMarked(const char* text, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        const int at = AtColumn;
        Put(text[i], 0);
        if (at <= 80)
            Marked[AtRow - 1][at - 1] = true;
    }
}

void WriteMarkedGlyph(uint32_t character) {
    const int at = AtColumn;
    Put(GlyphMark, character);
    if (at <= 80)
        Marked[AtRow - 1][at - 1] = true;
}

void WriteLn() {
    WriteChar(13);
    WriteChar(10);
}

void WriteString(const char* text, size_t size) {
    for (size_t i = 0; i < size && text[i] != '\0'; ++i)
        WriteChar(uint8_t(text[i]));
}

KeyCode ReadKey() {
    // Runs before the test for an empty script, so a hook can still push the key that this call
    // returns.
    if (KeyWaitHook)
        KeyWaitHook();
    if (Keys.empty()) {
        ++MissingKeys;
        return 13;
    }
    KeyCode code = Keys.front().Code;
    LastTyped = Keys.front().Character;
    Keys.pop_front();
    return code;
}

uint32_t TypedCharacter() {
    return LastTyped;
}

// The key table of the test terminal: the bindings both machines share, and
// the IBM PC's codes for the special keys.
Command GetCommand() {
    // Tested before ReadKey, which would answer 13, a NextLine, and could keep a test running
    // forever. The hook runs once on either path: here, or inside ReadKey.
    if (Keys.empty()) {
        if (KeyWaitHook)
            KeyWaitHook();
        ++MissingKeys;
        return Quit;
    }
    KeyCode key = ReadKey();
    // Folds small letters to capitals, so 'q' (113) becomes 'Q' (81); special key codes lie above
    // this range.
    if (key >= 'a' && key <= 'z')
        key = KeyCode(key - 32);
    switch (key) {
    case 3:
    case ' ':
    case 209: return NextScreen;
    case 4: return ScrollNext;
    case 5:
    case 200: return BackLine;
    case 13:
    case 24:
    case 208: return NextLine;
    case 18:
    case 'B':
    case 201: return BackScreen;
    case 21: return ScrollBack;
    case '?':
    case 'H': return Help;
    case 'D': return DirectoryOfFiles;
    case 'E':
    case 207: return EndFile;
    case 'F': return NewFile;
    case 'N': return NextFile;
    case 'Q': return Quit;
    case 199: return BeginFile;
    case 203: return MoveLeft;
    case 205: return MoveRight;
    default: return BadKey;
    }
}

// Started on row 1, its 21 line ends leave the cursor on row 22, so the text area does not scroll.
void ShowHelp() {
    WriteString("Test Help Screen");
    WriteLn();
    WriteLn();
    WriteString("Function   Key");
    WriteLn();
    WriteString("--------   ---");
    WriteLn();
    WriteLn();
    for (int i = 1; i <= 15; ++i) {
        WriteString("function row");
        WriteLn();
    }
    WriteLn();
}

// The machine services.

uint8_t DosInputStatus() {
    ++InputPolls;
    if (Keys.empty())
        return 0;
    // Only the first key's count falls. With PollsBefore 2, two polls answer 0 and the third FFh;
    // the next key's count starts once this key is taken.
    if (Keys.front().PollsBefore > 0) {
        --Keys.front().PollsBefore;
        return 0;
    }
    return 0xFF;
}

uint8_t DosDirectConsoleInput() {
    return uint8_t(ReadKey());
}
void DosDirectConsoleOutput(uint8_t ch) {
    WriteChar(ch);
}

// Returns at once, so continuous scroll costs a test no real time.
void WaitMilliseconds(uint16_t ms) {
    PauseLog.push_back(ms);
}

uint32_t ClockMilliseconds() {
    if (ClockHook)
        ClockHook();
    // Moves on before answering: after Reset and a step of 5, the first reading is 5.
    ClockNow += ClockStep;
    return ClockNow;
}
