// The window on the file: measuring, the end mark, loading blocks, and the
// backward line search across block boundaries.

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "CoreTest.h"
#include "core/Render.h"
#include "core/Utf8.h"
#include "platform/host/posixdos/HostFiles.h"

using WindowTest = CoreTest;

TEST_F(WindowTest, MeasuresBlocksOfTheFile) {
    struct Case {
        size_t Length;
        BlockIndex Last;
        uint16_t InLast;
    } cases[] = {
        {0, 1, 0},    {1, 1, 1},        {100, 1, 100}, {8192, 1, 8192},
        {8193, 2, 1}, {16384, 2, 8192}, {16385, 3, 1},
    };
    for (const Case& c : cases) {
        MakeFile("f", std::string(c.Length, 'x'));
        FileRecord file;
        OpenFile(file, "f");
        ASSERT_TRUE(file.IsOpen);
        MeasureFile(file);
        EXPECT_EQ(Window.LastBlock, c.Last) << c.Length;
        EXPECT_EQ(Window.BytesInLastBlock, c.InLast) << c.Length;
        EXPECT_EQ(Window.FileBytes, FilePosition(c.Length));
        CloseFile(file);
    }
}

// Where the end mark lands, and that the last line is shown in full.
TEST_F(WindowTest, EndMarkEndsTheLastLine) {
    // 8189 bytes of two lines (the second cut on the screen), each ending LF.
    std::string full(8189, 'x');
    full[80] = '\n';
    full[8188] = '\n';
    struct Case {
        const char* Name;
        std::string Bytes;
        uint16_t BytesInBuffer;  // of the last block, with its mark
        std::string LastLine;    // the last row with text, as shown
    } cases[] = {
        {"CR LF: the final LF is the mark", "ab\r\ncd\r\n", 8, "cd"},
        {"bare LF", "ab\ncd\n", 6, "cd"},
        {"no line end: a cell of its own", "ab\ncd", 6, "cd"},
        {"its own 1Ah kept", "ab\ncd\x1A", 6, "cd"},
        {"a final bare CR becomes the mark", "ab\ncd\r", 6, "cd"},
        {"8192 bytes, no line end", full + "xyz", 8193, "xyz"},
        {"8193 bytes, last block one byte", full + "xy\nz", 2, "z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        MakeFile("f.txt", c.Bytes);
        StartOn({"f.txt"});
        if (!Page.AtEnd)
            Run(DoEndFile);
        ASSERT_TRUE(Page.AtEnd);
        EXPECT_EQ(Window.BlockNumber, Window.LastBlock);
        EXPECT_EQ(Window.BytesInBuffer, c.BytesInBuffer);
        EXPECT_EQ(BlockBuffer[Window.BytesInBuffer], EndMark);
        int last = 24;
        while (last > 1 && ScreenRow(last).empty())
            --last;
        EXPECT_EQ(ScreenRow(last), c.LastLine.substr(0, 79 + 2));
    }
}

TEST_F(WindowTest, EmptyFileShowsOneEmptyRowAtFullFigure) {
    MakeFile("empty", "");
    StartOn({"empty"});
    EXPECT_TRUE(Page.AtEnd);
    EXPECT_TRUE(Page.AtTop);
    EXPECT_EQ(Page.LinesShown, 1);
    EXPECT_EQ(ScreenRow(1), "");
    EXPECT_EQ(ScreenRow(25), StatusFor("empty", 100));
    Run(DoMoveRight);
    Run(DoBackScreen);
    Run(DoEndFile);
    EXPECT_EQ(ScreenRow(25), "-- Cannot Move Past End of File --");

    // The same after a file of four blocks: nothing of its measures stays.
    TearDown();
    SetUp();
    MakeFile("long", NumberedLines(3000));
    MakeFile("empty", "");
    StartOn({"long", "empty"});
    Run(DoEndFile);
    TestTerminal::PushKeys("y");
    Run(DoNextFile);
    EXPECT_EQ(Window.LastBlock, 1u);
    EXPECT_EQ(Window.BytesInLastBlock, 0);
    EXPECT_TRUE(Page.AtEnd);
    EXPECT_EQ(Page.LinesShown, 1);
    EXPECT_EQ(ScreenRow(1), "");
    EXPECT_EQ(ScreenRow(25), StatusFor("empty", 100));
}

// A file whose first line fills block 1 exactly: its LF is the block's last
// byte, and line 2 starts at index 1 of block 2.
class BlockBoundaryTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        MakeFile("b.txt", std::string(8191, 'a') + "\nsecond\nthird\n");
        StartOn({"b.txt"});
    }
    void Load(BlockIndex block, uint16_t pos) {
        SeekBlock(ViewFile, block - 1);
        Window.BlockNumber = block - 1;
        FillBuffer(ViewFile, BlockBuffer, true);
        BufferPos = pos;
    }
};

TEST_F(BlockBoundaryTest, LineFeedEndingABlockIsCountedOnceFromEitherSide) {
    // From after line 2, back one line: the search stops on that LF and lands
    // on index 1 of block 2.
    Load(2, 8);
    BackLines(ViewFile, BlockBuffer, BufferPos, 1);
    EXPECT_EQ(Window.BlockNumber, 2u);
    EXPECT_EQ(BufferPos, 1);

    // Just after the LF in block 1 is the same place as index 1 of block 2.
    Load(1, 8193);
    BackLines(ViewFile, BlockBuffer, BufferPos, 0);
    EXPECT_EQ(Window.BlockNumber, 2u);
    EXPECT_EQ(BufferPos, 1);

    // From the start of line 2, back one line: the file's first byte.
    Load(2, 1);
    BackLines(ViewFile, BlockBuffer, BufferPos, 1);
    EXPECT_EQ(Window.BlockNumber, 1u);
    EXPECT_EQ(BufferPos, 1);
}

TEST_F(BlockBoundaryTest, PagesAcrossTheBoundaryBothWays) {
    EXPECT_TRUE(Page.AtEnd);  // three lines: the whole file on one page
    EXPECT_EQ(ScreenRow(2), "second");
    EXPECT_EQ(ScreenRow(3), "third");
    Run(DoBackLine);
    EXPECT_EQ(ScreenRow(25), "-- Cannot Move Past Top of File --");
}

TEST_F(WindowTest, BackLinesReachesAnEmptyFirstLine) {
    MakeFile("e.txt", "\r\nsecond\r\nthird\r\n");
    StartOn({"e.txt"});
    BufferPos = 11;  // the start of line 3
    BackLines(ViewFile, BlockBuffer, BufferPos, 1);
    EXPECT_EQ(BufferPos, 3);
    BackLines(ViewFile, BlockBuffer, BufferPos, 1);
    EXPECT_EQ(BufferPos, 1);
    BufferPos = 11;
    BackLines(ViewFile, BlockBuffer, BufferPos, 7);
    EXPECT_EQ(BufferPos, 1);
}

TEST_F(WindowTest, BackLinesFromLine30Of100) {
    std::string text = NumberedLines(100);
    MakeFile("h.txt", text);
    StartOn({"h.txt"});
    auto start = [&](int line) {
        return uint16_t(text.find("line " + std::to_string(line) + "\r") + 1);
    };
    for (uint16_t n : {1, 2, 15, 28, 29, 30, 31, 100}) {
        BufferPos = start(30);
        BackLines(ViewFile, BlockBuffer, BufferPos, n);
        EXPECT_EQ(BufferPos, n < 30 ? start(30 - n) : 1) << n;
    }
}

TEST_F(WindowTest, PassingMoreThan24LineEndsClearsAtEnd) {
    MakeFile("h.txt", NumberedLines(100));
    StartOn({"h.txt"});
    Run(DoEndFile);
    ASSERT_TRUE(Page.AtEnd);
    uint16_t afterMark = BufferPos;
    BlockIndex block = Window.BlockNumber;

    BackLines(ViewFile, BlockBuffer, BufferPos, 23);  // 24 line ends
    EXPECT_TRUE(Page.AtEnd);
    BufferPos = afterMark;
    ASSERT_EQ(Window.BlockNumber, block);
    BackLines(ViewFile, BlockBuffer, BufferPos, 25);  // 26 line ends
    EXPECT_FALSE(Page.AtEnd);
}

TEST_F(WindowTest, BackToPageTopFromEitherEnd) {
    MakeFile("h.txt", NumberedLines(100));
    StartOn({"h.txt"});
    Run(DoNextLine);
    Run(DoNextLine);
    ASSERT_EQ(ScreenRow(1), "line 3");
    BackToPageTop(ViewFile, BlockBuffer, BufferPos);
    EXPECT_EQ(BufferPos, 17);  // after "line 1\r\nline 2\r\n"

    Run(DoEndFile);
    Run(DoBackLine);
    Run(DoBackLine);
    ASSERT_TRUE(Page.PosAfterTopLine);
    ASSERT_EQ(ScreenRow(1), "line 75");
    BackToPageTop(ViewFile, BlockBuffer, BufferPos);
    EXPECT_FALSE(Page.PosAfterTopLine);
    EXPECT_EQ(BufferPos, NumberedLines(74).size() + 1);
}

// The file shrinks while it is viewed: reading ends at the bytes that are
// still there, without looping and without showing bytes of another block.
TEST_F(WindowTest, FileThatShrankEndsWhereItsBytesEnd) {
    std::string text = NumberedLines(3000);  // about 31 KiB, four blocks
    std::string kept = text.substr(0, 100);
    MakeFile("forward.txt", text);
    MakeFile("end.txt", text);

    StartOn({"forward.txt", "end.txt"});
    ASSERT_EQ(Window.LastBlock, 4u);
    ASSERT_EQ(truncate("forward.txt", 100), 0);
    for (int i = 0; i < 2000 && !Page.AtEnd; ++i)
        Run(DoNextScreen);
    ASSERT_TRUE(Page.AtEnd);
    // Block 2 came back empty: the file now ends in block 1, and the reader
    // stands after its end mark.
    EXPECT_EQ(Window.LastBlock, 1u);
    EXPECT_EQ(Window.BlockNumber, 1u);
    EXPECT_EQ(Window.FileBytes, 100u);

    TestTerminal::PushKeys("y");
    Run(DoNextFile);
    ASSERT_EQ(ScreenRow(1), "line 1");
    ASSERT_EQ(truncate("end.txt", 100), 0);
    Run(DoEndFile);
    EXPECT_TRUE(Page.AtEnd);
    for (int row = 1; row <= 24; ++row) {
        std::string shown = ScreenRow(row);
        EXPECT_TRUE(kept.find(shown) != std::string::npos) << row << ": " << shown;
    }
    EXPECT_EQ(ScreenRow(1), "line 1");
}

// Paging on over a block that the file no longer holds: what is in memory
// is shown to its end, then the read of the next block finds the file ended
// before it, and the reader stands after the end mark of the new last block,
// so that a page back ends on the new last line.
TEST_F(WindowTest, PagingOnPastACutEndsAfterItsNewLastLine) {
    MakeFile("a.txt", NumberedLines(3000, "row"));  // block 1 ends in a line
    StartOn({"a.txt"});
    const size_t cut = NumberedLines(410, "row").size() + 5;  // row 411 cut to "row 4"
    ASSERT_EQ(truncate("a.txt", off_t(cut)), 0);
    for (int i = 0; i < 2000 && !Page.AtEnd; ++i)
        Run(DoNextScreen);
    ASSERT_TRUE(Page.AtEnd);
    EXPECT_EQ(Window.BlockNumber, 1u);
    EXPECT_EQ(BufferPos, cut + 2);  // after the mark in the cell after the last byte
    // Back over the page's rows, then a page: the page above the one that
    // many lines above the new last line.
    const int rows = Page.LinesShown;
    EXPECT_NE(ScreenRow(rows), "") << "the page ends with the line the block's end cut";
    Run(DoBackScreen);
    for (int row = 1; row <= 24; ++row)
        EXPECT_EQ(ScreenRow(row), "row " + std::to_string(411 - rows - 24 + row)) << row;
}

// A place saved in a file's entry that the file, cut since, ends just before:
// the file is shown from there, at its end, an empty page that holds no line
// of the file; the end is refused, and a page back shows the file's last
// page, a line back its last line, in either reading. Cut to 24 lines the
// last page is the first; cut to 48 a page back that counted the empty row
// as a line would show lines 24 to 47.
TEST_F(WindowTest, SavedPlaceJustAfterACutIsTheEnd) {
    const struct Case {
        int Lines;  // the file is cut to this many lines
        int Pages;  // pages down before the file is left
        void (*Move)(FileRecord&, BlockData&, uint16_t&);
        int Top;     // the line then at the top
        int Bottom;  // and on row 24, 0 for none
    } cases[] = {
        {24, 1, DoBackScreen, 1, 24},
        {48, 2, DoBackScreen, 25, 48},
        {48, 2, DoBackLine, 48, 0},
    };
    for (bool utf8 : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(utf8 ? "UTF-8, " : "bytes, ") + std::to_string(c.Lines) +
                         (c.Move == DoBackLine ? " lines, a line back" : " lines, a page back"));
            TearDown();
            SetUp();
            Utf8Text = utf8;
            MakeFile("a.txt", NumberedLines(100));
            MakeFile("b.txt", "b\n");
            StartOn({"a.txt", "b.txt"});
            for (int page = 0; page < c.Pages; ++page)
                Run(DoNextScreen);
            ASSERT_EQ(ScreenRow(1), "line " + std::to_string(24 * c.Pages + 1));
            TestTerminal::PushKeys("y");
            Run(DoNextFile);
            ASSERT_EQ(truncate("a.txt", off_t(NumberedLines(c.Lines).size())), 0);
            TestTerminal::PushKeys("y");
            Run(DoNextFile);
            EXPECT_TRUE(Page.AtEnd);
            EXPECT_EQ(Page.LinesShown, 0);
            for (int row = 1; row <= 24; ++row)
                EXPECT_EQ(ScreenRow(row), "") << row;
            EXPECT_EQ(ScreenRow(25), StatusFor("a.txt", 100));
            Run(DoNextScreen);
            EXPECT_EQ(ScreenRow(25), "-- Cannot Move Past End of File --");
            Run(c.Move);
            EXPECT_EQ(ScreenRow(1), "line " + std::to_string(c.Top));
            EXPECT_EQ(ScreenRow(24), c.Bottom ? "line " + std::to_string(c.Bottom) : "");
            EXPECT_EQ(ScreenRow(25), StatusFor("a.txt", 100));
        }
    }
}

// A place saved in a file's entry that the file, cut since, no longer holds:
// the file is shown again from its first line.
TEST_F(WindowTest, SavedPlaceThatACutRemovedShowsTheFileFromItsTop) {
    // Block 1 of "h" lines, then "line" lines: the last page's top line is
    // "line 7", at index 49 of block 2.
    std::string head = NumberedLines(1200, "h");
    head = head.substr(0, head.rfind("\r\n", 8190) + 2);
    head += std::string(8190 - head.size(), '-') + "\r\n";
    struct Case {
        const char* Name;
        std::string Bytes;
        void (*Move)(FileRecord&, BlockData&, uint16_t&);
        size_t Cut;
        std::string Top;
    } cases[] = {
        {"its block gone", NumberedLines(3000), DoEndFile, 100, "line 1"},
        {"its block cut short before it", NumberedLines(3000), DoNextScreen, 150, "line 1"},
        {"its block gone, the first one holding its index", head + NumberedLines(30), DoEndFile,
         100, "h 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        MakeFile("a.txt", c.Bytes);
        MakeFile("b.txt", "b\n");
        StartOn({"a.txt", "b.txt"});
        Run(c.Move);
        TestTerminal::PushKeys("y");
        Run(DoNextFile);
        ASSERT_EQ(truncate("a.txt", off_t(c.Cut)), 0);
        TestTerminal::PushKeys("y");
        Run(DoNextFile);
        EXPECT_EQ(Window.BlockNumber, 1u);
        EXPECT_EQ(ScreenRow(1), c.Top);
        EXPECT_EQ(ScreenRow(25), StatusFor("a.txt", 100));
        if (c.Move == DoEndFile) {
            Run(DoBackLine);
            EXPECT_EQ(ScreenRow(25), "-- Cannot Move Past Top of File --");
        }
    }
}

// A file cut while it is entered again, after it was measured and before
// its saved place is read (here at the watch's start): the read of that
// block finds nothing, and the file is shown from its top, at its new
// length, as a file that was cut before it was entered.
TEST_F(WindowTest, FileCutAsItIsEnteredAgainIsShownFromItsTop) {
    MakeFile("a.txt", NumberedLines(3000));
    MakeFile("b.txt", "b\n");
    StartOn({"a.txt", "b.txt"});
    Run(DoEndFile);
    ASSERT_EQ(Window.BlockNumber, 4u);
    TestTerminal::PushKeys("y");
    Run(DoNextFile);
    bool armed = true;
    TestTerminal::OnClockRead([&] {
        if (armed && std::string(Files.CurrentEntry->name) == "a.txt" && Window.LastBlock == 4) {
            armed = false;
            EXPECT_EQ(truncate("a.txt", 8000), 0);
        }
    });
    TestTerminal::PushKeys("y");
    Run(DoNextFile);
    TestTerminal::OnClockRead(nullptr);
    EXPECT_FALSE(armed);
    EXPECT_EQ(Window.FileBytes, 8000u);
    EXPECT_EQ(Window.BlockNumber, 1u);
    EXPECT_TRUE(Page.AtTop);
    for (int row = 1; row <= 24; ++row)
        EXPECT_EQ(ScreenRow(row), "line " + std::to_string(row)) << row;
    EXPECT_EQ(ScreenRow(25), StatusFor("a.txt", 2));
    Run(DoBackLine);
    EXPECT_EQ(ScreenRow(25), "-- Cannot Move Past Top of File --");
    Run(DoEndFile);
    EXPECT_EQ(ScreenRow(25), StatusFor("a.txt", 100));
}

// A file that grows while viewed shows what was measured when it opened:
// the bytes added after its last block's measured end, in that block or in
// new ones, are never shown, whether the last block is part full or full.
TEST_F(WindowTest, FileThatGrewShowsWhatWasMeasured) {
    for (int lines : {60, 3000}) {
        SCOPED_TRACE(lines);
        TearDown();
        SetUp();
        const std::string text = NumberedLines(lines);
        MakeFile("grows.txt", text);
        StartOn({"grows.txt"});
        const BlockIndex last = Window.LastBlock;
        FILE* file = fopen("grows.txt", "ab");
        ASSERT_NE(file, nullptr);
        const std::string more = NumberedLines(9000, "more");
        fwrite(more.data(), 1, more.size(), file);
        fclose(file);
        Run(DoEndFile);
        EXPECT_TRUE(Page.AtEnd);
        EXPECT_EQ(Window.LastBlock, last);
        EXPECT_EQ(ScreenRow(24), "line " + std::to_string(lines));
        EXPECT_EQ(ScreenRow(25), StatusFor("grows.txt", 100));
        Run(DoBackScreen);
        Run(DoEndFile);
        EXPECT_EQ(ScreenRow(24), "line " + std::to_string(lines));
    }
}

// A file of several GiB: the block numbers are wide enough, EndFile and
// BeginFile go straight to their block, and the figures follow the position.
TEST_F(WindowTest, SparseFileOfSeveralGigabytes) {
    const off_t size = off_t(5) << 30;
    std::string head = NumberedLines(30);
    std::string tail = "\n" + NumberedLines(60);
    {
        int fd = open("big", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, size), 0);
        ASSERT_EQ(pwrite(fd, head.data(), head.size(), 0), ssize_t(head.size()));
        ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), size - off_t(tail.size())),
                  ssize_t(tail.size()));
        close(fd);
    }
    StartOn({"big"});
    EXPECT_EQ(Window.LastBlock, BlockIndex(size / 8192));
    EXPECT_EQ(ScreenRow(1), "line 1");
    EXPECT_EQ(ScreenRow(25), StatusFor("big", 1));

    HostFileCounts() = HostFileCounters{};
    Run(DoEndFile);
    EXPECT_EQ(HostFileCounts().Reads, 1u);
    EXPECT_EQ(HostFileCounts().Positions, 1u);
    EXPECT_EQ(ScreenRow(1), "line 37");
    EXPECT_EQ(ScreenRow(24), "line 60");
    EXPECT_EQ(ScreenRow(25), StatusFor("big", 100));

    Run(DoBackScreen);
    EXPECT_EQ(ScreenRow(1), "line 13");
    EXPECT_EQ(ScreenRow(25), StatusFor("big", 99));

    HostFileCounts() = HostFileCounters{};
    Run(DoBeginFile);
    EXPECT_EQ(HostFileCounts().Reads, 1u);
    EXPECT_EQ(ScreenRow(1), "line 1");
    EXPECT_TRUE(Page.AtTop);
}

// The last byte is judged as the renderer reads it, with bit 7 cleared: a
// stored 8Ah, 8Dh or 9Ah is the line end (or mark) it stands for, so it
// becomes the end mark itself and adds no empty last line.
TEST_F(WindowTest, LastByteWithBit7IsJudgedAsTheRendererReadsIt) {
    struct Case {
        uint8_t Last;
        uint16_t Rows;           // LinesShown of the one page
        uint16_t BytesInBuffer;  // with the mark
        std::string SecondRow;
    } cases[] = {
        {0x8A, 2, 9, "def"},                               // LF with bit 7
        {0x8D, 2, 9, "def"},                               // CR with bit 7
        {0x9A, 2, 9, "def"},                               // 1Ah with bit 7
        {0x0A, 2, 9, "def"},       {0xE1, 2, 10, "defa"},  // a letter: kept, the mark after it
        {0x89, 2, 10, "def     "},                         // a tab: kept and shown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Last));
        TearDown();
        SetUp();
        MakeFile("b.txt", std::string("abc\r\ndef") + char(c.Last));
        StartOn({"b.txt"});
        EXPECT_TRUE(Page.AtEnd);
        EXPECT_EQ(Page.LinesShown, c.Rows);
        EXPECT_EQ(Window.BytesInBuffer, c.BytesInBuffer);
        EXPECT_EQ(ScreenRow(1), "abc");
        EXPECT_EQ(TestTerminal::Row(2).substr(0, c.SecondRow.size()), c.SecondRow);
    }

    // 29 lines and a 30th ending in 8Ah: End shows lines 7 to 30 and is then
    // refused.
    TearDown();
    SetUp();
    MakeFile("30.txt", NumberedLines(29) + "line 30\x8a");
    StartOn({"30.txt"});
    Run(DoEndFile);
    EXPECT_EQ(ScreenRow(1), "line 7");
    EXPECT_EQ(ScreenRow(24), "line 30");
    EXPECT_TRUE(Page.AtEnd);
    int bells = TestTerminal::Bells();
    Run(DoEndFile);
    EXPECT_EQ(ScreenRow(25), "-- Cannot Move Past End of File --");
    EXPECT_EQ(TestTerminal::Bells(), bells + 1);
}

// 10,000 lines of 8 bytes cut while the first page is shown, inside a block
// or at a block's edge: the read that finds the file shorter gives the window
// the new length, so that End shows a full last page and the figures are of
// what is left. Whether the cut is met by End (a read past the new end) or by
// paging on (a short read of the new last block, or an empty read of the
// block after it), the result is the same.
TEST_F(WindowTest, FileCutWhileViewedTakesItsNewLength) {
    std::string text;
    for (int i = 1; i <= 10000; ++i) {
        char line[16];
        snprintf(line, sizeof line, "%07d\n", i);
        text += line;
    }
    auto lineText = [](int n) {
        char line[16];
        snprintf(line, sizeof line, "%07d", n);
        return std::string(line);
    };
    struct Move {
        const char* Name;
        void (*Command)(FileRecord&, BlockData&, uint16_t&);
    } moves[] = {{"End", DoEndFile}, {"paging on", DoNextScreen}};
    for (int cut : {20000, 16384}) {
        for (const Move& c : moves) {
            SCOPED_TRACE(std::string(c.Name) + ", cut at " + std::to_string(cut));
            TearDown();
            SetUp();
            MakeFile("cut.txt", text);
            StartOn({"cut.txt"});
            ASSERT_EQ(Window.LastBlock, 10u);
            ASSERT_EQ(truncate("cut.txt", cut), 0);
            for (int i = 0; i < 200 && !Page.AtEnd; ++i)
                Run(c.Command);
            ASSERT_TRUE(Page.AtEnd);
            const int lines = cut / 8;
            EXPECT_EQ(Window.FileBytes, FilePosition(cut));
            EXPECT_EQ(Window.LastBlock, BlockIndex((cut - 1) / 8192 + 1));
            EXPECT_EQ(Window.BytesInLastBlock, (cut - 1) % 8192 + 1);
            EXPECT_EQ(ScreenRow(25), StatusFor("cut.txt", 100));
            if (c.Command == DoEndFile) {
                EXPECT_EQ(Page.LinesShown, 24);
                for (int row = 1; row <= 24; ++row)
                    EXPECT_EQ(ScreenRow(row), lineText(lines - 24 + row)) << row;
            }
            // The end is refused, and a page back ends just above the page
            // that was shown: the bottom line n leaves n * 8 bytes above the
            // next byte read, a figure of the new length.
            const int top = std::stoi(ScreenRow(1));
            Run(DoNextScreen);
            EXPECT_EQ(ScreenRow(25), "-- Cannot Move Past End of File --");
            Run(DoBackScreen);
            int bottom = std::stoi(ScreenRow(24));
            EXPECT_EQ(bottom, top - 1);
            EXPECT_EQ(ScreenRow(25), StatusFor("cut.txt", (bottom * 8 + 1) * 100 / cut));
            EXPECT_GT((bottom * 8 + 1) * 100 / cut, 90);
        }
    }
}

// The last page shown, in the second block, and the file cut at the end of
// the first: a page back reads the first block, whose last line end is the
// one it looks for, then the second, which is gone. The page above the last
// page is then the end of the file, an empty page at 100%, with the first
// block in memory.
TEST_F(WindowTest, PageBackOntoACutAtABlockEnd) {
    std::string text;
    for (int i = 1; i <= 1024 + 48; ++i) {
        char line[16];
        snprintf(line, sizeof line, "%07d\n", i);
        text += line;
    }
    MakeFile("f.txt", text);
    StartOn({"f.txt"});
    Run(DoEndFile);
    ASSERT_EQ(ScreenRow(1), "0001049");
    ASSERT_EQ(truncate("f.txt", 8192), 0);
    Run(DoBackScreen);
    EXPECT_TRUE(Page.AtEnd);
    EXPECT_EQ(Window.LastBlock, 1u);
    for (int row = 1; row <= 24; ++row)
        EXPECT_EQ(ScreenRow(row), "") << row;
    EXPECT_EQ(ScreenRow(25), StatusFor("f.txt", 100));
    // Pages back from there are of the cut file, one above the other.
    Run(DoBackScreen);
    const int top = std::stoi(ScreenRow(1));
    EXPECT_GE(std::stoi(ScreenRow(24)), 1023);
    EXPECT_LE(std::stoi(ScreenRow(24)), 1024);
    Run(DoBackScreen);
    EXPECT_EQ(std::stoi(ScreenRow(24)), top - 1);
}

// A file cut at the end of its first block, whose last byte ends a line,
// while its first page is shown: going on to the end by pages or by lines
// shows what a file of 8192 bytes shows, its last line at the bottom with
// no empty row after it, and the move on is refused. The line that ends the
// block is either short or longer than a row, so that the block ends in the
// part of the line that is skipped.
TEST_F(WindowTest, FileCutAtBlockEndShowsWhatThatLengthShows) {
    const std::string longLine = std::string(199, 'x') + "\n";
    std::string shortLines;
    for (int i = 1; i <= 1024; ++i) {
        char line[16];
        snprintf(line, sizeof line, "%07d\n", i);
        shortLines += line;
    }
    const std::string endsLong = shortLines.substr(0, 8192 - longLine.size()) + longLine;
    // A search for a line of the last page draws that page as well.
    static std::string wanted;
    auto findLastPage = [](FileRecord& f, BlockData& b, uint16_t& p) {
        TestTerminal::PushKeys(wanted);
        TestTerminal::PushKey(13);
        DoSearchForward(f, b, p);
    };
    struct Move {
        const char* Name;
        void (*Command)(FileRecord&, BlockData&, uint16_t&);
    } moves[] = {
        {"paging on", DoNextScreen}, {"line by line", DoNextLine}, {"by a search", findLastPage}};
    struct Text {
        const char* Name;
        std::string Bytes;
        std::string LastLine;  // as its row shows it
        std::string OnLastPage;
    } texts[] = {{"short lines", shortLines, "0001024", "0001010"},
                 {"a long last line", endsLong, std::string(80, 'x'), "0000990"}};
    for (const Text& t : texts) {
        ASSERT_EQ(t.Bytes.size(), 8192u);
        wanted = t.OnLastPage;
        for (const Move& m : moves) {
            SCOPED_TRACE(std::string(t.Name) + ", " + m.Name);
            // The end as a file of 8192 bytes shows it, then as the cut one.
            std::vector<std::string> screens[2];
            uint16_t shown[2] = {};
            for (int cut = 0; cut < 2; ++cut) {
                TearDown();
                SetUp();
                MakeFile("f.txt", cut ? t.Bytes + t.Bytes : t.Bytes);
                StartOn({"f.txt"});
                if (cut) {
                    ASSERT_EQ(truncate("f.txt", 8192), 0);
                }
                for (int i = 0; i < 2000 && !Page.AtEnd; ++i)
                    Run(m.Command);
                ASSERT_TRUE(Page.AtEnd);
                shown[cut] = Page.LinesShown;
                Run(DoNextScreen);
                for (int row = 1; row <= 25; ++row)
                    screens[cut].push_back(ScreenRow(row));
                Run(DoBackScreen);
                for (int row = 1; row <= 25; ++row)
                    screens[cut].push_back(ScreenRow(row));
            }
            EXPECT_EQ(shown[1], shown[0]);
            EXPECT_EQ(screens[1], screens[0]);
            // The refused move leaves the last page with its last line on
            // the bottom row it fills.
            ASSERT_GE(shown[1], 1);
            EXPECT_EQ(screens[1][shown[1] - 1], t.LastLine);
            EXPECT_EQ(screens[1][24], "-- Cannot Move Past End of File --");
        }
    }
}
