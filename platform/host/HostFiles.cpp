// The platform's file I/O and heap on Linux. Files are opened read-only and
// only when they are regular files; nothing here ever writes to a file, no
// read ever waits, and nothing lets an exception out.
#include "platform/host/HostFiles.h"
#include "platform/FileIo.h"
#include "platform/host/HostNames.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <string>

namespace {

constexpr int32_t NoHandle = -1;

static_assert(sizeof(off_t) >= 8, "file positions must reach beyond 4 GiB");

// A regular file that reports a size of 0 (most of /proc and /sys) is read
// through once when it opens, up to this many bytes, and then viewed from
// the bytes kept: they are its length, and every later read comes from them,
// so the view is of one consistent reading.
constexpr size_t LargestKeptFile = size_t{4} << 20;
constexpr size_t KeptChunk = size_t{64} << 10;

// The bytes kept of such a file, by its handle. At most two files are open
// at a time (the viewed one and the one being tried).
struct KeptFile {
    int32_t Handle;
    char* Bytes;
    size_t Length;
    size_t Position;
};
KeptFile Kept[4] = {{NoHandle, nullptr, 0, 0},
                    {NoHandle, nullptr, 0, 0},
                    {NoHandle, nullptr, 0, 0},
                    {NoHandle, nullptr, 0, 0}};

HostFileCounters Counters;

void MarkClosed(FileRecord& file) {
    file.Handle = NoHandle;
    file.IsOpen = false;
}

KeptFile* KeptFor(const FileRecord& file) {
    if (!file.IsOpen) {
        return nullptr;
    }
    for (KeptFile& kept : Kept) {
        if (kept.Handle == file.Handle && kept.Bytes != nullptr) {
            return &kept;
        }
    }
    return nullptr;
}

// One read that never waits: the count read, 0 at the end of the file, and
// also 0 when the file has nothing to give now (EAGAIN) or the read fails.
size_t ReadNow(int handle, char* into, size_t wanted) {
    for (;;) {
        const ssize_t got = read(handle, into, wanted);
        if (got >= 0) {
            return static_cast<size_t>(got);
        }
        if (errno != EINTR) {
            return 0;
        }
    }
}

// Reads a file that reports no size through, from its start, into memory;
// the bytes are kept for the handle when there are any. A file that cannot
// give more now ends there; when memory runs out, what was read stands.
void KeepBytesOf(int handle) {
    char* bytes = nullptr;
    size_t length = 0;
    size_t room = 0;
    while (length < LargestKeptFile) {
        if (length == room) {
            const size_t larger = room + KeptChunk;
            char* grown = static_cast<char*>(realloc(bytes, larger));
            if (grown == nullptr) {
                break;
            }
            bytes = grown;
            room = larger;
        }
        const size_t got = ReadNow(handle, bytes + length, room - length);
        if (got == 0) {
            break;
        }
        length += got;
    }
    for (KeptFile& kept : Kept) {
        if (length > 0 && kept.Bytes == nullptr) {
            kept = KeptFile{handle, bytes, length, 0};
            return;
        }
    }
    free(bytes);
}

// The place a name leads to, opened as a place only (O_PATH: no device's or
// FIFO's open runs and nothing can be read through it): the name itself when
// it names something, else the host path of it read as a DOS path (drive C:,
// backslashes, any letter case, DOS names). -1 when it names nothing.
int PlaceOf(const char* name) {
    const int place = open(name, O_PATH | O_CLOEXEC);
    if (place >= 0 || (errno != ENOENT && errno != ENOTDIR)) {
        return place;
    }
    // A name that ends in a separator names a folder, never a file.
    const size_t length = strlen(name);
    if (length > 0 && (name[length - 1] == '\\' || name[length - 1] == '/')) {
        return -1;
    }
    std::string path;
    try {
        if (!ResolveDosPath(name, path)) {
            return -1;
        }
    } catch (...) {
        return -1;  // no memory left to look through the folders
    }
    return open(path.c_str(), O_PATH | O_CLOEXEC);
}

// Opens the regular file a name leads to for reading, and nothing else. The
// type is checked on the place the name leads to, and the file opened is
// that same node, reached through /proc/self/fd, whatever the name leads to
// by then: a link swapped between the check and the open cannot make it
// open a device or a FIFO, not even for a moment. Without /proc nothing
// opens, rather than open by the name again and risk that. The open does not
// wait and takes no controlling terminal. -1 when nothing opened.
int OpenRegularFile(const char* name, struct stat& info) {
    const int place = PlaceOf(name);
    if (place < 0) {
        return -1;
    }
    int handle = -1;
    if (fstat(place, &info) == 0 && S_ISREG(info.st_mode)) {
        char reached[sizeof "/proc/self/fd/" + 12];
        snprintf(reached, sizeof reached, "/proc/self/fd/%d", place);
        handle = open(reached, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    }
    close(place);
    struct stat opened;
    if (handle >= 0 && (fstat(handle, &opened) != 0 || opened.st_dev != info.st_dev ||
                        opened.st_ino != info.st_ino)) {
        close(handle);  // not the node checked: /proc is not what it should be
        handle = -1;
    }
    return handle;
}

}  // namespace

HostFileCounters& HostFileCounts() {
    return Counters;
}

void OpenFile(FileRecord& file, const char* name) {
    MarkClosed(file);
    if (name == nullptr || name[0] == '\0') {
        return;
    }
    struct stat info;
    const int handle = OpenRegularFile(name, info);
    if (handle < 0) {
        return;
    }
    // The handle stays non-blocking: a read that would wait ends the file.
    if (info.st_size == 0) {
        KeepBytesOf(handle);
    }
    file.Handle = handle;
    file.IsOpen = true;
}

void CloseFile(FileRecord& file) {
    if (KeptFile* kept = KeptFor(file)) {
        free(kept->Bytes);
        *kept = KeptFile{NoHandle, nullptr, 0, 0};
    }
    if (file.IsOpen) {
        close(file.Handle);
    }
    MarkClosed(file);
}

void ReadBlock(FileRecord& file, char* buffer, uint16_t wanted, uint16_t& count) {
    count = 0;
    ++Counters.Reads;
    if (!file.IsOpen || buffer == nullptr) {
        return;
    }
    if (KeptFile* kept = KeptFor(file)) {
        const size_t left = kept->Position < kept->Length ? kept->Length - kept->Position : 0;
        const size_t take = left < wanted ? left : wanted;
        memcpy(buffer, kept->Bytes + kept->Position, take);
        kept->Position += take;
        count = static_cast<uint16_t>(take);
        Counters.BytesRead += take;
        return;
    }
    // A read may return fewer bytes than asked; go on until the block is
    // full, the file ends, it has nothing more to give now, or the read
    // fails (what was read then stands).
    while (count < wanted) {
        const size_t got = ReadNow(file.Handle, buffer + count, wanted - count);
        if (got == 0) {
            return;
        }
        count = static_cast<uint16_t>(count + got);
        Counters.BytesRead += got;
    }
}

void SetPos(FileRecord& file, FilePosition position) {
    ++Counters.Positions;
    if (!file.IsOpen) {
        return;
    }
    if (KeptFile* kept = KeptFor(file)) {
        kept->Position = position < kept->Length ? static_cast<size_t>(position) : kept->Length;
        return;
    }
    constexpr FilePosition Largest = static_cast<FilePosition>(std::numeric_limits<off_t>::max());
    const off_t offset = static_cast<off_t>(position > Largest ? Largest : position);
    lseek(file.Handle, offset, SEEK_SET);
}

void Rewind(FileRecord& file) {
    SetPos(file, 0);
}

void FileLength(FileRecord& file, FilePosition& length) {
    length = 0;
    if (const KeptFile* kept = KeptFor(file)) {
        length = kept->Length;
        return;
    }
    struct stat info;
    if (file.IsOpen && fstat(file.Handle, &info) == 0 && info.st_size > 0) {
        length = static_cast<FilePosition>(info.st_size);
    }
}

void* HeapAllocate(size_t size) {
    // A block of no bytes is still a block of its own, never a failure.
    return malloc(size == 0 ? 1 : size);
}

void HeapFree(void* block) {
    free(block);
}
