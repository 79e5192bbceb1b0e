// The file I/O of the fuzz target and its replays (WatchedFiles.cpp): the
// host's, with each read into the block buffer watched when AddressSanitizer
// is on.
#pragma once

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VUER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VUER_ASAN 1
#endif

#include "core/Window.h"

// The block buffer whose reads are watched: the run's own handler argument
// (the core's block buffer is its caller's, not a global).
void WatchBlockBuffer(BlockData& buffer);

// Makes the whole watched block buffer readable again, as it is between runs.
void UnwatchBlockBuffer();
