// CmdEnv when the heap runs out: the word that gets no block is dropped and
// the table stays whole. This program provides the heap itself.
#include "dos/CmdEnv.h"
#include "platform/FileIo.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

namespace {

// Allocations made so far, and which of them fail (counted from 1).
int AllocationCount = 0;
std::vector<int> FailingAllocations;

std::vector<uint8_t> Tail(const std::string& text) {
    std::vector<uint8_t> tail{static_cast<uint8_t>(text.size())};
    tail.insert(tail.end(), text.begin(), text.end());
    return tail;
}

}  // namespace

void* HeapAllocate(size_t size) {
    ++AllocationCount;
    for (int failing : FailingAllocations) {
        if (failing == AllocationCount) {
            return nullptr;
        }
    }
    return malloc(size);
}

void HeapFree(void* block) {
    free(block);
}

namespace {

TEST(CmdEnvNoMemory, DropsTheWordsThatGetNoBlock) {
    struct Case {
        std::vector<int> failing;
        std::vector<std::string> expected;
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
        std::vector<std::string> args;
        for (uint16_t slot = 1; slot <= ArgCount; ++slot) {
            ASSERT_NE(ArgTable[slot], nullptr);
            args.emplace_back(ArgTable[slot]);
        }
        EXPECT_EQ(args, c.expected);
        for (uint16_t slot = ArgCount + 1; slot <= MaxArgs; ++slot) {
            EXPECT_EQ(ArgTable[slot], nullptr);
        }
    }
    FailingAllocations.clear();
    CmdEnvReset();
}

}  // namespace
