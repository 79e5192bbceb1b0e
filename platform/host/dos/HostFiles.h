// What the host's file I/O has done since it was last zeroed: the figures the
// tests and benchmarks read to see how much of a file a command touched; and
// a fresh start of standard input for the tests.
#pragma once

#include <stdint.h>

struct HostFileCounters {
    uint64_t Reads;      // ReadBlock calls
    uint64_t BytesRead;  // bytes they returned
    uint64_t Positions;  // SetPos and Rewind calls
};

// The counters; a caller may zero them.
HostFileCounters& HostFileCounts();

// Forgets what was read of standard input, as at the start of a run, so that
// a test can read it again; the files open on it must be closed first.
void HostFilesForgetInput();
