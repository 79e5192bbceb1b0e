// The heap of the .COM program: the free memory between the end of its data
// and its stack, all within the program's one segment so that every block is
// reached by a near pointer. HeapAllocate and HeapFree (platform/FileIo.h)
// work on it.
#pragma once

#include <stddef.h>

// Makes the size bytes at start the heap, one free block; what was allocated
// before is forgotten. At most 65532 bytes are used.
void MsDosHeapStartUp(void* start, size_t size);
