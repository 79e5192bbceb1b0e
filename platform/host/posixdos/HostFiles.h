// What the host's file I/O has done since it was last zeroed: the figures the
// tests and benchmarks read to see how much of a file a command touched; how
// it tells the user why no file opens; where it finds /proc and /sys, and
// how much of standard input it holds; and a fresh start of standard input
// for the tests.
#pragma once

#include <stdint.h>

struct HostFileCounters {
    uint64_t Reads;      // ReadBlock calls
    uint64_t BytesRead;  // bytes they returned
    uint64_t Positions;  // SetPos and Rewind calls
};

// The counters; a caller may zero them.
HostFileCounters& HostFileCounts();

// Sets how the file I/O tells the user something once, such as why no file
// opens where /proc is missing: the programs pass the host terminal's
// HostTerminalTell; by default (nullptr) the line goes to standard error.
void HostFilesSetTell(void (*tell)(const char* line));

// The folder under which /proc and /sys are looked for (a file is opened
// through /proc/self/fd; the memory cgroups' limits are read through
// /proc/self/cgroup, /proc/self/mountinfo and the cgroup files): the
// system's own when root is nullptr or empty, else a tree a test made. It
// is also a fresh start of what has been told.
void HostFilesUseSystemRoot(const char* root);

// How many bytes of standard input are held at most: half of the memory the
// process may still take (the machine's, less what its memory cgroups leave
// it), at most 4 GiB, in whole MiB.
uint64_t HostFilesInputLimit();

// Forgets what was read of standard input, as at the start of a run, so that
// a test can read it again; the files open on it must be closed first.
void HostFilesForgetInput();
