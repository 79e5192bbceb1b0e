// The files the benchmarks view, made once in a scratch folder and kept for
// later runs: $VUER_BENCH_DIR, or /tmp, then vuer-bench/. The content is the
// same on every run; a file already there with the right size is reused.
#pragma once

#include <cstdint>

constexpr uint64_t MiB = uint64_t(1) << 20;
constexpr uint64_t GiB = uint64_t(1) << 30;

// Names inside the folder, which PrepareBenchFiles makes the current
// directory (the viewer is given the bare names).
constexpr const char* Text1G = "text-1g.txt";      // 1 GiB of lines, 0 to 200 characters, some tabs
constexpr const char* Text100M = "text-100m.txt";  // 100 MiB of the same kind
constexpr const char* NoEol100M = "noeol-100m.txt";  // 100 MiB without a single line end
constexpr const char* LongTail100M =
    "longtail-100m.txt";  // 30 short lines, then one line of ~100 MiB to the end
constexpr const char* Utf8Text1G =
    "utf8-1g.txt";  // 1 GiB of lines of UTF-8: letters, box drawing, CJK, emoji, tabs
constexpr const char* Sparse64G =
    "sparse-64g.txt";  // 64 GiB, sparse: 40 lines at the start, 40 at the end

// Makes the folder and any file missing from it, then changes to it. False
// (with the reason on stderr) when that fails.
bool PrepareBenchFiles();

// The size of one of the files above, as made.
uint64_t BenchFileSize(const char* name);
