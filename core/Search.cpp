// Search forward and back. The typed text is looked for literally, letters in
// either case alike, in the lines of the file as the renderer reads them
// (SearchFold). A forward search starts at the line after the page's top
// line, a backward one ends at the line before it, so that repeating the
// search walks through every line that holds the text.
//
// The file is read through the window as every move reads it, one block in
// memory, under the watch over long scans: a key stops the search, the view
// stays as it was and the key is taken by the search, not as a command. Each
// block is scanned a word of bytes at a time for the text's rarest
// character, and only where it may stand is the text compared in full; the
// few characters at the end of a block are carried over to the next, so that
// a match across the edge of two blocks is found.
//
// Found, the line of the match becomes the page's top line (or, with fewer
// than a page of lines from there to the end, the page is the last page as
// End draws it), the display shifts to show the match when it lay outside
// the columns shown, and every match on the page is marked in reverse video.

#include "core/Search.h"

#include "core/FileList.h"
#include "core/Handlers.h"
#include "core/Prompt.h"
#include "core/Render.h"
#include "core/Status.h"
#include "core/Terminal.h"
#include "core/Utf8.h"

namespace {

// The text looked for is a typed text's bytes: one a character in the
// default reading, the UTF-8 form of each in the UTF-8 reading, as many
// characters as fit PatternMost bytes. A match across a block edge has at
// most CarryMost of them in the earlier block.
#ifdef VUER_MSDOS
constexpr uint16_t PatternMost = LongestAnswer;  // VUER.COM reads one byte a character
#else
constexpr uint16_t PatternMost = 255;
#endif
constexpr uint16_t CarryMost = PatternMost - 1;

// The columns of a row that every machine shows (the PC never writes column
// 80): a match is in view when it lies wholly inside them.
constexpr uint32_t ColumnsShown = ScreenColumns - 1;

constexpr uint32_t NoMatch = 0xFFFFFFFFu;

// A column this far into a line is beyond the largest shift; counting stops
// there, so that no count runs over.
constexpr uint32_t FarColumn = 0x10000000u;

// SearchFold of every byte, worked out by the compiler: one look-up a byte.
// In the UTF-8 reading a byte of 80h and up stands for itself, a part of a
// character's UTF-8 form (FoldIn reads the others as SearchFold does).
struct FoldTable {
    char Of[256];
    constexpr explicit FoldTable(bool utf8) : Of() {
        for (int byte = 0; byte < 256; ++byte)
            Of[byte] = utf8 && byte >= 0x80 ? char(byte) : SearchFold(char(byte));
    }
};
constexpr FoldTable ByteFolds(false);
constexpr FoldTable Utf8Folds(true);
#ifdef VUER_MSDOS
inline char FoldOf(char byte) {
    return ByteFolds.Of[uint8_t(byte)];
}
#else
// The table of the reading in use, taken when a text is typed.
FoldTable Folds = ByteFolds;

inline char FoldOf(char byte) {
    return Folds.Of[uint8_t(byte)];
}
#endif

// The text being looked for, folded; the character of it that the scan of a
// block looks for first (the one least likely in text), with the key of
// that scan; the skip tables of Horspool's search in both directions, for
// the few characters around a block edge; the text as typed, for the next
// empty answer and for the message; and the page the last find drew, whose
// next search starts from the found line rather than the top line (the two
// differ on a last page).
struct SearchState {
    char Typed[TextSize];
    char Pattern[PatternMost + 1];
    uint16_t Length;
    uint16_t Columns;         // the characters of the text, a column each
    uint16_t Rare;            // the index in Pattern of the character scanned for
    uint8_t RareKey;          // its LooseKey
    uint8_t SkipOnward[256];  // how far a window moves on past this last byte
    uint8_t SkipBack[256];    // how far a window moves back past this first byte
    bool Found;
    const FileEntry* FoundEntry;
    WindowMark FoundTop;
    WindowMark FoundLine;
};
SearchState Search;

// The characters carried over from a block to the next one read, with their
// places in the file: the last Length - 1 of those read (forward) or the
// first (back), where a match across the edge of the two blocks begins or
// ends. Edge holds them joined with the neighbouring ones of the next block.
char CarriedText[CarryMost];
WindowMark CarriedAt[CarryMost];
uint16_t Carried;
char Edge[2 * CarryMost];
WindowMark EdgeAt[2 * CarryMost];

bool SameMark(WindowMark a, WindowMark b) {
    return a.Block == b.Block && a.Pos == b.Pos;
}

// A byte with bits 7 and 5 cleared: the same for every byte that folds to a
// given letter (and for a few other bytes too), and cheap to take of a whole
// word of bytes at once. The scan of a block looks for it; each byte found is
// then compared in full.
inline uint8_t LooseKey(char byte) {
    return uint8_t(byte) & 0x5F;
}

// How often a character is met in text, roughly: the blank and the common
// letters most, the rare letters least. The scan looks for the text's rarest
// character, so that it stops as seldom as it can.
uint16_t Commonness(char ch) {
    const char byFrequency[] = " etaoinsrhldcumfpgwybvkxjqz";
    for (uint16_t rank = 0; byFrequency[rank] != '\0'; ++rank) {
        if (byFrequency[rank] == ch)
            return uint16_t(sizeof byFrequency - rank);
    }
    return 12;  // digits and punctuation: about as common as a middling letter
}

// The UTF-8 form of a character, ASCII folded as SearchFold folds it, put
// at Pattern[length]; false when it does not fit.
bool AppendUtf8(uint32_t code, uint16_t& length) {
    uint8_t bytes[4];
    uint16_t n = 0;
    if (code < 0x80) {
        bytes[n++] = uint8_t(SearchFold(char(code)));
    } else if (code < 0x800) {
        bytes[n++] = uint8_t(0xC0 | code >> 6);
        bytes[n++] = uint8_t(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        bytes[n++] = uint8_t(0xE0 | code >> 12);
        bytes[n++] = uint8_t(0x80 | (code >> 6 & 0x3F));
        bytes[n++] = uint8_t(0x80 | (code & 0x3F));
    } else {
        bytes[n++] = uint8_t(0xF0 | code >> 18);
        bytes[n++] = uint8_t(0x80 | (code >> 12 & 0x3F));
        bytes[n++] = uint8_t(0x80 | (code >> 6 & 0x3F));
        bytes[n++] = uint8_t(0x80 | (code & 0x3F));
    }
    if (length + n > PatternMost)
        return false;
    for (uint16_t k = 0; k < n; ++k)
        Search.Pattern[length++] = char(bytes[k]);
    return true;
}

// The typed text as the pattern: in the default reading its bytes folded;
// in the UTF-8 reading its characters' UTF-8 forms. A pattern of whole
// UTF-8 forms begins with ASCII or a lead byte, neither of which any
// sequence holds inside it, so a match of its bytes always begins where a
// character does and reads as the same characters.
void TakeText(const char (&typed)[TextSize], const uint32_t (&characters)[TextSize]) {
#ifndef VUER_MSDOS
    Folds = Utf8Text ? Utf8Folds : ByteFolds;
#endif
    uint16_t length = 0;
    uint16_t count = 0;
    while (count < LongestAnswer && typed[count] != '\0') {
        if (!Utf8Text)
            Search.Pattern[length++] = FoldOf(typed[count]);
        else if (!AppendUtf8(characters[count], length))
            break;
        Search.Typed[count] = typed[count];
        ++count;
    }
    Search.Typed[count] = '\0';
    Search.Columns = count;
    Search.Length = length;
    Search.Rare = 0;
    for (uint16_t i = 1; i < length; ++i) {
        if (Commonness(Search.Pattern[i]) < Commonness(Search.Pattern[Search.Rare]))
            Search.Rare = i;
    }
    Search.RareKey = LooseKey(Search.Pattern[Search.Rare]);
    for (int byte = 0; byte < 256; ++byte) {
        Search.SkipOnward[byte] = uint8_t(length);
        Search.SkipBack[byte] = uint8_t(length);
    }
    for (uint16_t i = 0; i + 1 < length; ++i)
        Search.SkipOnward[uint8_t(Search.Pattern[i])] = uint8_t(length - 1 - i);
    for (uint16_t i = uint16_t(length - 1); i >= 1; --i)
        Search.SkipBack[uint8_t(Search.Pattern[i])] = uint8_t(i);
}

bool MatchesAt(const char* text) {
    for (uint16_t i = 0; i < Search.Length; ++i) {
        if (text[i] != Search.Pattern[i])
            return false;
    }
    return true;
}

// Horspool's search: the first match in text[0, n), or NoMatch.
uint32_t FirstMatch(const char* text, uint32_t n) {
    const uint16_t m = Search.Length;
    if (n < m)
        return NoMatch;
    const char last = Search.Pattern[m - 1];
    for (uint32_t i = 0; i <= n - m;) {
        const char ch = text[i + m - 1];
        if (ch == last && MatchesAt(&text[i]))
            return i;
        i += Search.SkipOnward[uint8_t(ch)];
    }
    return NoMatch;
}

// The same from the other end: the last match in text[0, n), or NoMatch.
uint32_t LastMatch(const char* text, uint32_t n) {
    const uint16_t m = Search.Length;
    if (n < m)
        return NoMatch;
    const char first = Search.Pattern[0];
    for (uint32_t i = n - m;;) {
        const char ch = text[i];
        if (ch == first && MatchesAt(&text[i]))
            return i;
        const uint32_t back = Search.SkipBack[uint8_t(ch)];
        if (i < back)
            return NoMatch;
        i -= back;
    }
}

inline bool Continues(uint8_t byte) {
    return byte >= 0x80 && byte <= 0xBF;
}

// Whether the bytes of the block from j on are a valid sequence that holds
// the byte at i, as far as the block goes: a sequence that runs on past its
// end is taken as valid, the next block not being in memory.
bool SequenceHolds(const BlockData& BlockBuffer, uint16_t j, uint16_t i) {
    const uint8_t lead = uint8_t(BlockBuffer[j]);
    const uint8_t length = Utf8SequenceLength(lead);
    if (length == 0 || i >= j + length)
        return false;
    for (uint16_t k = 1; k < length; ++k) {
        if (j + k > Window.BytesInBuffer)
            return true;
        const uint8_t next = uint8_t(BlockBuffer[j + k]);
        if (!(k == 1 ? Utf8FitsAfter(lead, next) : Continues(next)))
            return false;
    }
    return true;
}

// Whether the byte at i (80h and up) is part of a valid sequence: its lead
// stands at most three bytes before it. Continuation bytes at the start of
// the block are taken as the end of a sequence begun in the block before.
bool InSequence(const BlockData& BlockBuffer, uint16_t i) {
    uint16_t j = i;
    for (int back = 0; back < 4; ++back) {
        if (!Continues(uint8_t(BlockBuffer[j])))
            return SequenceHolds(BlockBuffer, j, i);
        if (j == 1)
            return true;
        --j;
    }
    return false;  // no sequence holds four continuation bytes
}

// The byte at i as the search reads it. In the UTF-8 reading a byte of 80h
// and up that is no part of a valid sequence is read as the default reading
// reads it, bit 7 cleared, so that it matches as it does there; looked into
// only where the scan has stopped.
inline char FoldIn(const BlockData& BlockBuffer, uint16_t i) {
    const char byte = BlockBuffer[i];
    if (Utf8Text && uint8_t(byte) >= 0x80 && !InSequence(BlockBuffer, i))
        return SearchFold(byte);
    return FoldOf(byte);
}

// Whether a match lies wholly within the bytes from to to of the block with
// its rare character at index at; its first byte goes to start. Carriage
// returns are passed over, as the renderer passes them.
bool MatchAround(const BlockData& BlockBuffer, uint16_t from, uint16_t to, uint16_t at,
                 uint16_t& start) {
    if (FoldIn(BlockBuffer, at) != Search.Pattern[Search.Rare])
        return false;
    uint16_t i = at;
    for (uint16_t j = Search.Rare; j > 0; --j) {
        char ch;
        do {
            if (i == from)
                return false;
            ch = FoldIn(BlockBuffer, --i);
        } while (ch == SearchSkipped);
        if (ch != Search.Pattern[j - 1])
            return false;
    }
    start = i;
    i = at;
    for (uint16_t j = uint16_t(Search.Rare + 1); j < Search.Length; ++j) {
        char ch;
        do {
            if (i == to)
                return false;
            ch = FoldIn(BlockBuffer, ++i);
        } while (ch == SearchSkipped);
        if (ch != Search.Pattern[j])
            return false;
    }
    return true;
}

// The scan for the rare character a word of bytes at a time: a word whose
// bytes all differ from the key in their loose form is passed over whole.
typedef unsigned long Word;
constexpr Word EveryByte = Word(~Word(0)) / 0xFF;  // 01h in every byte

inline bool WordMayHold(const char* bytes, Word key) {
    Word word;
    __builtin_memcpy(&word, bytes, sizeof word);
    const Word x = (word & (EveryByte * 0x5F)) ^ key;
    return ((x - EveryByte) & ~x & (EveryByte * 0x80)) != 0;  // a byte of x is 0
}

// The first match (last, when not forward) wholly within the bytes from to
// to of the block; its first byte goes to start.
bool MatchInBlock(const BlockData& BlockBuffer, uint16_t from, uint16_t to, bool forward,
                  uint16_t& start) {
    const Word key = EveryByte * Search.RareKey;
    bool found = false;
    uint16_t i = from;
    while (i <= to) {
        while (uint32_t(i) + sizeof(Word) <= uint32_t(to) + 1 && !WordMayHold(&BlockBuffer[i], key))
            i = uint16_t(i + sizeof(Word));
        const uint32_t end = uint32_t(i) + sizeof(Word) - 1 < to ? i + sizeof(Word) - 1 : to;
        for (; i <= end; ++i) {
            uint16_t at = 0;
            if (LooseKey(BlockBuffer[i]) == Search.RareKey &&
                MatchAround(BlockBuffer, from, to, i, at)) {
                start = at;
                found = true;
                if (forward)
                    return true;
            }
        }
    }
    return found;
}

// The carried characters and the nearest ones of the block's bytes from to
// to, joined in Edge in the order of the file; the first match there
// (forward) or the last, which is one across the edge. Found: at is where it
// starts.
bool MatchAcrossEdge(const BlockData& BlockBuffer, uint16_t from, uint16_t to, bool forward,
                     WindowMark& at) {
    if (Carried == 0)
        return false;
    const uint16_t wanted = uint16_t(Search.Length - 1);
    uint16_t n = 0;
    if (forward) {
        for (uint16_t q = 0; q < Carried; ++q, ++n) {
            Edge[n] = CarriedText[q];
            EdgeAt[n] = CarriedAt[q];
        }
        for (uint16_t i = from, taken = 0; i <= to && taken < wanted; ++i) {
            const char ch = FoldIn(BlockBuffer, i);
            if (ch == SearchSkipped)
                continue;
            Edge[n] = ch;
            EdgeAt[n++] = {Window.BlockNumber, i};
            ++taken;
        }
    } else {
        uint16_t taken = 0;
        for (uint16_t i = to; i >= from && i >= 1 && taken < wanted; --i) {
            if (FoldIn(BlockBuffer, i) != SearchSkipped)
                ++taken;
            if (i == from)
                break;
        }
        // The block's last taken characters, then the carried ones.
        for (uint16_t i = to, left = taken; left > 0; --i) {
            const char ch = FoldIn(BlockBuffer, i);
            if (ch == SearchSkipped)
                continue;
            --left;
            Edge[left] = ch;
            EdgeAt[left] = {Window.BlockNumber, i};
        }
        n = taken;
        for (uint16_t q = 0; q < Carried; ++q, ++n) {
            Edge[n] = CarriedText[q];
            EdgeAt[n] = CarriedAt[q];
        }
    }
    const uint32_t hit = forward ? FirstMatch(Edge, n) : LastMatch(Edge, n);
    if (hit == NoMatch)
        return false;
    at = EdgeAt[hit];
    return true;
}

// The characters carried on from the block's bytes from to to: the last
// Length - 1 of what has been read (forward), or the first (back).
void CarryOn(const BlockData& BlockBuffer, uint16_t from, uint16_t to, bool forward) {
    const uint16_t wanted = uint16_t(Search.Length - 1);
    uint16_t n = 0;
    if (forward) {
        // Backwards from the block's end into Edge, then the older carried
        // ones before them, then the whole turned round.
        for (uint16_t i = to; i >= from && i >= 1 && n < wanted; --i) {
            const char ch = FoldIn(BlockBuffer, i);
            if (ch != SearchSkipped) {
                Edge[n] = ch;
                EdgeAt[n++] = {Window.BlockNumber, i};
            }
            if (i == from)
                break;
        }
        for (uint16_t q = Carried; q > 0 && n < wanted; --q, ++n) {
            Edge[n] = CarriedText[q - 1];
            EdgeAt[n] = CarriedAt[q - 1];
        }
        for (uint16_t q = 0; q < n; ++q) {
            CarriedText[q] = Edge[n - 1 - q];
            CarriedAt[q] = EdgeAt[n - 1 - q];
        }
    } else {
        for (uint16_t i = from; i <= to && n < wanted; ++i) {
            const char ch = FoldIn(BlockBuffer, i);
            if (ch != SearchSkipped) {
                Edge[n] = ch;
                EdgeAt[n++] = {Window.BlockNumber, i};
            }
        }
        for (uint16_t q = 0; q < Carried && n < wanted; ++q, ++n) {
            Edge[n] = CarriedText[q];
            EdgeAt[n] = CarriedAt[q];
        }
        for (uint16_t q = 0; q < n; ++q) {
            CarriedText[q] = Edge[q];
            CarriedAt[q] = EdgeAt[q];
        }
    }
    Carried = n;
}

enum class Outcome { Found, Absent, Stopped };

// From BufferPos to the end of the file: the first match. Found: at is where
// it starts. In each block a match across the edge with the block before
// comes first, then those within it.
Outcome SearchOnward(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos,
                     WindowMark& at) {
    Carried = 0;
    uint16_t from = BufferPos;
    for (;;) {
        const uint16_t to = Window.BytesInBuffer;
        uint16_t start = 0;
        if (from <= to) {
            if (MatchAcrossEdge(BlockBuffer, from, to, true, at))
                return Outcome::Found;
            if (MatchInBlock(BlockBuffer, from, to, true, start)) {
                at = {Window.BlockNumber, start};
                return Outcome::Found;
            }
            CarryOn(BlockBuffer, from, to, true);
        }
        if (Window.BlockNumber >= Window.LastBlock)
            return Outcome::Absent;
        if (Watch.ScanStopped)
            return Outcome::Stopped;
        FillBuffer(ViewFile, BlockBuffer, true);
        BufferPos = 1;
        if (Window.BlockNumber > Window.LastBlock)
            return Outcome::Absent;  // the file has shrunk to end before this block
        if (Watch.ScanStopped)
            return Outcome::Stopped;
        from = 1;
    }
}

// From BufferPos back to the start of the file: the last match that ends
// before BufferPos. Found: at is where it starts. In each block a match
// across the edge with the block after comes first, then those within it.
Outcome SearchBackward(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos,
                       WindowMark& at) {
    Carried = 0;
    uint16_t to = uint16_t(BufferPos - 1);
    for (;;) {
        uint16_t start = 0;
        if (to >= 1) {
            if (MatchAcrossEdge(BlockBuffer, 1, to, false, at))
                return Outcome::Found;
            if (MatchInBlock(BlockBuffer, 1, to, false, start)) {
                at = {Window.BlockNumber, start};
                return Outcome::Found;
            }
            CarryOn(BlockBuffer, 1, to, false);
        }
        if (Window.BlockNumber <= 1)
            return Outcome::Absent;
        if (!Watch.ScanStopped)
            LoadPreviousBlock(ViewFile, BlockBuffer, BufferPos);
        if (Watch.ScanStopped)
            return Outcome::Stopped;
        to = Window.BytesInBuffer;
    }
}

// Where a line's reading stands: the byte at BufferPos is in memory (true),
// or the file ends before it.
bool HaveByte(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (BufferPos <= Window.BytesInBuffer)
        return true;
    if (Window.BlockNumber >= Window.LastBlock || Watch.ScanStopped)
        return false;
    FillBuffer(ViewFile, BlockBuffer, true);
    BufferPos = 1;
    return Window.BlockNumber <= Window.LastBlock && !Watch.ScanStopped;
}

// The column after a character read as the system reads it (bit 7 cleared).
inline void CountByte(char ch, uint32_t& column) {
    if (ch == LineFeed || ch == EndMark)
        column = 0;  // the renderer starts a row of its own there
    else if (column >= FarColumn)
        return;  // far beyond any shift: the count stays there
    else if (ch == Tab)
        column = column / 8 * 8 + 8;
    else if (ch != CarriageReturn)
        ++column;
}

// ColumnOf in the UTF-8 reading: a character of one column or of none, the
// bytes of a sequence that broke off one by one as the system reads them.
bool ColumnOfUtf8(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos,
                  WindowMark mark, uint32_t& column) {
    column = 0;
    Utf8Decoder decoder = {};
    for (;;) {
        // The next block first, whose first byte may be the mark.
        const bool have = HaveByte(ViewFile, BlockBuffer, BufferPos);
        const bool atMark = have && Window.BlockNumber == mark.Block && BufferPos == mark.Pos;
        if (atMark || !have) {
            // A match begins with ASCII or a lead byte, which breaks off any
            // sequence held before it.
            for (uint16_t k = 0; decoder.Length != 0 && k < decoder.Held; ++k)
                CountByte(SevenBit(char(decoder.Bytes[k])), column);
            return atMark || !Watch.ScanStopped;
        }
        const uint8_t byte = uint8_t(BlockBuffer[BufferPos++]);
        switch (DecodeUtf8(decoder, byte)) {
        case Utf8Step::Partial: break;
        case Utf8Step::Character:
            if (decoder.Code >= 0x80) {
                if (!ZeroWidth(decoder.Code) && column < FarColumn)
                    ++column;
                break;
            }
            [[fallthrough]];
        case Utf8Step::Lone: CountByte(SevenBit(char(byte)), column); break;
        case Utf8Step::Broken:
            for (uint16_t k = 0; k < decoder.Held; ++k)
                CountByte(SevenBit(char(decoder.Bytes[k])), column);
            decoder.Held = 0;
            --BufferPos;  // read again, as the start of what follows
            break;
        }
    }
}

// The column, counted from 0 with tabs expanded as the renderer expands them,
// at which the byte at mark stands in the line that starts at BufferPos.
// False when a key stopped the reading.
bool ColumnOf(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos, WindowMark mark,
              uint32_t& column) {
    if (Utf8Text)
        return ColumnOfUtf8(ViewFile, BlockBuffer, BufferPos, mark, column);
    column = 0;
    for (;;) {
        // The next block first, whose first byte may be the mark.
        if (!HaveByte(ViewFile, BlockBuffer, BufferPos))
            return !Watch.ScanStopped;
        if (Window.BlockNumber == mark.Block && BufferPos == mark.Pos)
            return true;
        CountByte(SevenBit(BlockBuffer[BufferPos++]), column);
    }
}

// The shift that shows a match of the text at column: the one in use when it
// shows the match whole, else the least multiple of 8 that does (the start
// of the match, as far as it goes, when none does).
uint16_t ShiftFor(uint32_t column) {
    const uint32_t end = column + Search.Columns;
    const uint32_t shift = Page.ShiftColumns;
    if (shift <= column && end <= shift + ColumnsShown)
        return Page.ShiftColumns;
    uint32_t least = end > ColumnsShown ? end - ColumnsShown : 0;
    least = (least + 7) / 8 * 8;
    if (least > column)
        least = column / 8 * 8;
    return uint16_t(least > LargestShift ? LargestShift : least);
}

// From the start of the found line: the top line of the page that shows it,
// the found line itself or, when fewer than a page of lines follow, the top
// line of the last page. False when a key stopped the reading.
bool TopForFoundLine(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    const WindowMark line = MarkOf(BufferPos);
    Page.AtEnd = false;
    uint16_t lines = 0;
    while (lines < LastTextRow && !Page.AtEnd) {
        if (!RenderLine(ViewFile, BlockBuffer, BufferPos, false))
            return false;
        ++lines;
    }
    if (!Page.AtEnd || lines == LastTextRow) {
        ReturnToMark(ViewFile, BlockBuffer, BufferPos, line);
        return true;
    }
    // Back from the end mark as End goes back, over the lines above it.
    if (BufferPos > 1 && SevenBit(BlockBuffer[BufferPos - 1]) == EndMark)
        --BufferPos;
    return BackLines(ViewFile, BlockBuffer, BufferPos, LastTextRow - 1);
}

// The marks of one row: the glyphs of its visible part and which of them a
// match covers, and the last Length characters read, folded, with the cell
// each was drawn in (or none).
constexpr int16_t NoCell = -1;
constexpr uint16_t RowCells = ScreenColumns + 1;
char RowGlyphs[RowCells];
bool RowMarked[RowCells];
char RecentText[PatternMost];
int16_t RecentCell[PatternMost];

// After a row is marked: whether the page's next row follows. Not after the
// end mark, nor when the rest of a cut line reaches it or a key stops the
// reading; the rest of a line cut at the row's end is passed over.
bool NextRowFollows(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos, bool ended,
                    bool lineEnds) {
    if (ended)
        return false;
    if (!lineEnds) {
        const bool atEnd = Page.AtEnd;
        if (!SkipRestOfLine(ViewFile, BlockBuffer, BufferPos))
            return false;
        if (Page.AtEnd && !atEnd)
            return false;
    }
    return !Watch.ScanStopped;
}

// Reads the line at BufferPos as the renderer draws it, with the shift in
// use, and marks on its row the cells of every match; reads on past a cut
// only as far as a match that began in view may run. BufferPos ends at the
// start of the next line. False when the line holds the end mark (the page
// ends with it) or a key stopped the reading.
bool MarkLine(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos, uint16_t row) {
    const uint16_t m = Search.Length;
    for (uint16_t c = 0; c < RowCells; ++c)
        RowMarked[c] = false;
    uint32_t hidden = 0;
    uint16_t out = 0;
    uint16_t run = 0;     // characters read since the last break
    uint16_t newest = 0;  // where in RecentText the next one goes
    uint16_t beyond = 0;  // characters read past the cut
    bool lineEnds = false;
    bool ended = false;
    for (;;) {
        if (!HaveByte(ViewFile, BlockBuffer, BufferPos)) {
            if (Watch.ScanStopped)
                return false;
            ended = true;  // the file ends here
            break;
        }
        const bool shown = hidden >= Page.ShiftColumns;
        const bool cut = shown && out > ScreenColumns;
        if (cut && beyond + 1 >= m)
            break;  // no match that began in view runs further
        const char byte = BlockBuffer[BufferPos];
        // Past the cut the renderer looks for the line's end as stored.
        if (cut && (byte == LineFeed || byte == EndMark))
            break;
        const char ch = SevenBit(byte);
        ++BufferPos;
        if (!cut && (ch == LineFeed || ch == EndMark)) {
            lineEnds = true;
            ended = ch == EndMark;
            break;
        }
        const char folded = FoldOf(byte);
        if (folded == SearchSkipped)
            continue;
        int16_t cell = NoCell;
        if (cut) {
            ++beyond;
        } else if (ch == Tab) {
            if (!shown)
                hidden = hidden / 8 * 8 + 8;
            else
                out = uint16_t(out / 8 * 8 + 8);
        } else if (!shown) {
            ++hidden;
        } else {
            RowGlyphs[out] = ch;
            cell = int16_t(out++);
        }
        if (folded == SearchBreak) {
            run = 0;
        } else {
            RecentText[newest] = folded;
            RecentCell[newest] = cell;
            newest = uint16_t(newest + 1 == m ? 0 : newest + 1);
            ++run;
            // Only a match that ends in view or past the cut can cover a cell.
            if (run >= m && (cell != NoCell || cut)) {
                bool same = true;
                for (uint16_t k = 0; k < m && same; ++k)
                    same = RecentText[(newest + k) % m] == Search.Pattern[k];
                for (uint16_t k = 0; k < m && same; ++k) {
                    const int16_t at = RecentCell[(newest + k) % m];
                    if (at != NoCell)
                        RowMarked[at] = true;
                }
            }
        }
        if (cut && folded == SearchBreak)
            break;
    }
    for (uint16_t c = 0; c < ScreenColumns;) {
        if (!RowMarked[c]) {
            ++c;
            continue;
        }
        uint16_t length = 1;
        while (c + length < ScreenColumns && RowMarked[c + length])
            ++length;
        GotoXY(uint16_t(c + 1), row);
        WriteMarked(&RowGlyphs[c], length);
        c = uint16_t(c + length);
    }
    return NextRowFollows(ViewFile, BlockBuffer, BufferPos, ended, lineEnds);
}

// The characters of a row in the UTF-8 reading, one a cell: ASCII as is,
// the others shown by WriteMarkedGlyph.
uint32_t RowCodes[RowCells];

// Writes the marked cells of the row: runs of ASCII by WriteMarked, the
// other characters one by one.
void WriteRowMarks(uint16_t row) {
    for (uint16_t c = 0; c < ScreenColumns;) {
        if (!RowMarked[c]) {
            ++c;
            continue;
        }
        GotoXY(uint16_t(c + 1), row);
        if (RowCodes[c] >= 0x80) {
            WriteMarkedGlyph(RowCodes[c]);
            ++c;
            continue;
        }
        uint16_t length = 0;
        while (c + length < ScreenColumns && RowMarked[c + length] && RowCodes[c + length] < 0x80) {
            RowGlyphs[c + length] = char(RowCodes[c + length]);
            ++length;
        }
        WriteMarked(&RowGlyphs[c], length);
        c = uint16_t(c + length);
    }
}

// MarkLine's state in the UTF-8 reading: the matching goes byte by byte, as
// the search's does, but a cell is a character. The bytes of a sequence are
// taken once it is complete, each with the character's cell (or none, for a
// character of no width), or once it has broken off, each then as the
// default reading reads it, with a cell of its own.
struct Utf8Row {
    uint16_t Length;  // of the pattern, the size of the ring
    uint16_t Newest;  // where in RecentText the next byte goes
    uint16_t Run;     // bytes read since the last break
    uint32_t Hidden;
    uint16_t Out;

    // A byte into the ring with its cell; marks the match that ends with
    // it, when there is one that may cover a cell.
    void Take(char folded, int16_t cell, bool cut) {
        const uint16_t m = Length;
        if (folded == SearchSkipped)
            return;
        if (folded == SearchBreak) {
            Run = 0;
            return;
        }
        RecentText[Newest] = folded;
        RecentCell[Newest] = cell;
        Newest = uint16_t(Newest + 1 == m ? 0 : Newest + 1);
        ++Run;
        if (Run < m || (cell == NoCell && !cut))
            return;
        for (uint16_t k = 0; k < m; ++k) {
            if (RecentText[(Newest + k) % m] != Search.Pattern[k])
                return;
        }
        for (uint16_t k = 0; k < m; ++k) {
            const int16_t at = RecentCell[(Newest + k) % m];
            if (at != NoCell)
                RowMarked[at] = true;
        }
    }

    // The next cell of the visible part for a character, or NoCell while
    // the hidden part lasts.
    int16_t NextCell(uint32_t code) {
        if (Hidden < Page.ShiftColumns) {
            ++Hidden;
            return NoCell;
        }
        if (Out > ScreenColumns)
            return NoCell;
        RowCodes[Out] = code;
        return int16_t(Out++);
    }

    // A byte read as the default reading reads it (bit 7 cleared, a tab to
    // the next stop, a carriage return passed over): taken with its cell, or
    // as one past the cut once the row is full (the rest of a sequence that
    // broke off there), where a match that began in view may end.
    void TakeByte(char byte) {
        const char ch = SevenBit(byte);
        const bool cut = Hidden >= Page.ShiftColumns && Out > ScreenColumns;
        int16_t cell = NoCell;
        if (ch == Tab) {
            if (Hidden < Page.ShiftColumns)
                Hidden = Hidden / 8 * 8 + 8;
            else
                Out = uint16_t(Out / 8 * 8 + 8);
        } else if (ch != CarriageReturn) {
            cell = NextCell(uint8_t(ch));
        }
        Take(SearchFold(byte), cell, cut);
    }
};

// MarkLine in the UTF-8 reading.
bool MarkLineUtf8(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos, uint16_t row) {
    for (uint16_t c = 0; c < RowCells; ++c)
        RowMarked[c] = false;
    Utf8Row line = {Search.Length, 0, 0, 0, 0};
    Utf8Decoder decoder = {};
    uint8_t held[4];  // the bytes of the sequence being read
    uint16_t holding = 0;
    WindowMark lead = {0, 0};  // where it began
    uint16_t beyond = 0;       // bytes read past the cut
    bool lineEnds = false;
    bool ended = false;
    for (;;) {
        if (!HaveByte(ViewFile, BlockBuffer, BufferPos)) {
            if (Watch.ScanStopped)
                return false;
            ended = true;  // the file ends here
            break;
        }
        const bool cut =
            holding == 0 && line.Hidden >= Page.ShiftColumns && line.Out > ScreenColumns;
        if (cut && beyond + 1 >= line.Length)
            break;  // no match that began in view runs further
        const uint8_t byte = uint8_t(BlockBuffer[BufferPos]);
        // Past the cut the renderer looks for the line's end as stored.
        if (cut && (byte == LineFeed || byte == uint8_t(EndMark)))
            break;
        ++BufferPos;
        if (cut) {
            // Taken as they come: a match that began in view is of whole
            // characters, so its bytes read the same either way.
            const char folded = byte >= 0x80 ? char(byte) : SearchFold(char(byte));
            if (folded == SearchSkipped)
                continue;
            ++beyond;
            line.Take(folded, NoCell, true);
            if (folded == SearchBreak)
                break;
            continue;
        }
        Utf8Step step = Utf8Step::Lone;
        if (byte >= 0x80 || holding != 0)
            step = DecodeUtf8(decoder, byte);
        if (step == Utf8Step::Partial) {
            if (holding == 0)
                lead = MarkOf(uint16_t(BufferPos - 1));
            held[holding++] = byte;
            continue;
        }
        if (step == Utf8Step::Character) {
            const int16_t cell = ZeroWidth(decoder.Code) ? NoCell : line.NextCell(decoder.Code);
            for (uint16_t k = 0; k < holding; ++k)
                line.Take(char(held[k]), cell, false);
            holding = 0;
            line.Take(char(byte), cell, false);
            continue;
        }
        if (step == Utf8Step::Broken) {
            // The bytes held stand alone; the byte that broke them off is
            // read again, as the start of what follows.
            --BufferPos;
            decoder.Held = 0;
            const uint16_t count = holding;
            holding = 0;
            for (uint16_t k = 0; k < count; ++k) {
                const char ch = SevenBit(char(held[k]));
                if (ch == LineFeed || ch == EndMark) {
                    // The renderer ends the row there, and the next line
                    // starts after that byte.
                    lineEnds = true;
                    ended = ch == EndMark;
                    const WindowMark after = {lead.Block, uint16_t(lead.Pos + k + 1)};
                    if (after.Block == Window.BlockNumber)
                        BufferPos = after.Pos;
                    else if (after.Pos > BlockSize)
                        BufferPos = uint16_t(after.Pos - BlockSize);
                    else
                        ReturnToMark(ViewFile, BlockBuffer, BufferPos, after);
                    goto done;
                }
                line.TakeByte(char(held[k]));
            }
            continue;
        }
        // A byte read as the default reading reads it: ASCII, or one that is
        // no part of a valid sequence.
        const char ch = SevenBit(char(byte));
        if (ch == LineFeed || ch == EndMark) {
            lineEnds = true;
            ended = ch == EndMark;
            break;
        }
        line.TakeByte(char(byte));
    }
done:
    WriteRowMarks(row);
    return NextRowFollows(ViewFile, BlockBuffer, BufferPos, ended, lineEnds);
}

// Marks every match on the page just drawn from top, row after row; the
// window and the cursor end where the drawing left them, and so does the
// status row, where a long reading showed its progress. A key that stops
// the reading ends the marking and is left for the command loop.
void MarkPage(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos, WindowMark top) {
    const WindowMark after = MarkOf(BufferPos);
    const bool atEnd = Page.AtEnd;
    StartScanWatch();
    SaveCursor();
    ReturnToMark(ViewFile, BlockBuffer, BufferPos, top);
    for (uint16_t row = 1; row <= Page.LinesShown; ++row) {
        const bool more = Utf8Text ? MarkLineUtf8(ViewFile, BlockBuffer, BufferPos, row)
                                   : MarkLine(ViewFile, BlockBuffer, BufferPos, row);
        if (!more)
            break;
    }
    RestoreCursor();
    ReturnToMark(ViewFile, BlockBuffer, BufferPos, after);
    Page.AtEnd = atEnd;
    if (ScanProgressShown())
        ShowStatus(BufferPos);
}

// The place the search starts from: the start of the page's top line, or of
// the line the last find gave when this is the page that find drew. False
// when a key stopped the way back to it.
bool StartOfSearch(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (!BackToPageTop(ViewFile, BlockBuffer, BufferPos))
        return false;
    if (Search.Found && Search.FoundEntry == Files.CurrentEntry &&
        SameMark(MarkOf(BufferPos), Search.FoundTop))
        ReturnToMark(ViewFile, BlockBuffer, BufferPos, Search.FoundLine);
    return true;
}

// Looks for the text, forward or back; on Found the window stands at the
// start of the line that holds the match, whose column is column.
Outcome Look(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos, bool forward,
             uint32_t& column) {
    if (!StartOfSearch(ViewFile, BlockBuffer, BufferPos))
        return Outcome::Stopped;
    WindowMark at = {0, 0};
    Outcome outcome;
    if (forward) {
        // The line the search starts from is passed over; the end mark read
        // there, not the page that shows the file's end, ends the search.
        Page.AtEnd = false;
        if (!SkipRestOfLine(ViewFile, BlockBuffer, BufferPos))
            return Outcome::Stopped;
        if (Page.AtEnd)
            return Outcome::Absent;
        outcome = SearchOnward(ViewFile, BlockBuffer, BufferPos, at);
    } else {
        outcome = SearchBackward(ViewFile, BlockBuffer, BufferPos, at);
    }
    if (outcome != Outcome::Found)
        return outcome;
    ReturnToMark(ViewFile, BlockBuffer, BufferPos, at);
    if (!BackLines(ViewFile, BlockBuffer, BufferPos, 0))
        return Outcome::Stopped;
    const WindowMark line = MarkOf(BufferPos);
    if (!ColumnOf(ViewFile, BlockBuffer, BufferPos, at, column))
        return Outcome::Stopped;
    ReturnToMark(ViewFile, BlockBuffer, BufferPos, line);
    return Outcome::Found;
}

// The search command: the prompt, the search, and the page it gives.
void SearchCommand(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos,
                   bool forward) {
    char typed[TextSize];
    uint32_t characters[TextSize];
    const String80 prompt = forward ? MakeText("Search for: ") : MakeText("Search back for: ");
    if (Utf8Text)
        ReadCharacters(prompt, typed, characters);
    else
        ReadPhrase(prompt, typed);
    if (typed[0] != '\0')
        TakeText(typed, characters);
    if (Search.Length == 0) {
        ShowStatus(BufferPos);  // nothing to look for: the status line again
        return;
    }

    StartScanWatch();  // the reading starts now, not when the prompt did
    const WindowMark before = MarkOf(BufferPos);
    const PageState pageBefore = Page;
    uint32_t column = 0;
    Outcome outcome = Look(ViewFile, BlockBuffer, BufferPos, forward, column);
    const WindowMark line = MarkOf(BufferPos);
    if (outcome == Outcome::Found) {
        Page.ShiftColumns = ShiftFor(column);
        if (!TopForFoundLine(ViewFile, BlockBuffer, BufferPos))
            outcome = Outcome::Stopped;
    }
    if (outcome != Outcome::Found) {
        ReturnToMark(ViewFile, BlockBuffer, BufferPos, before);
        Page = pageBefore;
        if (outcome == Outcome::Stopped) {
            ReadKey();  // the key that stopped the search is not a command
            ShowStatus(BufferPos);
            return;
        }
        String80 text = MakeText("Not Found: ");
        Append(text, Search.Typed, TextSize);
        ShowMessage(text);
        Beep();
        return;
    }

    const WindowMark top = MarkOf(BufferPos);
    Search.Found = true;
    Search.FoundEntry = Files.CurrentEntry;
    Search.FoundTop = top;
    Search.FoundLine = line;
    Page.AtTop = top.Block == 1 && top.Pos == 1;
    Page.AtEnd = false;
    Page.PosAfterTopLine = false;
    StartScanWatch();
    DrawPage(ViewFile, BlockBuffer, BufferPos);
    MarkPage(ViewFile, BlockBuffer, BufferPos, top);
}

}  // namespace

void ResetSearch() {
    Search = SearchState{};
}

const char* LastSearchText() {
    return Search.Typed;
}

void DoSearchForward(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    SearchCommand(ViewFile, BlockBuffer, BufferPos, true);
}

void DoSearchBack(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    SearchCommand(ViewFile, BlockBuffer, BufferPos, false);
}
