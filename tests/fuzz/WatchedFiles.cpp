// The platform's file I/O for the fuzz target and its replays: the host's,
// except that each read into the block buffer is watched. After the read,
// the cells beyond the bytes read are made unreadable, so that
// AddressSanitizer reports the line engine reading left-over bytes of an
// earlier block. The one cell after them stays open where an end mark may go
// there: after the last block of the file, or after a short read. Without
// AddressSanitizer a read is the host's and nothing more.
//
// The host's file I/O is compiled into this file with its ReadBlock named
// HostReadBlock, and this file's ReadBlock calls it; everything else is the
// host's as it stands. A binary links this library in place of
// vuer_host_files, as it would pick any other implementation of a header of
// platform/.

// The seam's own declarations first, so that ReadBlock keeps its name there
// and the compiler holds the ReadBlock below to it.
#include "platform/FileIo.h"

#define ReadBlock HostReadBlock
#include "platform/host/posixdos/HostFiles.cpp"
#undef ReadBlock

#include "WatchedFiles.h"
#include "core/Window.h"

#if defined(VUER_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace {
BlockData* Watched = nullptr;
}  // namespace

void WatchBlockBuffer(BlockData& buffer) {
    Watched = &buffer;
}

void ReadBlock(FileRecord& file, char* buffer, uint16_t wanted, uint16_t& count) {
#if defined(VUER_ASAN)
    const bool ours = Watched != nullptr && buffer == &(*Watched)[1];
    if (ours)
        UnwatchBlockBuffer();
#endif
    HostReadBlock(file, buffer, wanted, count);
#if defined(VUER_ASAN)
    if (!ours)
        return;
    off_t at = file.IsOpen ? lseek(file.Handle, 0, SEEK_CUR) : -1;
    bool moreFollows = count == wanted && at >= 0 && FilePosition(at) < Window.FileBytes;
    size_t firstStale = size_t(count) + (moreFollows ? 1 : 2);
    if (firstStale < sizeof *Watched)
        ASAN_POISON_MEMORY_REGION(&(*Watched)[firstStale], sizeof *Watched - firstStale);
#endif
}

void UnwatchBlockBuffer() {
#if defined(VUER_ASAN)
    if (Watched != nullptr)
        ASAN_UNPOISON_MEMORY_REGION(&(*Watched)[0], sizeof *Watched);
#endif
}
