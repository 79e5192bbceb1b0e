// CmdEnv over a DOS and a heap of the test's own. The DOS hands over what
// MS-DOS does: no words, only the command tail, and an environment block as
// the test lays it out, even one without its end. The heap can be made to
// run out, and checks that each block is written within the size asked for
// and that every block is given back.
#include "dos/CmdEnv.h"
#include "platform/Dos.h"
#include "platform/FileIo.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

namespace {

// The DOS: the words, when the case gives them as the host does; else the
// command tail and the environment block.
bool GivesWords = false;
std::vector<const char*> Words;
std::vector<uint8_t> CommandTail = {0, 0x0D};
const char* EnvironmentBlock = nullptr;

// Allocations made so far, and which of them fail (counted from 1).
int AllocationCount = 0;
std::vector<int> FailingAllocations;

// Each block handed out has this many guard bytes behind the size asked
// for; the blocks not given back yet, with their sizes.
constexpr size_t GuardSize = 16;
constexpr uint8_t GuardByte = 0xA5;
std::map<void*, size_t> BlocksOut;

std::vector<uint8_t> Tail(const std::string& text) {
    std::vector<uint8_t> tail(1 + text.size() + 1);
    tail[0] = static_cast<uint8_t>(text.size());
    memcpy(tail.data() + 1, text.data(), text.size());
    tail.back() = 0x0D;
    return tail;
}

using Args = std::vector<std::string>;

Args TableContents() {
    EXPECT_EQ(ArgTable[0], nullptr);
    Args args;
    for (uint16_t slot = 1; slot <= ArgCount; ++slot) {
        EXPECT_NE(ArgTable[slot], nullptr) << "slot " << slot;
        if (ArgTable[slot] != nullptr) {
            args.emplace_back(ArgTable[slot]);
        }
    }
    for (uint16_t slot = ArgCount + 1; slot <= MaxArgs; ++slot) {
        EXPECT_EQ(ArgTable[slot], nullptr) << "slot " << slot;
    }
    return args;
}

// Empties the table, and checks that it gave every block back.
void ResetAndCheckTheHeap() {
    CmdEnvReset();
    EXPECT_TRUE(BlocksOut.empty()) << BlocksOut.size() << " blocks not given back";
    BlocksOut.clear();
}

}  // namespace

bool DosCommandWords(uint16_t& count, const char* const*& words) {
    if (!GivesWords) {
        return false;
    }
    count = static_cast<uint16_t>(Words.size());
    words = Words.data();
    return true;
}

const uint8_t* DosCommandTail() {
    return CommandTail.data();
}

const char* DosEnvironment() {
    return EnvironmentBlock;
}

void* HeapAllocate(size_t size) {
    ++AllocationCount;
    for (int failing : FailingAllocations) {
        if (failing == AllocationCount) {
            return nullptr;
        }
    }
    uint8_t* block = static_cast<uint8_t*>(malloc(size + GuardSize));
    if (block != nullptr) {
        memset(block + size, GuardByte, GuardSize);
        BlocksOut[block] = size;
    }
    return block;
}

void HeapFree(void* block) {
    const auto known = BlocksOut.find(block);
    EXPECT_NE(known, BlocksOut.end()) << "a block the heap did not give";
    if (known == BlocksOut.end()) {
        return;
    }
    const uint8_t* guard = static_cast<uint8_t*>(block) + known->second;
    for (size_t i = 0; i < GuardSize; ++i) {
        EXPECT_EQ(guard[i], GuardByte)
            << "written " << i << " bytes past a block of " << known->second;
    }
    BlocksOut.erase(known);
    free(block);
}

namespace {

TEST(CmdEnvOverDos, DropsTheWordsThatGetNoBlock) {
    struct Case {
        std::vector<int> failing;
        Args expected;
    };
    const Case cases[] = {
        {{2}, {"ONE", "THREE"}},
        {{1, 2, 3}, {}},
        {{3}, {"ONE", "TWO"}},
    };
    for (const Case& c : cases) {
        AllocationCount = 0;
        FailingAllocations = c.failing;
        SplitCommandTail(Tail(" ONE TWO THREE").data());
        EXPECT_EQ(TableContents(), c.expected);
        ResetAndCheckTheHeap();
    }
    FailingAllocations.clear();
}

// Where DOS gives only the command tail, start-up splits it; each argument
// is a block of its own holding the word and its NUL, and nothing past them.
TEST(CmdEnvOverDos, StartUpSplitsTheTailWhereDosGivesNoWords) {
    struct Case {
        std::string tail;
        Args expected;
    };
    const Case cases[] = {
        {" ONE.TXT two", {"ONE.TXT", "two"}},
        {" a b c", {"a", "b", "c"}},
        {" " + std::string(126 - 1, 'L'), {std::string(126 - 1, 'L')}},
        {"VUER", {}},
        {"", {}},
    };
    GivesWords = false;
    for (const Case& c : cases) {
        CommandTail = Tail(c.tail);
        CmdEnvStartUp();
        EXPECT_EQ(TableContents(), c.expected) << '"' << c.tail << '"';
        ResetAndCheckTheHeap();
    }
    // No tail at all gives no arguments, and clears what was there.
    SplitCommandTail(Tail(" LEFT OVER").data());
    SplitCommandTail(nullptr);
    EXPECT_EQ(TableContents(), Args());
    ResetAndCheckTheHeap();
}

// A platform's list of words may hold a null among them: it is no argument.
TEST(CmdEnvOverDos, PassesOverANullWord) {
    GivesWords = true;
    Words = {"A.TXT", nullptr, " B.TXT "};
    CmdEnvStartUp();
    EXPECT_EQ(TableContents(), Args({"A.TXT", "B.TXT"}));
    ResetAndCheckTheHeap();
    GivesWords = false;
    Words.clear();
}

std::string Lookup(const char* name) {
    std::vector<char> value(40000, '#');
    GetEnvVar(name, value.data(), value.size());
    return std::string(value.data(), strnlen(value.data(), value.size()));
}

// The search of the environment reads no further than the 32,768 characters
// a DOS environment holds, even in a block that lacks its end there.
TEST(CmdEnvOverDos, SearchesNoFurtherThanTheLargestEnvironment) {
    constexpr size_t Largest = 32768;
    std::string block("A=1", 4);
    const std::string head = "LONG=";
    const size_t valueLength = Largest - block.size() - head.size();
    block += head + std::string(valueLength, 'v');
    // Past the bound: more of the value, then an entry that lies beyond it.
    block += std::string("vvvv\0B=2\0\0", 10);
    ASSERT_GT(block.size(), Largest);
    EnvironmentBlock = block.data();
    GivesWords = false;
    CommandTail = Tail("");
    CmdEnvStartUp();
    EXPECT_EQ(Lookup("A"), "1");
    EXPECT_EQ(Lookup("LONG"), std::string(valueLength, 'v'));
    EXPECT_EQ(Lookup("B"), "");

    // Without an environment, or without a name, nothing is found.
    EXPECT_EQ(Lookup(nullptr), "");
    EnvironmentBlock = nullptr;
    CmdEnvStartUp();
    EXPECT_EQ(Lookup("A"), "");
    ResetAndCheckTheHeap();
}

}  // namespace
