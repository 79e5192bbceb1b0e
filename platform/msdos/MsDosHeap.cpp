// The heap: first fit over a chain of blocks laid end to end. Each block
// starts with a header giving its whole size and whether it is in use; free
// neighbours are joined when an allocation walks past them.

#include "platform/msdos/MsDosHeap.h"

#include <stdint.h>

#include "platform/FileIo.h"

namespace {

struct BlockHeader {
    uint16_t Size;   // the whole block, header included, a multiple of 4
    uint16_t State;  // InUse or Free
};

constexpr uint16_t InUse = 0xA110;
constexpr uint16_t Free = 0xF4EE;
constexpr size_t Granule = 4;
constexpr size_t HeaderSize = sizeof(BlockHeader);
constexpr size_t LargestHeap = 0x10000 - Granule;

static_assert(HeaderSize == Granule, "a header is one granule");

uint8_t* HeapStart = nullptr;
uint8_t* HeapEnd = nullptr;

BlockHeader* HeaderAt(uint8_t* at) {
    return reinterpret_cast<BlockHeader*>(at);
}

// Joins the free blocks that follow a free block to it.
void JoinFollowing(uint8_t* at) {
    BlockHeader* block = HeaderAt(at);
    for (;;) {
        uint8_t* next = at + block->Size;
        if (next >= HeapEnd || HeaderAt(next)->State != Free) {
            return;
        }
        block->Size = static_cast<uint16_t>(block->Size + HeaderAt(next)->Size);
    }
}

}  // namespace

void MsDosHeapStartUp(void* start, size_t size) {
    HeapStart = nullptr;
    HeapEnd = nullptr;
    if (start == nullptr) {
        return;
    }
    // The first block starts on a granule and the heap ends on one.
    uintptr_t first = (reinterpret_cast<uintptr_t>(start) + Granule - 1) & ~uintptr_t(Granule - 1);
    size_t skipped = first - reinterpret_cast<uintptr_t>(start);
    if (size < skipped + 2 * Granule) {
        return;
    }
    size -= skipped;
    if (size > LargestHeap) {
        size = LargestHeap;
    }
    size &= ~(Granule - 1);
    HeapStart = reinterpret_cast<uint8_t*>(first);
    HeapEnd = HeapStart + size;
    // Blocks are at most 65532 bytes; a heap that large is one free block.
    HeaderAt(HeapStart)->Size = static_cast<uint16_t>(size);
    HeaderAt(HeapStart)->State = Free;
}

void* HeapAllocate(size_t size) {
    // A block of no bytes is still a block of its own, never a failure.
    if (size == 0) {
        size = 1;
    }
    if (HeapStart == nullptr || size > LargestHeap - HeaderSize) {
        return nullptr;
    }
    const size_t needed = (size + HeaderSize + Granule - 1) & ~(Granule - 1);
    for (uint8_t* at = HeapStart; at < HeapEnd; at += HeaderAt(at)->Size) {
        BlockHeader* block = HeaderAt(at);
        if (block->State != Free) {
            continue;
        }
        JoinFollowing(at);
        if (block->Size < needed) {
            continue;
        }
        // What is left over becomes a free block of its own when it can hold
        // a header and a granule.
        if (block->Size - needed >= HeaderSize + Granule) {
            BlockHeader* rest = HeaderAt(at + needed);
            rest->Size = static_cast<uint16_t>(block->Size - needed);
            rest->State = Free;
            block->Size = static_cast<uint16_t>(needed);
        }
        block->State = InUse;
        return at + HeaderSize;
    }
    return nullptr;
}

// A pointer that is not a block in use of this heap is left alone: freeing
// it twice, or freeing a stray pointer, cannot damage the chain.
void HeapFree(void* pointer) {
    uint8_t* wanted = static_cast<uint8_t*>(pointer);
    if (wanted == nullptr || HeapStart == nullptr) {
        return;
    }
    for (uint8_t* at = HeapStart; at < HeapEnd && at < wanted; at += HeaderAt(at)->Size) {
        BlockHeader* block = HeaderAt(at);
        if (at + HeaderSize == wanted) {
            if (block->State == InUse) {
                block->State = Free;
            }
            return;
        }
    }
}
