// The platform's file I/O: the six operations through which the viewer reads
// the viewed file, the one that reads on in a file whose length is known
// only at its end, and heap allocation.
#pragma once

#include <stddef.h>
#include <stdint.h>

// The longest name OpenFile takes, its NUL not counted: on MS-DOS 80
// characters, on the host the system's path length. Names are held in
// arrays of this many characters and one more, so that a longer name can be
// told from one that fits and is never opened as its first characters.
#ifdef VUER_MSDOS
constexpr size_t LongestFileName = 80;
#else
constexpr size_t LongestFileName = 4095;  // PATH_MAX less its NUL
#endif

// A position in, or the length of, a file in bytes.
typedef uint64_t FilePosition;

// An open (or failed) file: the platform's handle and whether it opened.
struct FileRecord {
    int32_t Handle;
    bool IsOpen;
};

// INT 21h, AH = 3Dh (open for reading): opens an existing file by its
// NUL-terminated name, read-only; sets file.IsOpen. Never creates a file.
void OpenFile(FileRecord& file, const char* name);

// No DOS service: the name under which a name that OpenFile opened is
// listed (the status row, Next File). On the host "-" opens standard input,
// which is listed as "(stdin)", as on the command line; every other name,
// and every name on MS-DOS, is listed as it is.
const char* ListedName(const char* name);

// INT 21h, AH = 3Eh: closes the file.
void CloseFile(FileRecord& file);

// INT 21h, AH = 3Fh: reads up to wanted bytes from the read position into
// buffer[0 ..]; count is how many were read (0 at or past the end).
void ReadBlock(FileRecord& file, char* buffer, uint16_t wanted, uint16_t& count);

// INT 21h, AH = 42h, AL = 0: sets the read position.
void SetPos(FileRecord& file, FilePosition position);

// INT 21h, AH = 42h, AL = 0 with position 0: back to the start of the file.
void Rewind(FileRecord& file);

// INT 21h, AH = 42h, AL = 2: the file's length in bytes.
void FileLength(FileRecord& file, FilePosition& length);

// No DOS service: reads on in a file whose length is known only once it has
// been read through (on the host, standard input), one step that comes back
// within a few milliseconds whether or not anything came; FileLength tells
// how much has come so far. True while more may come; false once the whole
// file has been read, and at once for a file whose length is known, as every
// file on MS-DOS is.
bool ReadOn(FileRecord& file);

// A block of size bytes from the program's heap, or nullptr when no memory
// is left. On MS-DOS the heap is the program's own, the free memory between
// its data and its stack in its one segment (platform/msdos/MsDosHeap.h),
// not DOS's memory allocation; on the host it is the C library's.
void* HeapAllocate(size_t size);

// Gives a block from HeapAllocate back.
void HeapFree(void* block);
