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
#include <sys/mman.h>
#include <unistd.h>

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

// An environment block of the largest size a DOS environment has, laid out
// to end where readable memory ends: a page the process cannot read lies
// right behind it, so a search that reads one character too far stops the
// test.
class EdgeOfMemory {
public:
    static constexpr size_t Largest = 32768;
    EdgeOfMemory() {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        size_ = Largest + page;
        void* map =
            mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map != MAP_FAILED) {
            map_ = static_cast<char*>(map);
            mprotect(map_ + Largest, page, PROT_NONE);
        }
    }
    ~EdgeOfMemory() {
        if (map_ != nullptr) {
            munmap(map_, size_);
        }
    }
    // Lays the text out as the whole block and starts CmdEnv on it.
    bool Hold(const std::string& text) {
        if (map_ == nullptr || text.size() != Largest) {
            return false;
        }
        memcpy(map_, text.data(), Largest);
        EnvironmentBlock = map_;
        GivesWords = false;
        CommandTail = Tail("");
        CmdEnvStartUp();
        return true;
    }

private:
    char* map_ = nullptr;
    size_t size_ = 0;
};

// The search of the environment reads no further than the 32,768 characters
// a DOS environment holds, in a block that lacks its end there, wherever in
// an entry the end of those characters falls.
TEST(CmdEnvOverDos, SearchesNoFurtherThanTheLargestEnvironment) {
    constexpr size_t Largest = EdgeOfMemory::Largest;
    EdgeOfMemory memory;
    const std::string first("A=1", 4);
    // In a value: the value is cut there.
    const std::string head = first + "LONG=";
    ASSERT_TRUE(memory.Hold(head + std::string(Largest - head.size(), 'v')));
    EXPECT_EQ(Lookup("A"), "1");
    EXPECT_EQ(Lookup("LONG"), std::string(Largest - head.size(), 'v'));
    EXPECT_EQ(Lookup("B"), "");
    // Just after an entry's NUL, where the empty entry would be.
    const std::string pad = first + "PAD=";
    ASSERT_TRUE(memory.Hold(pad + std::string(Largest - pad.size() - 1, 'p') + '\0'));
    EXPECT_EQ(Lookup("B"), "");
    EXPECT_EQ(Lookup("PAD"), std::string(Largest - pad.size() - 1, 'p'));
    // In a name, before its equals sign.
    const std::string name = "XYZ";
    const std::string filler =
        "F=" + std::string(Largest - first.size() - 2 - 1 - name.size(), 'f');
    ASSERT_TRUE(memory.Hold(first + filler + '\0' + name));
    EXPECT_EQ(Lookup("XYZ"), "");
    EXPECT_EQ(Lookup("A"), "1");

    // Without an environment, or without a name, nothing is found.
    EXPECT_EQ(Lookup(nullptr), "");
    EnvironmentBlock = nullptr;
    CmdEnvStartUp();
    EXPECT_EQ(Lookup("A"), "");
    ResetAndCheckTheHeap();
}

}  // namespace
