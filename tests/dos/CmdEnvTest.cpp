// CmdEnv: the argument table from a command tail and from the host's words,
// and GetEnvVar over an environment block built from a chosen environment.
#include "dos/CmdEnv.h"
#include "platform/Dos.h"
#include "platform/host/posixdos/HostDos.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

using Args = std::vector<std::string>;

// The arguments in the table; checks that slot 0 and every slot after
// ArgCount are null.
Args TableContents() {
    EXPECT_EQ(ArgTable[0], nullptr);
    Args args;
    for (uint16_t slot = 1; slot <= MaxArgs; ++slot) {
        if (slot <= ArgCount) {
            EXPECT_NE(ArgTable[slot], nullptr) << "slot " << slot;
            if (ArgTable[slot] != nullptr) {
                args.emplace_back(ArgTable[slot]);
            }
        } else {
            EXPECT_EQ(ArgTable[slot], nullptr) << "slot " << slot;
        }
    }
    return args;
}

// Hands the words to the host as main does and fills the table from them.
void StartUpOn(std::vector<std::string> text) {
    std::vector<char*> words;
    for (std::string& word : text) {
        words.push_back(word.data());
    }
    HostDosSetArguments(static_cast<int>(words.size()), words.data());
    CmdEnvStartUp();
}

// A command tail as DOS leaves it: length byte, text, carriage return.
std::vector<uint8_t> Tail(const std::string& text) {
    std::vector<uint8_t> tail;
    tail.push_back(static_cast<uint8_t>(text.size()));
    tail.insert(tail.end(), text.begin(), text.end());
    tail.push_back(0x0D);
    return tail;
}

TEST(CmdEnv, SplitsTheCommandTail) {
    struct Case {
        const char* tail;
        Args expected;
    };
    // clang-format off
    const Case cases[] = {
        {"", {}},
        {"    ", {}},
        {"  ONE.TXT  TWO.TXT ", {"ONE.TXT", "TWO.TXT"}},
        {" NAME.TXT X", {"NAME.TXT", "X"}},
        {"FIRST.TXT SECOND.TXT", {"SECOND.TXT"}},
        {"GLUED", {}},
        {" MixedCase.Txt readme", {"MixedCase.Txt", "readme"}},
        {" A\tB C", {"A\tB", "C"}},
        {" 1 2 3 4 5 6 7 8 9 10", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
        {" one two three", {"one", "two", "three"}},
        {" 1 2 3 4 5 6 7 8 9 10 11 12", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    };
    // clang-format on
    // In sequence: each split must also clear what the one before left.
    for (const Case& c : cases) {
        SplitCommandTail(Tail(c.tail).data());
        EXPECT_EQ(ArgCount, c.expected.size()) << '"' << c.tail << '"';
        EXPECT_EQ(TableContents(), c.expected) << '"' << c.tail << '"';
    }
    CmdEnvReset();
}

TEST(CmdEnv, ReadsNoFurtherThanTheLengthByte) {
    std::vector<uint8_t> tail = Tail(" ABC DEF");
    tail[0] = 4;
    SplitCommandTail(tail.data());
    EXPECT_EQ(TableContents(), Args({"ABC"}));
    CmdEnvReset();
}

// Each word the shell passed is one argument without the blanks around it;
// blanks inside it stay, and a word that is empty or only blanks is none.
TEST(CmdEnv, TakesTheHostWordsOneArgumentEach) {
    struct Case {
        std::vector<std::string> words;
        Args expected;
    };
    // clang-format off
    const Case cases[] = {
        {{"my file.txt", "b", " lead"}, {"my file.txt", "b", "lead"}},
        {{""}, {}},
        {{"  ", ""}, {}},
        {{"", "a.txt", "   ", "  two  words  "}, {"a.txt", "two  words"}},
        {{"tab\t", " x "}, {"tab\t", "x"}},
        {{}, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        StartUpOn(c.words);
        EXPECT_EQ(ArgCount, c.expected.size());
        EXPECT_EQ(TableContents(), c.expected);
    }
    HostDosSetArguments(0, nullptr);
    CmdEnvReset();
}

// Standard input that is not a terminal is a file to view: it is the one
// name where the words give none, and "-" names it anywhere; it is shown as
// "(stdin)". Where standard input is the terminal the words stay as given.
TEST(CmdEnv, StandardInputIsANameWhereItIsNoTerminal) {
    struct Case {
        bool terminal;
        std::vector<std::string> words;
        Args expected;
    };
    // clang-format off
    const Case cases[] = {
        {false, {}, {"(stdin)"}},
        {false, {"", "  "}, {"(stdin)"}},
        {false, {"a.txt", "-", " - ", "./-", "--", "-x"}, {"a.txt", "(stdin)", "(stdin)", "./-", "--", "-x"}},
        {true, {}, {}},
        {true, {"-", "a.txt"}, {"-", "a.txt"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        ReplacedInput input(c.terminal ? ReplacedInput::Kind::Terminal : ReplacedInput::Kind::Pipe);
        ASSERT_TRUE(input.Replaced());
        HostDosAllowStandardInput();
        StartUpOn(c.words);
        EXPECT_EQ(TableContents(), c.expected) << (c.terminal ? "terminal" : "pipe");
    }
    // The other tests get the words as given.
    ReplacedInput terminal(ReplacedInput::Kind::Terminal);
    HostDosAllowStandardInput();
    HostDosSetArguments(0, nullptr);
    CmdEnvReset();
}

// Words that give no argument do not take a place among the ten.
TEST(CmdEnv, EmptyWordsTakeNoPlaceAmongTheTen) {
    std::vector<std::string> text = {"", " "};
    for (int i = 1; i <= 10; ++i) {
        text.push_back("w" + std::to_string(i));
        text.push_back("  ");
    }
    StartUpOn(text);
    ASSERT_EQ(ArgCount, 10);
    EXPECT_STREQ(ArgTable[10], "w10");
    HostDosSetArguments(0, nullptr);
    CmdEnvReset();
}

TEST(CmdEnv, KeepsTheFirstTenHostWords) {
    std::vector<std::string> text;
    for (int i = 1; i <= 12; ++i) {
        text.push_back("w" + std::to_string(i));
    }
    StartUpOn(text);
    EXPECT_EQ(TableContents(), Args(text.begin(), text.begin() + 10));
    HostDosSetArguments(0, nullptr);
    CmdEnvReset();
}

// Puts a chosen environment in place of the process's for one test, and the
// host's environment block and CmdEnv's view of it with it.
class ChosenEnvironment {
public:
    explicit ChosenEnvironment(const std::vector<std::string>& entries) : text_(entries) {
        for (std::string& entry : text_) {
            pointers_.push_back(entry.data());
        }
        pointers_.push_back(nullptr);
        saved_ = environ;
        environ = pointers_.data();
        HostDosSetArguments(0, nullptr);
        CmdEnvStartUp();
    }
    ~ChosenEnvironment() {
        environ = saved_;
        HostDosSetArguments(0, nullptr);
        CmdEnvStartUp();
    }

private:
    std::vector<std::string> text_;
    std::vector<char*> pointers_;
    char** saved_;
};

std::string Lookup(const std::string& name, size_t valueSize = 80) {
    // The array as the caller left it (stale text, no NUL), with one guard
    // character behind it.
    std::vector<char> value(valueSize + 1, '#');
    GetEnvVar(name.c_str(), value.data(), valueSize);
    EXPECT_EQ(value[valueSize], '#') << "wrote past the array for " << name;
    const size_t length = strnlen(value.data(), valueSize);
    EXPECT_LT(length, valueSize) << "no NUL for " << name;
    return std::string(value.data(), length);
}

TEST(CmdEnv, FindsEnvironmentVariables) {
    const std::string name40(40, 'N');
    const ChosenEnvironment environment({
        "COMSPEC=C:\\COMMAND.COM", "PATH=C:\\BIN;C:\\DOS", "lower=small", "EMPTY=", "NOEQUALS",
        name40 + "=forty", "PADDING=" + std::string(300, 'p'), "AFTER=far along",
        "PATH=C:\\SECOND",  // the first of two entries alike is the one found
        "=C:=C:\\DOS",      // an entry with no name, which no name finds
    });
    struct Case {
        std::string name;
        const char* expected;
    };
    const Case cases[] = {
        {"PATH", "C:\\BIN;C:\\DOS"},
        {"path", "C:\\BIN;C:\\DOS"},
        {"ComSpec", "C:\\COMMAND.COM"},
        {"lower", ""},  // stored with lower-case letters: never found
        {"LOWER", ""},
        {"MISSING", ""},
        {"PAT", ""},
        {"PATHS", ""},
        {"EMPTY", ""},
        {"NOEQUALS", ""},
        {"", ""},
        {name40, ""},            // longer than 39 characters: no variable
        {"after", "far along"},  // beyond the first 201 characters
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Lookup(c.name), c.expected) << c.name;
    }
}

// The host's environment block: the process's NAME=VALUE entries in order,
// each with its NUL, then the empty entry that ends the block. Entries that
// are empty or have no equals sign are left out; the block takes whole
// entries only, and ends at the first that would take it past 32,768
// characters with its end.
TEST(CmdEnv, HostBuildsTheEnvironmentBlockOfWholeEntries) {
    // One entry and the ending NUL that fill the block exactly, or one more.
    const std::string filling = "F=" + std::string(32768 - 2 - 2, 'f');
    const std::string over = filling + "f";
    struct Case {
        std::vector<std::string> entries;
        std::string block;
    };
    const Case cases[] = {
        {{"A=1", "", "NOEQUALS", "B="}, std::string("A=1\0B=\0\0", 8)},
        {{filling}, filling + std::string("\0\0", 2)},
        {{over, "C=3"}, std::string("\0", 1)},
        {{"A=1", over, "C=3"}, std::string("A=1\0\0", 5)},
        {{}, std::string("\0", 1)},
    };
    for (const Case& c : cases) {
        const ChosenEnvironment environment(c.entries);
        const char* block = DosEnvironment();
        ASSERT_NE(block, nullptr);
        // The block up to its empty entry.
        size_t length = 0;
        while (block[length] != '\0' || (length > 0 && block[length - 1] != '\0')) {
            ++length;
        }
        EXPECT_EQ(std::string(block, length + 1), c.block)
            << c.entries.size() << " entries, the first "
            << (c.entries.empty() ? "" : c.entries[0].substr(0, 8));
    }
}

TEST(CmdEnv, CutsAValueToTheCallersArray) {
    const ChosenEnvironment environment({"PATH=C:\\BIN;C:\\DOS"});
    EXPECT_EQ(Lookup("PATH", 4), "C:\\");
    EXPECT_EQ(Lookup("PATH", 1), "");
    char untouched = 'x';
    GetEnvVar("PATH", &untouched, 0);
    EXPECT_EQ(untouched, 'x');
}

}  // namespace
