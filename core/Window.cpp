// The file window and the line engine: measuring a file, loading blocks
// forwards and backwards, and the backward search for the start of a line.

#include "core/Window.h"

#include "core/Status.h"
#include "core/Terminal.h"
#include "core/Utf8.h"
#include "platform/Clock.h"
#include "platform/Dos.h"

FileWindow Window;
PageState Page;
ScanWatch Watch;

// The largest file the 32-bit block numbers describe; a longer file is viewed
// as its first this many bytes.
constexpr FilePosition LargestFile = FilePosition(0xFFFFFFFFu) * BlockSize;

void ResetWindow() {
    Window = FileWindow{};
    Window.LastBlock = 1;
    Page = PageState{};
    Watch = ScanWatch{};
}

void StartScanWatch() {
    Watch.ScanStopped = false;
    Watch.BlocksUnwatched = 0;
    Watch.Polled = false;
    Watch.WatchStarted = ClockMilliseconds();
}

bool ScanProgressShown() {
    return Watch.Polled;
}

// The clock part of the watch: true when the command has been reading for a
// while and the keyboard is due to be asked again (the progress shown).
static bool WatchDue() {
    if (Watch.ScanStopped)
        return false;
    uint32_t now = ClockMilliseconds();
    if (now - Watch.WatchStarted < ScanQuietMilliseconds)
        return false;
    if (Watch.Polled && now - Watch.LastPolled < ScanPollMilliseconds)
        return false;
    Watch.Polled = true;
    Watch.LastPolled = now;
    return true;
}

// A key waiting stops the reading; it is left for the command loop.
static void AskKeyboard() {
    if (DosInputStatus() != 0)
        Watch.ScanStopped = true;
}

// Called every ScanCheckBlocks blocks: the clock first, the status row and
// the keyboard only once the command has been reading for a while.
static void WatchScan() {
    Watch.BlocksUnwatched = 0;
    if (!WatchDue())
        return;
    ShowScanProgress();
    AskKeyboard();
}

// A file whose length is known only once it has been read through (standard
// input on the host) is read now, a step of a few milliseconds at a time,
// under the watch: after ScanQuietMilliseconds the status row tells how much
// has come, and a key waiting stops the reading (what came is then the file).
// That key only stops it: it is taken here, so that the first page is shown
// before any command acts on it. The watch is started again for the page
// that follows (RestoreView).
static void ReadThrough(FileRecord& ViewFile) {
    if (!ReadOn(ViewFile))
        return;  // a file of known length, or one read at once
    StartScanWatch();
    do {
        if (WatchDue()) {
            FilePosition sofar = 0;
            FileLength(ViewFile, sofar);
            ShowReadProgress(sofar);
            AskKeyboard();
        }
    } while (!Watch.ScanStopped && ReadOn(ViewFile));
    if (Watch.ScanStopped)
        ReadKey();
}

// After a read that found the file ending before the block it read: the
// place is at the end now, just after the end mark of the last block.
static void StayWithinFile(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (Window.BlockNumber > Window.LastBlock) {
        LoadLastBlock(ViewFile, BlockBuffer);
        BufferPos = uint16_t(Window.BytesInBuffer + 1);
    }
}

WindowMark MarkOf(uint16_t BufferPos) {
    WindowMark mark = {Window.BlockNumber, BufferPos};
    return mark;
}

void ReturnToMark(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos,
                  WindowMark mark) {
    if (Window.BlockNumber != mark.Block) {
        SeekBlock(ViewFile, mark.Block - 1);
        Window.BlockNumber = mark.Block - 1;
        FillBuffer(ViewFile, BlockBuffer, true);
    }
    BufferPos = mark.Pos;
    StayWithinFile(ViewFile, BlockBuffer, BufferPos);
    if (BufferPos > Window.BytesInBuffer + 1)
        BufferPos = uint16_t(Window.BytesInBuffer + 1);
}

// Sets the measures for a file of length bytes.
static void TakeLength(FilePosition length) {
    Window.FileBytes = length;
    if (length == 0) {
        // An empty file is one block with no bytes: the end mark gets a cell
        // of its own, so the page is one empty row.
        Window.LastBlock = 1;
        Window.BytesInLastBlock = 0;
    } else {
        Window.LastBlock = BlockIndex((length - 1) / BlockSize + 1);
        Window.BytesInLastBlock = uint16_t((length - 1) % BlockSize + 1);
    }
}

void MeasureFile(FileRecord& ViewFile) {
    ReadThrough(ViewFile);
    FilePosition length = 0;
    FileLength(ViewFile, length);
    if (length > LargestFile)
        length = LargestFile;
    TakeLength(length);
}

// A read of block BlockNumber brought count bytes, fewer than the measures
// promise: the file ends there now. A read that found nothing only shows that
// the file ends at or before the block's start; the length the file reports
// may then place the end further back, so that End need not step over every
// block in between. The read position is put back after the block, where the
// line engine keeps it.
static void TakeShorterLength(FileRecord& ViewFile, uint16_t count) {
    FilePosition start = FilePosition(Window.BlockNumber - 1) * BlockSize;
    FilePosition length = start + count;
    if (count == 0) {
        FilePosition reported = length;
        FileLength(ViewFile, reported);
        if (reported < length)
            length = reported;
        SetPos(ViewFile, start);
    }
    if (length < Window.FileBytes)
        TakeLength(length);
}

// Whether the byte at n, in UTF-8, ends a character of several bytes: read
// from the nearest byte before it that can begin one. A block that starts
// with the byte's sequence, its lead in the block before, cannot tell: the
// byte is then taken to end a character, so that a character is never cut.
static bool EndsSequence(const BlockData& BlockBuffer, uint16_t n) {
    uint16_t lead = n;
    while (lead > 1 && n - lead < 3 && (uint8_t(BlockBuffer[lead]) & 0xC0) == 0x80)
        --lead;
    if ((uint8_t(BlockBuffer[lead]) & 0xC0) == 0x80)
        return lead == 1 && n - lead < 3;  // else four of them: no character
    Utf8Decoder decoder = {};
    for (uint16_t i = lead; i < n; ++i) {
        if (DecodeUtf8(decoder, uint8_t(BlockBuffer[i])) != Utf8Step::Partial)
            return false;
    }
    return DecodeUtf8(decoder, uint8_t(BlockBuffer[n])) == Utf8Step::Character;
}

// Ends the block after its first n bytes. A last byte that ends a line anyway
// (LF, CR, or an end mark of the file's own) becomes the end mark; any other
// byte is kept and the mark goes into the cell after it, so that the last
// line is shown in full. The byte is judged with bit 7 cleared, as the
// renderer reads it: 8Ah, 8Dh and 9Ah end the line as LF, CR and 1Ah do,
// except in UTF-8 where they end a character.
static void PlantEndMark(BlockData& BlockBuffer, uint16_t n) {
    char last = n > 0 ? char(uint8_t(BlockBuffer[n]) & 0x7F) : '\0';
    if (Utf8Text && n > 0 && uint8_t(BlockBuffer[n]) >= 0x80 && EndsSequence(BlockBuffer, n))
        last = '\0';
    if (n > 0 && (last == LineFeed || last == CarriageReturn || last == EndMark)) {
        BlockBuffer[n] = EndMark;
        Window.BytesInBuffer = n;
    } else {
        BlockBuffer[n + 1] = EndMark;
        Window.BytesInBuffer = uint16_t(n + 1);
    }
}

void FillBuffer(FileRecord& ViewFile, BlockData& BlockBuffer, bool forward) {
    uint16_t count = 0;
    ReadBlock(ViewFile, &BlockBuffer[1], BlockSize, count);
    if (count > BlockSize)
        count = BlockSize;
    if (forward)
        ++Window.BlockNumber;
    else
        --Window.BlockNumber;

    uint16_t expected = BlockSize;
    if (Window.BlockNumber == Window.LastBlock)
        expected = Window.BytesInLastBlock;
    else if (Window.BlockNumber > Window.LastBlock)
        expected = 0;

    if (count < expected) {
        TakeShorterLength(ViewFile, count);  // the file has shrunk
        PlantEndMark(BlockBuffer, count);
    } else if (Window.BlockNumber >= Window.LastBlock) {
        PlantEndMark(BlockBuffer, expected);  // a file that grew ends where measured
    } else {
        Window.BytesInBuffer = BlockSize;
    }

    if (++Watch.BlocksUnwatched >= ScanCheckBlocks)
        WatchScan();
}

void LoadLastBlock(FileRecord& ViewFile, BlockData& BlockBuffer) {
    // A read that shows the file shorter still moves LastBlock back, so this
    // ends.
    do {
        SeekBlock(ViewFile, Window.LastBlock - 1);
        Window.BlockNumber = Window.LastBlock - 1;
        FillBuffer(ViewFile, BlockBuffer, true);
    } while (Window.BlockNumber != Window.LastBlock);
}

void SeekBlock(FileRecord& ViewFile, BlockIndex k) {
    SetPos(ViewFile, FilePosition(k) * BlockSize);
}

void LoadPreviousBlock(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    BlockIndex previous = Window.BlockNumber - 1;
    do {
        // Blocks beyond the end of a file that has shrunk hold nothing; a
        // read that finds the file shorter still moves LastBlock back.
        if (previous > Window.LastBlock)
            previous = Window.LastBlock;
        SeekBlock(ViewFile, previous - 1);
        Window.BlockNumber = previous + 1;
        FillBuffer(ViewFile, BlockBuffer, false);
        previous = Window.LastBlock;
    } while (Window.BlockNumber > Window.LastBlock);
    BufferPos = Window.BytesInBuffer;
}

bool BackLines(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos, uint16_t n) {
    // Each byte before BufferPos is examined once, nearest first; the search
    // stops on the (n + 1)-th line end, the end of the line before the one
    // it is looking for. The block in memory is searched with a local index.
    const WindowMark start = MarkOf(BufferPos);
    const uint32_t wanted = uint32_t(n) + 1;
    uint32_t count = 0;
    bool stopped = false;
    for (;;) {
        uint16_t pos = BufferPos;
        while (pos > 1) {
            --pos;
            char ch = BlockBuffer[pos];
            if ((ch == LineFeed || ch == EndMark) && ++count == wanted) {
                stopped = true;
                break;
            }
        }
        BufferPos = pos;
        if (stopped || Window.BlockNumber <= 1)
            break;  // the line end, or the top of the file
        if (!Watch.ScanStopped)
            LoadPreviousBlock(ViewFile, BlockBuffer, BufferPos);
        if (Watch.ScanStopped) {
            ReturnToMark(ViewFile, BlockBuffer, BufferPos, start);
            return false;
        }
        char ch = BlockBuffer[BufferPos];
        if ((ch == LineFeed || ch == EndMark) && ++count == wanted) {
            stopped = true;
            break;
        }
    }
    if (stopped) {
        if (BlockBuffer[BufferPos] == LineFeed && BufferPos == Window.BytesInBuffer) {
            FillBuffer(ViewFile, BlockBuffer, true);
            BufferPos = 1;
            StayWithinFile(ViewFile, BlockBuffer, BufferPos);
        } else {
            ++BufferPos;
        }
    }
    if (count > 24)
        Page.AtEnd = false;
    return true;
}

bool BackToPageTop(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (!Page.PosAfterTopLine)
        return BackLines(ViewFile, BlockBuffer, BufferPos, Page.LinesShown);
    if (!BackLines(ViewFile, BlockBuffer, BufferPos, 1))
        return false;
    Page.PosAfterTopLine = false;
    return true;
}
