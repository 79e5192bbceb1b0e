// The platform's file I/O and heap on Linux. Files are opened read-only and
// only when they are regular files; nothing here ever writes to a file.
#include "platform/FileIo.h"
#include "platform/host/HostFiles.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>

namespace {

constexpr int32_t NoHandle = -1;

static_assert(sizeof(off_t) >= 8, "file positions must reach beyond 4 GiB");

HostFileCounters Counters;

void MarkClosed(FileRecord& file) {
    file.Handle = NoHandle;
    file.IsOpen = false;
}

}  // namespace

HostFileCounters& HostFileCounts() {
    return Counters;
}

void OpenFile(FileRecord& file, const char* name) {
    MarkClosed(file);
    if (name == nullptr) {
        return;
    }
    // Non-blocking, so that opening a FIFO returns at once instead of waiting
    // for a writer; anything but a regular file is then refused.
    const int handle = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (handle < 0) {
        return;
    }
    struct stat info;
    if (fstat(handle, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(handle);
        return;
    }
    const int flags = fcntl(handle, F_GETFL);
    if (flags < 0 || fcntl(handle, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        close(handle);
        return;
    }
    file.Handle = handle;
    file.IsOpen = true;
}

void CloseFile(FileRecord& file) {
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
    // A read may return fewer bytes than asked; go on until the block is
    // full, the file ends or the read fails (what was read then stands).
    while (count < wanted) {
        const ssize_t got = read(file.Handle, buffer + count, wanted - count);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return;
        }
        count = static_cast<uint16_t>(count + got);
        Counters.BytesRead += static_cast<uint64_t>(got);
    }
}

void SetPos(FileRecord& file, FilePosition position) {
    ++Counters.Positions;
    if (!file.IsOpen) {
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
