#include "core/Render.h"

#include "core/FileList.h"
#include "core/Status.h"
#include "core/Terminal.h"
#include "core/Utf8.h"

// A row shows columns 0 to 80 of a line's visible part: characters go to the
// terminal while OutColumn is at most this, and the terminal keeps those that
// fit its row.
constexpr uint16_t LastOutColumn = 80;

// Loads the following block when BufferPos has run past the one in memory.
// False when there is none: BufferPos stands after the end mark of the last
// block, which happens only where the file has shrunk under a place reached
// or saved before; the reader is then at the end of the file, and AtEnd is
// set. Stopped, with AtEnd untouched, once a key has stopped the scan.
enum class Next { Byte, End, Stopped };

// EnsureByte's slow path, apart so that the per-byte test stays small.
static Next LoadNextBlock(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (Window.BlockNumber >= Window.LastBlock) {
        Page.AtEnd = true;
        return Next::End;
    }
    if (Watch.ScanStopped)
        return Next::Stopped;
    FillBuffer(ViewFile, BlockBuffer, true);
    BufferPos = 1;
    if (Window.BlockNumber > Window.LastBlock) {
        // The file has shrunk to end before this block: the reader stands
        // just after the end mark of what is now the last block.
        LoadLastBlock(ViewFile, BlockBuffer);
        BufferPos = uint16_t(Window.BytesInBuffer + 1);
        Page.AtEnd = true;
        return Next::End;
    }
    return Watch.ScanStopped ? Next::Stopped : Next::Byte;
}

static inline Next EnsureByte(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (BufferPos <= Window.BytesInBuffer)
        return Next::Byte;
    return LoadNextBlock(ViewFile, BlockBuffer, BufferPos);
}

// After a line that ended with the block's last byte, the next line starts
// in the following block, which is read now rather than with that line's
// first byte: a file cut there since the block was read then ends with this
// line, its line end becoming the end mark, as in a file of that length.
static void NextLineStart(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (!Page.AtEnd && BufferPos > Window.BytesInBuffer)
        LoadNextBlock(ViewFile, BlockBuffer, BufferPos);
}

// What a byte of a line is to the renderer, given with bit 7 cleared as it
// is shown: the line's end (a line feed, or the end mark, which also sets
// AtEnd), a carriage return (ignored wherever it stands), a tab, or a
// character that takes one column.
enum class LineByte { End, Ignored, TabStop, Character };

static inline LineByte Classify(char ch) {
    switch (ch) {
    case LineFeed: return LineByte::End;
    case EndMark: Page.AtEnd = true; return LineByte::End;
    case CarriageReturn: return LineByte::Ignored;
    case Tab: return LineByte::TabStop;
    default: return LineByte::Character;
    }
}

// What placing one character did to the line: it goes on, it ended (a line
// end, or the end mark), or it took the line past the row's last column,
// which cuts it.
enum class Placed { Next, End, Cut };

// Places a character read as the system reads it (with bit 7 cleared): in
// the hidden part it is counted, in the visible part drawn. The first
// ShiftColumns columns of a line are the hidden part (a tab there never
// reaches past ShiftColumns, a multiple of 8); the visible part is drawn
// from column 0 up to LastOutColumn.
static inline Placed PlaceByte(char ch, bool shown, uint32_t& hidden, bool draw) {
    switch (Classify(ch)) {
    case LineByte::End: return Placed::End;
    case LineByte::Ignored: return Placed::Next;
    case LineByte::TabStop: {
        if (!shown) {
            hidden = hidden / 8 * 8 + 8;
            return Placed::Next;
        }
        uint16_t stop = uint16_t(Page.OutColumn / 8 * 8 + 8);
        while (Page.OutColumn < stop && Page.OutColumn <= LastOutColumn) {
            if (draw)
                WriteChar(' ');
            ++Page.OutColumn;
        }
        return Page.OutColumn > LastOutColumn ? Placed::Cut : Placed::Next;
    }
    case LineByte::Character:
        if (!shown) {
            ++hidden;
            return Placed::Next;
        }
        if (draw)
            WriteChar(uint8_t(ch));
        ++Page.OutColumn;
        return Placed::Next;
    }
    return Placed::Next;
}

// Whether a character at this point of the line is in its visible part.
static inline bool Shown(uint32_t hidden) {
    return hidden >= Page.ShiftColumns;
}

// Whether the line has filled its row: the next character cuts it.
static inline bool RowFull(bool shown) {
    return shown && Page.OutColumn > LastOutColumn;
}

// RenderLine's reading, byte by byte; false when a key stopped it inside the
// line.
static bool ReadLine(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos, bool draw) {
    Page.OutColumn = 0;
    uint32_t hidden = 0;  // columns of the hidden part passed so far
    for (;;) {
        Next next = EnsureByte(ViewFile, BlockBuffer, BufferPos);
        if (next != Next::Byte)
            return next == Next::End;
        const bool shown = Shown(hidden);
        if (RowFull(shown))
            return SkipRestOfLine(ViewFile, BlockBuffer, BufferPos);
        switch (PlaceByte(SevenBit(BlockBuffer[BufferPos++]), shown, hidden, draw)) {
        case Placed::Next: break;
        case Placed::End: return true;
        case Placed::Cut: return SkipRestOfLine(ViewFile, BlockBuffer, BufferPos);
        }
    }
}

// Places a character beyond ASCII read from UTF-8: one column, shown as the
// terminal's glyph for it, or none at all.
static inline void PlaceCharacter(uint32_t code, uint32_t& hidden, bool draw) {
    if (ZeroWidth(code))
        return;
    if (!Shown(hidden)) {
        ++hidden;
        return;
    }
    if (draw)
        WriteGlyph(code);
    ++Page.OutColumn;
}

// After a sequence that broke off ended the line at its byte k (counted from
// 0 at its lead, an LF or an end mark once bit 7 is cleared): the next line
// starts at the byte after it, which may lie in the block before the one in
// memory, when the sequence began there.
static void EndInsideBroken(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos,
                            WindowMark lead, uint16_t k) {
    WindowMark after = {lead.Block, uint16_t(lead.Pos + k + 1)};
    if (after.Block == Window.BlockNumber) {
        BufferPos = after.Pos;
    } else if (after.Pos > BlockSize) {
        BufferPos = uint16_t(after.Pos - BlockSize);  // past the earlier block: in this one
    } else {
        const bool atEnd = Page.AtEnd;
        ReturnToMark(ViewFile, BlockBuffer, BufferPos, after);
        Page.AtEnd = atEnd;
    }
}

// RenderLine's reading of UTF-8, character by character. A sequence may
// cross into the next block; its bytes are held until it is complete or has
// broken off, and the bytes of one that broke off are then placed one by one
// as the system reads them. Since all but the first of them are
// continuation bytes (80h to BFh), which no sequence begins with, the byte
// that broke it off is read again as the start of what follows.
static bool ReadLineUtf8(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos,
                         bool draw) {
    Page.OutColumn = 0;
    uint32_t hidden = 0;
    Utf8Decoder decoder = {};
    WindowMark lead = {0, 0};  // where the sequence being held began
    for (;;) {
        Next next = EnsureByte(ViewFile, BlockBuffer, BufferPos);
        if (next != Next::Byte)
            return next == Next::End;
        if (decoder.Held == 0 && RowFull(Shown(hidden)))
            return SkipRestOfLine(ViewFile, BlockBuffer, BufferPos);
        const uint8_t byte = uint8_t(BlockBuffer[BufferPos++]);
        if (byte < 0x80 && decoder.Held == 0) {
            // ASCII outside a sequence, the most of most texts: as the
            // system reads it, without the decoder.
            switch (PlaceByte(char(byte), Shown(hidden), hidden, draw)) {
            case Placed::Next: continue;
            case Placed::End: return true;
            case Placed::Cut: return SkipRestOfLine(ViewFile, BlockBuffer, BufferPos);
            }
        }
        switch (DecodeUtf8(decoder, byte)) {
        case Utf8Step::Partial:
            if (decoder.Held == 1)
                lead = MarkOf(uint16_t(BufferPos - 1));
            break;
        case Utf8Step::Character:
            if (decoder.Code >= 0x80) {
                PlaceCharacter(decoder.Code, hidden, draw);
                break;
            }
            [[fallthrough]];  // ASCII is read as the system reads it
        case Utf8Step::Lone:
            switch (PlaceByte(SevenBit(char(byte)), Shown(hidden), hidden, draw)) {
            case Placed::Next: break;
            case Placed::End: return true;
            case Placed::Cut: return SkipRestOfLine(ViewFile, BlockBuffer, BufferPos);
            }
            break;
        case Utf8Step::Broken:
            --BufferPos;  // given again, as the start of what follows
            for (uint16_t k = 0; k < decoder.Held; ++k) {
                // The bytes after the lead are no LF or end mark as stored,
                // so the rest of a cut line is skipped from the byte that
                // broke the sequence off.
                if (k > 0 && RowFull(Shown(hidden)))
                    return SkipRestOfLine(ViewFile, BlockBuffer, BufferPos);
                switch (PlaceByte(SevenBit(char(decoder.Bytes[k])), Shown(hidden), hidden, draw)) {
                case Placed::Next: break;
                case Placed::End:
                    EndInsideBroken(ViewFile, BlockBuffer, BufferPos, lead, k);
                    return true;
                case Placed::Cut: return SkipRestOfLine(ViewFile, BlockBuffer, BufferPos);
                }
            }
            decoder.Held = 0;
            break;
        }
    }
}

bool RenderLine(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos, bool draw) {
    const WindowMark start = MarkOf(BufferPos);
    const bool read = Utf8Text ? ReadLineUtf8(ViewFile, BlockBuffer, BufferPos, draw)
                               : ReadLine(ViewFile, BlockBuffer, BufferPos, draw);
    if (read) {
        NextLineStart(ViewFile, BlockBuffer, BufferPos);
        return true;
    }
    ReturnToMark(ViewFile, BlockBuffer, BufferPos, start);
    return false;
}

bool SkipRestOfLine(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    // Bytes are compared as stored here, without clearing bit 7.
    // The block in memory is searched with a local index, block after block
    // until the line end turns up.
    for (;;) {
        Next next = EnsureByte(ViewFile, BlockBuffer, BufferPos);
        if (next != Next::Byte)
            return next == Next::End;
        uint16_t pos = BufferPos;
        const uint16_t last = Window.BytesInBuffer;
        while (pos <= last && BlockBuffer[pos] != LineFeed && BlockBuffer[pos] != EndMark)
            ++pos;
        BufferPos = pos;
        if (pos <= last)
            break;
    }
    // A line end that is the block's last byte leaves the following block
    // to be read by RenderLine, or by the search's own reading.
    if (BlockBuffer[BufferPos] == EndMark)
        Page.AtEnd = true;
    ++BufferPos;
    return true;
}

bool SkipToBottom(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    // Nothing follows the end mark: a file that has shrunk since the page was
    // drawn may end before the page's bottom line.
    const WindowMark afterTop = MarkOf(BufferPos);
    for (uint16_t line = 1; line < Page.LinesShown && !Page.AtEnd; ++line) {
        if (!RenderLine(ViewFile, BlockBuffer, BufferPos, false)) {
            ReturnToMark(ViewFile, BlockBuffer, BufferPos, afterTop);
            return false;
        }
    }
    Page.PosAfterTopLine = false;
    return true;
}

bool ReadyToMoveForward(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (Page.AtEnd) {
        ReportMoveError(PastEnd);
        return false;
    }
    if (Page.PosAfterTopLine) {
        if (!SkipToBottom(ViewFile, BlockBuffer, BufferPos)) {
            ShowStatus(BufferPos);
            return false;
        }
        if (Page.AtEnd) {
            ReportMoveError(PastEnd);
            return false;
        }
    }
    return true;
}

void EndPageBefore(uint16_t row) {
    GotoXY(1, row);
    ClearEOL();
    Page.LinesShown = uint16_t(row - 1);
}

bool AddLineAtBottom(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    // A page ended early by a stopped line has room below it; a full one
    // scrolls up one row.
    const bool scrolls = Page.LinesShown >= LastTextRow;
    if (scrolls) {
        WriteLn();
        Page.AtTop = false;  // the file's first line has left the screen
    } else {
        GotoXY(1, uint16_t(Page.LinesShown + 1));
    }
    if (!RenderLine(ViewFile, BlockBuffer, BufferPos, true)) {
        EndPageBefore(scrolls ? LastTextRow : uint16_t(Page.LinesShown + 1));
        return false;
    }
    if (!scrolls)
        ++Page.LinesShown;
    return true;
}

bool AddLineAtTop(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (Window.BlockNumber == 1 && BufferPos == 1)
        Page.AtTop = true;
    GotoXY(1, 1);
    InsertLine();
    if (!RenderLine(ViewFile, BlockBuffer, BufferPos, true)) {
        // The new top line is too long to read now: the page is drawn again
        // in front of it, and the key stops that drawing at once.
        Page.PosAfterTopLine = false;
        Page.AtEnd = false;
        DrawPage(ViewFile, BlockBuffer, BufferPos);
        return false;
    }
    if (Page.LinesShown == LastTextRow)
        Page.AtEnd = false;  // the bottom line has left the screen
    else
        ++Page.LinesShown;
    return true;
}

void DrawPage(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    ClearScreen();
    const WindowMark top = MarkOf(BufferPos);
    uint16_t n = 0;
    bool read = true;
    while (n < LastTextRow - 1 && !Page.AtEnd && read) {
        read = RenderLine(ViewFile, BlockBuffer, BufferPos, true);
        if (read) {
            WriteLn();
            ++n;
        }
    }
    // The 24th line gets no line feed, so the page never scrolls.
    if (!Page.AtEnd && read) {
        read = RenderLine(ViewFile, BlockBuffer, BufferPos, true);
        if (read)
            ++n;
    }
    // A page drawn from past the end mark (a place saved before the file was
    // cut back to end there) holds no line of the file: its empty row has
    // no line end of its own for a page or a line back to count, so it is
    // not counted either.
    const bool pastEnd = n == 1 && Page.AtEnd && top.Pos > Window.BytesInBuffer &&
                         Window.BlockNumber == top.Block && BufferPos == top.Pos;
    if (read)
        Page.LinesShown = pastEnd ? 0 : n;
    else
        EndPageBefore(uint16_t(n + 1));
    ShowStatus(BufferPos);
}

void RedrawPage(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    StartScanWatch();
    if (!BackToPageTop(ViewFile, BlockBuffer, BufferPos)) {
        // The way back to the top line was stopped: the page is drawn from
        // where the window stands, after the top line or after the bottom.
        Page.PosAfterTopLine = false;
        Page.AtTop = Window.BlockNumber == 1 && BufferPos == 1;
    }
    Page.AtEnd = false;
    DrawPage(ViewFile, BlockBuffer, BufferPos);
}

void RestoreView(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    StartScanWatch();
    BlockIndex savedBlock = Files.CurrentEntry->savedBlock;
    uint16_t savedPos = Files.CurrentEntry->savedPos;
    bool savedAtTop = Files.CurrentEntry->savedAtTop;
    // A file that has shrunk since its view was saved is shown from its top.
    if (savedBlock < 1 || savedBlock > Window.LastBlock) {
        savedBlock = 1;
        savedPos = 1;
        savedAtTop = true;
    }
    Window.BlockNumber = savedBlock - 1;
    BufferPos = savedPos;
    Page.AtTop = savedAtTop;
    Page.AtEnd = false;  // a saved place is a page's top line: the page is drawn anew
    SeekBlock(ViewFile, Window.BlockNumber);
    FillBuffer(ViewFile, BlockBuffer, true);
    if (Window.BlockNumber > Window.LastBlock) {
        // The read showed the file ending before the saved block.
        Rewind(ViewFile);
        Window.BlockNumber = 0;
        FillBuffer(ViewFile, BlockBuffer, true);
        BufferPos = 1;
        Page.AtTop = true;
    }
    if (BufferPos < 1 || BufferPos > Window.BytesInBuffer + 1)
        BufferPos = 1;
    Page.PosAfterTopLine = false;
    DrawPage(ViewFile, BlockBuffer, BufferPos);
}
