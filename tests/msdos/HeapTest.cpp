// The heap of the .COM program, run over an area of the test's own.

#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <set>
#include <vector>

#include "platform/FileIo.h"
#include "platform/msdos/MsDosHeap.h"

namespace {

// The heap's area, with guard bytes on either side that must never change.
constexpr size_t Guard = 64;
constexpr size_t AreaSize = 4096;
// Guard is a multiple of four, so Area shares this alignment and Area + 1 is sure to lie off a
// four-byte boundary.
alignas(4) uint8_t Memory[Guard + AreaSize + Guard];
uint8_t* const Area = Memory + Guard;

void StartHeap(size_t size = AreaSize) {
    memset(Memory, 0xCC, sizeof Memory);
    MsDosHeapStartUp(Area, size);
}

bool InsideArea(const void* block, size_t size) {
    const uint8_t* at = static_cast<const uint8_t*>(block);
    return at >= Area && at + size <= Area + AreaSize;
}

void ExpectGuardsIntact() {
    for (size_t i = 0; i < Guard; ++i) {
        ASSERT_EQ(Memory[i], 0xCC) << "below the heap, byte " << i;
        ASSERT_EQ(Area[AreaSize + i], 0xCC) << "above the heap, byte " << i;
    }
}

// Allocates blocks of size until the heap refuses; each block is filled
// with its own number.
std::vector<uint8_t*> AllocateUntilFull(size_t size) {
    std::vector<uint8_t*> blocks;
    while (void* block = HeapAllocate(size)) {
        EXPECT_TRUE(InsideArea(block, size));
        // Numbers repeat after 128 blocks, so block 130 holds 2. Filling the full size makes an
        // overlap with another block show up later.
        memset(block, static_cast<int>(blocks.size() & 0x7F), size);
        blocks.push_back(static_cast<uint8_t*>(block));
        if (blocks.size() > AreaSize) {
            ADD_FAILURE() << "the heap never runs out";
            break;
        }
    }
    return blocks;
}

TEST(MsDosHeap, BlocksStayApartInsideTheAreaUntilItRunsOut) {
    // Sizes on and off a multiple of four. At 13 a block counts as 16 bytes plus 4 for its header,
    // 20 in all, and the blocks must cover 4096 - 21 = 4075 bytes, so at least 204 are needed.
    const size_t sizes[] = {1, 3, 4, 13, 80, 200, 1000};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        StartHeap();
        std::vector<uint8_t*> blocks = AllocateUntilFull(size);
        ASSERT_FALSE(blocks.empty());
        // Little is lost to headers and rounding.
        EXPECT_GE(blocks.size() * ((size + 3) / 4 * 4 + 4), AreaSize - (size + 8));
        // The contents are checked only once the heap is full, so that damage done by a later
        // allocation or fill is seen too.
        for (size_t n = 0; n < blocks.size(); ++n) {
            for (size_t i = 0; i < size; ++i) {
                ASSERT_EQ(blocks[n][i], static_cast<uint8_t>(n & 0x7F))
                    << "block " << n << " overwritten";
            }
        }
        EXPECT_EQ(HeapAllocate(size), nullptr) << "refused once, refused again";
        ExpectGuardsIntact();
    }
}

TEST(MsDosHeap, FreedNeighboursJoinIntoOneLargeBlock) {
    StartHeap();
    std::vector<uint8_t*> blocks = AllocateUntilFull(60);
    ASSERT_GT(blocks.size(), 10u);
    // While the blocks are in use no run of 2048 bytes is free, so the large block below can only
    // come from the frees.
    EXPECT_EQ(HeapAllocate(AreaSize / 2), nullptr);
    for (uint8_t* block : blocks) {
        HeapFree(block);
    }
    // All but 8 bytes in one piece: free space still split in the middle could not supply it.
    void* whole = HeapAllocate(AreaSize - 8);
    ASSERT_NE(whole, nullptr);
    EXPECT_TRUE(InsideArea(whole, AreaSize - 8));
    ExpectGuardsIntact();
}

TEST(MsDosHeap, AFreedBlockIsUsedAgain) {
    StartHeap();
    std::vector<uint8_t*> blocks = AllocateUntilFull(100);
    ASSERT_GE(blocks.size(), 3u);
    HeapFree(blocks[1]);
    uint8_t* again = static_cast<uint8_t*>(HeapAllocate(90));
    EXPECT_EQ(again, blocks[1]);
    // Its neighbours are untouched.
    EXPECT_EQ(blocks[0][99], 0);
    EXPECT_EQ(blocks[2][0], 2);
}

TEST(MsDosHeap, StrayAndRepeatedFreesChangeNothing) {
    StartHeap();
    uint8_t* a = static_cast<uint8_t*>(HeapAllocate(40));
    uint8_t* b = static_cast<uint8_t*>(HeapAllocate(40));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    HeapFree(nullptr);
    // Four bytes in, the pointer is a multiple of four whenever b is, so alignment alone cannot
    // give it away.
    HeapFree(b + 4);   // inside a block
    HeapFree(Memory);  // outside the heap
    HeapFree(a);
    HeapFree(a);  // twice
    std::set<void*> seen;
    // b is still in use and must not come back. Had the second free listed a twice, both rounds
    // below could return a.
    seen.insert(b);
    for (int i = 0; i < 2; ++i) {
        void* block = HeapAllocate(40);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(seen.insert(block).second) << "a block handed out twice";
    }
    ExpectGuardsIntact();
}

TEST(MsDosHeap, EmptyRequestsGetBlocksOfTheirOwn) {
    StartHeap();
    void* a = HeapAllocate(0);
    void* b = HeapAllocate(0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
}

TEST(MsDosHeap, RequestsBeyondTheAreaAndAreasTooSmallAreRefused) {
    StartHeap();
    EXPECT_EQ(HeapAllocate(AreaSize), nullptr);
    EXPECT_EQ(HeapAllocate(SIZE_MAX), nullptr);
    // Rounding up to a multiple of four by adding 3 would wrap SIZE_MAX - 2 to 0 and make a huge
    // request look tiny.
    EXPECT_EQ(HeapAllocate(SIZE_MAX - 2), nullptr);
    EXPECT_NE(HeapAllocate(16), nullptr) << "a refusal leaves the heap usable";

    StartHeap(6);
    EXPECT_EQ(HeapAllocate(1), nullptr);
    MsDosHeapStartUp(nullptr, AreaSize);
    EXPECT_EQ(HeapAllocate(1), nullptr);
    ExpectGuardsIntact();
}

TEST(MsDosHeap, AnAreaNotOnAFourByteBoundaryIsAlignedInside) {
    memset(Memory, 0xCC, sizeof Memory);
    // One byte less, so that the area still ends where the upper guard begins.
    MsDosHeapStartUp(Area + 1, AreaSize - 1);
    void* block = HeapAllocate(8);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 4, 0u);
    EXPECT_TRUE(InsideArea(block, 8));
    // Filling the heap to its end shows whether aligning the start pushed the last block into the
    // upper guard.
    AllocateUntilFull(8);
    ExpectGuardsIntact();
}

}  // namespace
