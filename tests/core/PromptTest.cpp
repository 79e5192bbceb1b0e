// The line input prompt on the status row.

#include "CoreTest.h"
#include "core/Prompt.h"
#include "core/Utf8.h"

using PromptTest = CoreTest;

namespace {

// The keys are all queued before the prompt runs, so the list has to hold the 13 that ends the
// answer.
std::string Answer(const std::vector<uint16_t>& keys) {
    for (uint16_t key : keys)
        TestTerminal::PushKey(key);
    char answer[TextSize];
    // Filled with a visible character so that the end of the answer must be set by ReadAnswer: a
    // place left unwritten would come back as # and fail the comparison.
    for (char& c : answer)
        c = '#';
    ReadAnswer("New File: ", answer);
    return std::string(answer, TextLength(answer, TextSize));
}

}  // namespace

TEST_F(PromptTest, TypingAndCorrection) {
    struct Case {
        const char* Name;
        std::vector<uint16_t> Keys;
        std::string Answer;
    } cases[] = {
        {"carriage return at once", {13}, ""},
        {"backspace corrects", {'a', 'b', 'c', 8, 'd', 13}, "abd"},
        {"delete erases like backspace", {'a', 'b', 127, 13}, "a"},
        {"backspace with nothing typed", {8, 127, 'x', 13}, "x"},
        {"blank, tab, escape and special keys ignored", {' ', 9, 27, 200, 7, 'k', 13}, "k"},
        {"case kept", {'R', 'e', 'A', 'd', 13}, "ReAd"},
    };
    for (const Case& c : cases) {
        TestTerminal::Reset();
        // Column 5 of row 7, away from the status row: the checks below expect the cursor back
        // here once the prompt is done.
        GotoXY(5, 7);
        EXPECT_EQ(Answer(c.Keys), c.Answer) << c.Name;
        // The row is compared with its blanks, so an erased character must be gone from the screen
        // too: a, b, 127 leaves "New File: a" and 69 blanks.
        EXPECT_EQ(TestTerminal::Row(25),
                  ("New File: " + c.Answer + std::string(80, ' ')).substr(0, 80))
            << c.Name;
        EXPECT_EQ(TestTerminal::CursorColumn(), 5);
        EXPECT_EQ(TestTerminal::CursorRow(), 7);
        EXPECT_EQ(TestTerminal::Bells(), 0);
    }
}

TEST_F(PromptTest, HoldsAt79Characters) {
    // Six keys more than the answer holds; they are dropped and the 13 still ends it. The limit
    // counts the answer alone, for the prompt's 10 columns leave only 70 on the row.
    std::vector<uint16_t> keys(85, 'z');
    keys.push_back(13);
    EXPECT_EQ(Answer(keys), std::string(79, 'z'));

    // A backspace at the limit makes room for one more.
    keys.assign(79, 'y');
    keys.push_back(8);
    keys.push_back('!');
    keys.push_back('?');
    keys.push_back(13);
    EXPECT_EQ(Answer(keys), std::string(78, 'y') + "!");
}

// The search's prompt is the same loop with the blank taken too, anywhere in
// the answer; Tab and the other keys are still ignored.
TEST_F(PromptTest, PhraseTakesTheBlank) {
    struct Case {
        std::vector<uint16_t> Keys;
        std::string Answer;
    } cases[] = {
        {{' ', 'a', 9, ' ', 'b', ' ', 13}, " a b "},
        {{'a', ' ', 8, 'b', 13}, "ab"},
        {{200, 27, 13}, ""},
    };
    for (const Case& c : cases) {
        TestTerminal::Reset();
        for (uint16_t key : c.Keys)
            TestTerminal::PushKey(key);
        char answer[TextSize];
        ReadPhrase("Search for: ", answer);
        EXPECT_EQ(std::string(answer), c.Answer);
        EXPECT_EQ(TestTerminal::Row(25),
                  ("Search for: " + c.Answer + std::string(80, ' ')).substr(0, 80));
    }
    // Blanks count towards the limit like other characters: 79 of the 85 are kept.
    std::vector<uint16_t> keys(85, ' ');
    keys.push_back(13);
    for (uint16_t key : keys)
        TestTerminal::PushKey(key);
    char answer[TextSize];
    ReadPhrase("Search for: ", answer);
    EXPECT_EQ(std::string(answer), std::string(79, ' '));
}

// The UTF-8 reading's prompt takes the characters the keyboard types beyond
// ASCII, the last byte of the code page too, and holds at 79 of them as it
// does for ASCII.
TEST_F(PromptTest, CharactersBeyondAsciiAreTakenUpTo79) {
    Utf8Text = true;
    // Each é is two bytes of UTF-8, so e79 is 158 bytes long; a limit counted in those bytes would
    // cut it short.
    std::string e85, e79;
    for (int i = 0; i < 85; ++i)
        e85 += "é";
    for (int i = 0; i < 79; ++i)
        e79 += "é";
    struct Case {
        const char* Name;
        std::string Typed;
        std::string Answer;  // the characters taken, as UTF-8
    } cases[] = {
        {"é and the no-break space", "é\u00A0x", "é\u00A0x"},
        {"85 of them", e85, e79},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TestTerminal::PushTyped(c.Typed);
        TestTerminal::PushKey(13);
        char answer[TextSize];
        uint32_t characters[TextSize];
        ReadCharacters(MakeText("Search for: "), answer, characters);
        std::string taken;
        for (size_t i = 0; i < TextLength(answer, TextSize); ++i) {
            // Written out as UTF-8 for the comparison: é, E9h, takes the two-byte branch and gives
            // C3h A9h.
            const uint32_t c32 = characters[i];
            if (c32 < 0x80) {
                taken += char(c32);
            } else if (c32 < 0x800) {
                taken += char(0xC0 | c32 >> 6);
                taken += char(0x80 | (c32 & 0x3F));
            } else {
                taken += char(0xE0 | c32 >> 12);
                taken += char(0x80 | (c32 >> 6 & 0x3F));
                taken += char(0x80 | (c32 & 0x3F));
            }
        }
        EXPECT_EQ(taken, c.Answer);
        // The six é past the limit are taken from the queue as well; left there, they would be
        // keys for whatever reads next.
        EXPECT_EQ(TestTerminal::KeysLeft(), 0u);
    }
}
