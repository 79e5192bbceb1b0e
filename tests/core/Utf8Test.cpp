// The UTF-8 reading: the decoding of one character, the characters of no
// width, and what the renderer makes of UTF-8 text (and of bytes that are no
// UTF-8) against the test terminal, also where a character crosses the edge
// of a block.

#include <cstdio>
#include <string>
#include <vector>

#include "CoreTest.h"
#include "core/Render.h"
#include "core/Utf8.h"
#include "platform/Program.h"
#include "tests/support/GoldenText.h"

namespace {

// Feeds the bytes through one decoder and tells what came of them: U+XXXX
// for a character, "lone XX" for a byte of no sequence, "broken N" when N
// bytes held turned out to be none (the byte that broke them is given
// again).
std::string Decoded(const std::string& bytes) {
    std::string trace;
    Utf8Decoder decoder = {};
    char piece[24];
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t byte = uint8_t(bytes[i]);
        switch (DecodeUtf8(decoder, byte)) {
        case Utf8Step::Character: snprintf(piece, sizeof piece, "U+%04X ", decoder.Code); break;
        case Utf8Step::Partial: piece[0] = '\0'; break;
        case Utf8Step::Lone: snprintf(piece, sizeof piece, "lone %02X ", byte); break;
        case Utf8Step::Broken:
            snprintf(piece, sizeof piece, "broken %d ", decoder.Held);
            --i;
            break;
        }
        trace += piece;
    }
    if (decoder.Held != 0 && decoder.Length != 0)
        trace += "held " + std::to_string(decoder.Held) + " ";
    if (!trace.empty())
        trace.pop_back();
    return trace;
}

}  // namespace

TEST(DecodeUtf8, SequencesAndWhatIsNoSequence) {
    struct Case {
        const char* Name;
        std::string Bytes;
        std::string Trace;
    } cases[] = {
        {"ASCII, control codes included", "a\t\x1A", "U+0061 U+0009 U+001A"},
        {"two bytes", "\xC3\xA9", "U+00E9"},
        {"three bytes", "\xE2\x82\xAC", "U+20AC"},
        {"four bytes, 9Ah inside", "\xF0\x9F\x9A\x80", "U+1F680"},
        {"the first and last of each length", "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF",
         "U+0080 U+07FF U+0800 U+FFFF"},
        {"the last character", "\xF4\x8F\xBF\xBF", "U+10FFFF"},
        {"overlong two bytes", "\xC0\x80", "lone C0 lone 80"},
        {"overlong three bytes", "\xE0\x9F\xBF", "broken 1 lone 9F lone BF"},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", "broken 1 lone 8F lone BF lone BF"},
        {"a surrogate", "\xED\xA0\x80", "broken 1 lone A0 lone 80"},
        {"the last before the surrogates", "\xED\x9F\xBF", "U+D7FF"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "broken 1 lone 90 lone 80 lone 80"},
        {"F5h and up begin nothing", "\xF5\xFF", "lone F5 lone FF"},
        {"a continuation byte alone", "\x80z", "lone 80 U+007A"},
        {"cut short by ASCII", "\xE2\x82z", "broken 2 U+007A"},
        {"cut short by another lead", "\xE2\xC3\xA9", "broken 1 U+00E9"},
        {"four bytes cut after three", "\xF0\x9F\x9A\n", "broken 3 U+000A"},
        {"not complete yet", "\xF0\x9F", "held 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Decoded(c.Bytes), c.Trace);
    }
}

TEST(ZeroWidth, MarksAndFormatCharactersTakeNoColumn) {
    struct Case {
        uint32_t Code;
        bool Zero;
    } cases[] = {
        {0x00A0, false}, {0x00AD, false},                    // no-break space, soft hyphen: seen
        {0x0300, true},  {0x036F, true},   {0x0370, false},  // combining accents
        {0x0600, false}, {0x0610, true},                     // a number sign; an Arabic mark
        {0x1160, true},  {0x11FF, true},   {0x1100, false},  // Hangul vowel, final; leading
        {0x200B, true},  {0x200D, true},   {0x2010, false},  // zero-width space, joiner; hyphen
        {0x20DD, true},                                      // an enclosing circle
        {0xFE0F, true},  {0xFEFF, true},                     // variation selector, byte-order mark
        {0x4E00, false}, {0x1F680, false},                   // wide characters take one column
        {0xE0001, true}, {0xE01EF, true},  {0xE01F0, false}, {0x10FFFF, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZeroWidth(c.Code), c.Zero) << std::hex << c.Code;
}

// Every code point against the list of the characters of no width made from
// the Unicode database (tests/support/ZeroWidthUnicode14.txt).
TEST(ZeroWidth, AgreesWithTheUnicodeDatabaseEverywhere) {
    std::vector<bool> zero(0x110000, false);
    size_t ranges = 0;
    for (const std::string& row : GoldenRows("ZeroWidthUnicode14.txt")) {
        if (row.empty() || row[0] == '#')
            continue;
        unsigned first = 0, last = 0;
        ASSERT_EQ(sscanf(row.c_str(), "%x %x", &first, &last), 2) << row;
        for (unsigned c = first; c <= last; ++c)
            zero[c] = true;
        ++ranges;
    }
    ASSERT_GT(ranges, 0u) << "the list is missing";
    std::vector<uint32_t> wrong;
    for (uint32_t c = 0; c < 0x110000; ++c) {
        if (ZeroWidth(c) != zero[c])
            wrong.push_back(c);
    }
    std::string first;
    for (size_t i = 0; i < wrong.size() && i < 8; ++i) {
        char piece[16];
        snprintf(piece, sizeof piece, " U+%04X", wrong[i]);
        first += piece;
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " code points disagree:" << first;
}

using Utf8RenderTest = CoreTest;

// One line, as row 1 shows it at a shift, read as UTF-8; the test terminal
// shows each glyph as the character it was asked for.
TEST_F(Utf8RenderTest, RowShowsCharactersOneColumnEach) {
    std::string e100;
    for (int i = 0; i < 100; ++i)
        e100 += "é";
    std::string e80;
    for (int i = 0; i < 80; ++i)
        e80 += "é";
    struct Case {
        const char* Name;
        std::string Line;
        uint16_t Shift;
        std::string Row;
        uint16_t Lines = 2;  // the line, then "next": no end mark met before it
    } cases[] = {
        {"letters beyond ASCII", "naïve café", 0, "naïve café"},
        {"box drawing", "╔═╗ box", 0, "╔═╗ box"},
        {"a tab after a character of two bytes", "café\tX", 0, "café    X"},
        {"9Ah inside a character is no end mark", "Launch 🚀 today", 0, "Launch 🚀 today"},
        {"9Ah inside Ú", "Última línea", 0, "Última línea"},
        {"wide characters take one column", "日本 two", 0, "日本 two"},
        {"a combining mark takes none", "cafe\xCC\x81!", 0, "cafe!"},
        {"a byte-order mark is not shown", "\xEF\xBB\xBFtext", 0, "text"},
        {"bytes of no sequence as the system shows them",
         "wor\xE4 \xE1"
         "bc",
         0, "word abc"},
        {"a lone 89h is a tab, 8Dh ignored", "a\x89z\x8Dy", 0, "a       zy"},
        {"a lone 8Ah ends the line",
         "ab\x8A"
         "cd",
         0, "ab", 3},
        {"U+0080, the first character beyond ASCII, is a glyph",
         "a\xC2\x80"
         "b",
         0,
         "a\xC2\x80"
         "b"},
        {"81 characters, the terminal keeps 80", e100, 0, e80},
        {"past the cut a lone 8Ah ends nothing", std::string(81, 'a') + "\x8A" + "tail", 0,
         std::string(80, 'a')},
        {"a sequence broken off at the cut by 8Ah", std::string(80, 'a') + "\xE0\x8A" + "tail", 0,
         std::string(80, 'a')},
        {"the shift counts characters", e100 + "END", 96, "ééééEND"},
        {"shift 8 over wide characters", "日本語のテキストです", 8, "です"},
        {"shift 8: a tab in the hidden part", "éé\tX", 8, "X"},
        {"shift 8: marks in the hidden part take no column",
         "e\xCC\x81"
         "bcdefgh"
         "X",
         8, "X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        Utf8Text = true;
        MakeFile("r.txt", c.Line + "\r\nnext\r\n");
        StartOn({"r.txt"});
        while (Page.ShiftColumns < c.Shift)
            Run(DoMoveRight);
        EXPECT_EQ(TestTerminal::Shown(1), c.Row);
        EXPECT_EQ(Page.LinesShown, c.Lines);
    }
}

// The reading the program starts with, taken before any test sets one
// (Utf8Text is set at compile time, so it is set before this is read).
const bool ReadingAtProgramStart = Utf8Text;

// The same bytes without the UTF-8 reading, the program's own until its
// option asks for that reading, are read as the system reads them, as
// before: bit 7 cleared, and a 9Ah inside a character ends the text.
TEST_F(Utf8RenderTest, TheDefaultReadingIsUnchanged) {
    Utf8Text = ReadingAtProgramStart;
    MakeFile("d.txt", "naïve café\r\nLaunch 🚀 today\r\nlast\r\n");
    StartOn({"d.txt"});
    EXPECT_EQ(TestTerminal::Shown(1), "naC/ve cafC)");
    EXPECT_EQ(TestTerminal::Shown(2), "Launch p\x1F");
    EXPECT_TRUE(Page.AtEnd);
    EXPECT_EQ(Page.LinesShown, 2);

    TearDown();
    SetUp();
    ReadTextAsUtf8();  // what the option does
    MakeFile("d.txt", "naïve café\r\nLaunch 🚀 today\r\nlast\r\n");
    StartOn({"d.txt"});
    EXPECT_EQ(TestTerminal::Shown(3), "last");
    EXPECT_TRUE(Page.AtEnd);
    EXPECT_EQ(Page.LinesShown, 3);
    EXPECT_EQ(TestTerminal::StatusRowWritten(), StatusFor("d.txt", 100));
}

// A sequence that breaks off is shown a byte at a time as the system shows
// bytes; when one of them ends the line, the next line starts right after
// it, not after the byte that broke the sequence.
TEST_F(Utf8RenderTest, BytesOfABrokenSequenceEndLinesWhereTheyStand) {
    Utf8Text = true;
    MakeFile("b.txt",
             "ab\xF1\x8A\x80"
             "cd\r\n"
             "x\xF0\x9F\x9A"
             "gone\r\n");
    StartOn({"b.txt"});
    // F1h shows as q; 8Ah ends the line; 80h alone is a NUL of one column.
    EXPECT_EQ(TestTerminal::Shown(1), "abq");
    EXPECT_EQ(TestTerminal::Row(2).substr(0, 3), std::string("\0cd", 3));
    // F0h 9Fh 9Ah broken off: p, 1Fh, and 9Ah, the end mark.
    EXPECT_EQ(TestTerminal::Shown(3), "xp\x1F");
    EXPECT_TRUE(Page.AtEnd);
    EXPECT_EQ(Page.LinesShown, 3);
}

namespace {

// A file whose second line puts the byte at index at of seq on the last
// byte of the first block: pad letters, seq, then the rest of the line; a
// last line follows.
std::string Straddling(const std::string& seq, size_t at, const std::string& rest) {
    const std::string first = std::string(8180, 'x') + "\n";
    const size_t pad = BlockSize - 1 - first.size() - at;
    return first + std::string(pad, 'p') + seq + rest + "\nlast line\n";
}

}  // namespace

// A character that starts in one block and ends in the next is read whole;
// one that breaks off there is read byte by byte, and where one of its bytes
// ends the line the next line starts after it, back in the first block.
TEST_F(Utf8RenderTest, CharactersAcrossTheBlockEdge) {
    struct Case {
        const char* Name;
        std::string Seq;
        size_t At;  // the byte of Seq that is the first block's last
        std::string Row2;
        std::string Row3;
    } cases[] = {
        {"two bytes, split 1 + 1", "é", 0, "é!", "last line"},
        {"three bytes, split 1 + 2", "€", 0, "€!", "last line"},
        {"three bytes, split 2 + 1", "€", 1, "€!", "last line"},
        {"four bytes with 9Ah, split 1 + 3", "🚀", 0, "🚀!", "last line"},
        {"four bytes with 9Ah, split 2 + 2", "🚀", 1, "🚀!", "last line"},
        {"four bytes with 9Ah, split 3 + 1", "🚀", 2, "🚀!", "last line"},
        {"broken at the edge, its 8Ah ends the line", "\xF0\x90\x8A", 2, "p\x10", "!"},
        {"broken at the edge, its 8Ah inside", "\xF1\x8A\x80", 2, "q", std::string("\0!", 2)},
        {"broken after the edge, its 8Ah the first block's last", "\xF1\x8A\x80", 1, "q",
         std::string("\0!", 2)},
        {"broken after the edge, its 8Ah the second block's first", "\xF1\x8A\x80", 0, "q",
         std::string("\0!", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        Utf8Text = true;
        const std::string bytes = Straddling(c.Seq, c.At, "!");
        MakeFile("e.txt", bytes);
        StartOn({"e.txt"});
        // The page shows the second line shifted so that its end shows.
        const size_t padding = BlockSize - 1 - 8181 - c.At;
        while (size_t(Page.ShiftColumns) + 8 <= padding)
            Run(DoMoveRight);
        const size_t hiddenPad = padding - Page.ShiftColumns;
        EXPECT_EQ(TestTerminal::Row(2).substr(0, hiddenPad), std::string(hiddenPad, 'p'));
        std::string row2 = TestTerminal::Shown(2).substr(hiddenPad);
        EXPECT_EQ(row2, c.Row2);
        // Moving on and back reads the same lines again.
        Run(DoNextLine);
        Run(DoBackLine);
        EXPECT_EQ(TestTerminal::Shown(2).substr(hiddenPad), c.Row2);
        // The line after, unshifted.
        while (Page.ShiftColumns > 0)
            Run(DoMoveLeft);
        std::string row3 = TestTerminal::Row(3);
        row3.erase(row3.find_last_not_of(' ') + 1);
        EXPECT_EQ(row3, c.Row3);
    }
}

// The end mark: a file's last byte that ends a character (8Ah of U+270A) is
// kept, and the mark goes after it; a character whose last byte is alone in
// the last block is kept too.
TEST_F(Utf8RenderTest, TheLastCharacterOfAFileIsShownWhole) {
    struct Case {
        const char* Name;
        std::string Bytes;
        int Row;
        std::string Shown;
    } cases[] = {
        {"no line end after ✊", "raise ✊", 1, "raise ✊"},
        {"✊ ending a block of its own", std::string(8190, 'y') + "\n✊", 2, "✊"},
        {"its last byte alone in the last block", std::string(8189, 'y') + "\n✊", 2, "✊"},
        {"a lone 8Ah at the end is the end mark", "end\x8A", 1, "end"},
        // Three bytes before it in the block could end a character begun in
        // the block before; four cannot.
        {"8Ah after three continuation bytes that start the last block",
         std::string(8191, 'y') + "\n\x80\x80\x80\x8A", 2, std::string(3, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        Utf8Text = true;
        MakeFile("l.txt", c.Bytes);
        StartOn({"l.txt"});
        EXPECT_EQ(TestTerminal::Shown(c.Row), c.Shown);
        EXPECT_TRUE(Page.AtEnd);
        EXPECT_EQ(Page.LinesShown, c.Row);
    }
}

// The moves go by bytes in both readings: the same keys reach the same
// lines and the same figures.
TEST_F(Utf8RenderTest, MovesAndFiguresAreTheSameInBothReadings) {
    std::string text;
    for (int i = 1; i <= 200; ++i)
        text += "line " + std::to_string(i) + " — ✓ 日本 café\n";
    std::vector<std::string> seen[2];
    for (int utf8 = 0; utf8 < 2; ++utf8) {
        TearDown();
        SetUp();
        Utf8Text = utf8 != 0;
        MakeFile("m.txt", text);
        StartOn({"m.txt"});
        for (auto handler : {DoNextScreen, DoNextLine, DoEndFile, DoBackLine, DoBackScreen,
                             DoBeginFile, DoNextScreen}) {
            Run(handler);
            const std::string top = TestTerminal::Shown(1);
            seen[utf8].push_back(top.substr(0, top.find(' ', 5)) + " | " +
                                 TestTerminal::StatusRowWritten());
        }
    }
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[1][2], "line 177 | " + StatusFor("m.txt", 100));
}
