// One run of the viewer core over an input of bytes, for the fuzzer and for
// the tests that replay the inputs it has found.
//
// The input is taken apart into two files and a key script:
//
//   bytes 0 to 5    the shape of file "a": chunk length (2 bytes, low first),
//                   repeat count, padding length (2 bytes, low first), the
//                   padding byte. The file is the padding byte that many
//                   times, then the chunk repeated (at least once).
//   bytes 6 to 11   the same for file "b".
//   byte 12         the command line: which names are given, in which order
//                   (bits 0 to 3), and whether the files are read as UTF-8
//                   (bit 4, the host's -u).
//   byte 13         the display shift to start from, in steps of 256 columns.
//   then            the chunk of "a", the chunk of "b", and the keys.
//
// In the keys, FEh n gives the key after it n "no key" answers of the input
// status check first, so that a continuous scroll runs for n lines before it
// sees that key. FDh n changes a file's length just before the key after it
// is taken: file "b" when bit 0 of n is set, else "a", is cut (or extended
// with NULs) to (n div 2) x 256 bytes, as if another program changed it
// while it is viewed. When the keys run out, every key is a carriage return and
// the next command is Quit, so every run ends.
//
// The files are written into a scratch folder that also holds a few fixed
// names for the directory listing. The core is started on them with the test
// terminal and runs every command the keys give; after the start-up and
// after every command the window's invariants are checked.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Makes the scratch folder (once per process) and makes it the current
// directory; it is removed when the process ends.
void CoreRunSetUp();

// Runs the core over the input. Returns null when every check held, or the
// first one that failed. A run that keeps asking for keys it does not have
// (a loop that never ends) is stopped at once with a trap.
const char* CoreRun(const uint8_t* data, size_t size);
