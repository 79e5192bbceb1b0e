// The platform's file I/O and heap on Linux. Files are opened read-only and
// only when they are regular files, or standard input that is not a
// terminal, which is read into memory once; nothing here ever writes to a
// file, no read ever waits, and nothing lets an exception out.
#include "platform/host/posixdos/HostFiles.h"
#include "platform/FileIo.h"
#include "platform/host/posixdos/HostDos.h"
#include "platform/host/posixdos/HostNames.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int32_t NoHandle = -1;

// Says a line to the user: the programs pass the host terminal's way of
// saying it; by default it goes to standard error.
void TellOnStandardError(const char* line) {
    fprintf(stderr, "%s\n", line);
}

// The system the files come from, and the user's ear.
struct System {
    // The folder under which /proc and /sys are looked for: the system's
    // root, or a tree a test made.
    std::string SystemRoot;
    void (*Tell)(const char* line) = TellOnStandardError;
    // Without /proc (a bare chroot) no file opens; the user is told why once.
    bool ToldNoProc = false;
};

System Host;

// Reads a small file of /proc or /sys whole into text; false when it cannot
// be read.
bool ReadSystemFile(const std::string& path, std::string& text) {
    text.clear();
    const int handle = open((Host.SystemRoot + path).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (handle < 0) {
        return false;
    }
    char part[4096];
    for (;;) {
        const ssize_t got = read(handle, part, sizeof part);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0 || text.size() > (size_t{1} << 20)) {
            close(handle);
            return got == 0;
        }
        text.append(part, static_cast<size_t>(got));
    }
}

// The words of a line, split at blanks.
std::vector<std::string> WordsOf(const std::string& line, char blank = ' ') {
    std::vector<std::string> words;
    size_t at = 0;
    while (at <= line.size()) {
        const size_t end = std::min(line.find(blank, at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// A path of /proc/self/mountinfo, whose blanks, tabs, newlines and
// backslashes are written as octal escapes (\040).
std::string Unescaped(const std::string& path) {
    std::string plain;
    for (size_t i = 0; i < path.size(); ++i) {
        const bool octal = path[i] == '\\' && i + 3 < path.size() && path[i + 1] >= '0' &&
                           path[i + 1] <= '3' && path[i + 2] >= '0' && path[i + 2] <= '7' &&
                           path[i + 3] >= '0' && path[i + 3] <= '7';
        if (octal) {
            plain += static_cast<char>((path[i + 1] - '0') * 64 + (path[i + 2] - '0') * 8 +
                                       (path[i + 3] - '0'));
            i += 3;
        } else {
            plain += path[i];
        }
    }
    return plain;
}

// A number of bytes in a cgroup file; false for "max" (no limit) and for a
// file that holds no number.
bool CgroupBytes(const std::string& path, FilePosition& bytes) {
    std::string text;
    if (!ReadSystemFile(path, text) || text.empty() || text[0] < '0' || text[0] > '9') {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = strtoull(text.c_str(), &end, 10);
    if (errno == ERANGE || (*end != '\0' && *end != '\n')) {
        return false;
    }
    bytes = value;
    return true;
}

// A memory cgroup of the process, as its hierarchy is mounted: the folder of
// its own cgroup, the folder of the mount's top, and the names of its
// files.
struct CgroupFolders {
    std::string Own, Top;
    const char* const* Limits;  // each a limit that may hold
    const char* Usage;          // what is charged to it now
};

constexpr const char* V1Limits[] = {"memory.limit_in_bytes", nullptr};
constexpr const char* V2Limits[] = {"memory.max", "memory.high", nullptr};

// Where the process's memory cgroups are: a hierarchy of the first kind
// that holds the memory controller, the unified one, or both; each found
// in /proc/self/cgroup and /proc/self/mountinfo.
std::vector<CgroupFolders> MemoryCgroups() {
    std::vector<CgroupFolders> found;
    std::string cgroups, mounts;
    if (!ReadSystemFile("/proc/self/cgroup", cgroups) ||
        !ReadSystemFile("/proc/self/mountinfo", mounts)) {
        return found;
    }
    // The process's cgroup in each kind of hierarchy ("4:memory:/a/b",
    // "0::/a/b").
    std::string v1Path, v2Path;
    bool haveV1 = false, haveV2 = false;
    for (const std::string& line : WordsOf(cgroups, '\n')) {
        const size_t first = line.find(':');
        const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) {
            continue;
        }
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string path = line.substr(second + 1);
        if (line.compare(0, first, "0") == 0 && controllers.empty()) {
            v2Path = path;
            haveV2 = true;
        }
        for (const std::string& controller : WordsOf(controllers, ',')) {
            if (controller == "memory") {
                v1Path = path;
                haveV1 = true;
            }
        }
    }
    // The mounts of those hierarchies: "id parent dev root mountpoint
    // options ... - type source super-options".
    for (const std::string& line : WordsOf(mounts, '\n')) {
        const std::vector<std::string> words = WordsOf(line);
        const auto dash = std::find(words.begin(), words.end(), "-");
        if (words.size() < 5 || words.end() - dash < 4) {
            continue;
        }
        const std::string& type = dash[1];
        const std::vector<std::string> options = WordsOf(dash[3], ',');
        const bool v1 = haveV1 && type == "cgroup" &&
                        std::find(options.begin(), options.end(), "memory") != options.end();
        const bool v2 = haveV2 && type == "cgroup2";
        if (!v1 && !v2) {
            continue;
        }
        const std::string root = Unescaped(words[3]);
        const std::string top = Unescaped(words[4]);
        const std::string& path = v1 ? v1Path : v2Path;
        // The process's cgroup lies under the mount's root, or the mount
        // does not reach it.
        std::string below;
        if (root == "/") {
            below = path;
        } else if (path.compare(0, root.size(), root) == 0 &&
                   (path.size() == root.size() || path[root.size()] == '/')) {
            below = path.substr(root.size());
        } else {
            continue;
        }
        while (!below.empty() && below.back() == '/') {
            below.pop_back();
        }
        // Every mount that reaches it is taken: one of a part of the
        // hierarchy shows fewer of the cgroups above it than another may.
        found.push_back(CgroupFolders{top + below, top, v1 ? V1Limits : V2Limits,
                                      v1 ? "memory.usage_in_bytes" : "memory.current"});
    }
    return found;
}

// A limit from this many bytes up is no limit (a hierarchy of the first kind
// writes its "unlimited" as the largest page-aligned number).
constexpr FilePosition NoCgroupLimit = FilePosition{1} << 62;

// The memory the process may still take before a limit of its memory
// cgroups is reached: the least, over its own cgroup and each above it up to
// the top of the hierarchy, of the limit less what is charged there now.
// Without a limit, or where none can be read, as much as there is.
FilePosition CgroupRoom() {
    FilePosition room = std::numeric_limits<FilePosition>::max();
    try {
        for (const CgroupFolders& cgroup : MemoryCgroups()) {
            std::string folder = cgroup.Own;
            for (;;) {
                FilePosition usage = 0;
                const bool charged = CgroupBytes(folder + "/" + cgroup.Usage, usage);
                for (const char* const* limit = cgroup.Limits; *limit != nullptr; ++limit) {
                    FilePosition bytes = 0;
                    if (!CgroupBytes(folder + "/" + *limit, bytes) || bytes >= NoCgroupLimit) {
                        continue;
                    }
                    FilePosition left = bytes;
                    if (charged) {
                        left = usage < bytes ? bytes - usage : 0;
                    }
                    room = std::min(room, left);
                }
                const size_t up = folder.rfind('/');
                if (folder.size() <= cgroup.Top.size() || up == std::string::npos || up == 0) {
                    break;
                }
                folder.erase(up);
            }
        }
    } catch (const std::bad_alloc&) {
        // No memory left to read them: nothing more is taken from here.
        return 0;
    }
    return room;
}

static_assert(sizeof(off_t) >= 8, "file positions must reach beyond 4 GiB");

// Bytes held in memory and served as a file (a file that reports no size,
// standard input): in chunks of HeldChunk bytes mapped one at a time, so
// that nothing is ever copied into a larger block as they grow and the
// memory held is about the bytes held.
constexpr size_t HeldChunk = size_t{1} << 20;

struct HeldBytes {
    std::vector<char*> Chunks;
    FilePosition Length = 0;

    // Where the next bytes go, and how many fit there; nullptr when no
    // memory is left for them.
    char* Room(size_t& room) {
        if (Length == FilePosition(Chunks.size()) * HeldChunk && !AddChunk())
            return nullptr;
        const size_t at = static_cast<size_t>(Length % HeldChunk);
        room = HeldChunk - at;
        return Chunks.back() + at;
    }

    // Copies up to wanted bytes from position; how many there were.
    size_t ReadAt(FilePosition position, char* into, size_t wanted) const {
        size_t count = 0;
        while (count < wanted && position < Length) {
            const size_t at = static_cast<size_t>(position % HeldChunk);
            const size_t take = static_cast<size_t>(
                std::min<FilePosition>({wanted - count, HeldChunk - at, Length - position}));
            memcpy(into + count, Chunks[position / HeldChunk] + at, take);
            count += take;
            position += take;
        }
        return count;
    }

    void Release() {
        for (char* chunk : Chunks)
            munmap(chunk, HeldChunk);
        Chunks.clear();
        Length = 0;
    }

private:
    bool AddChunk() {
        void* chunk =
            mmap(nullptr, HeldChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (chunk == MAP_FAILED)
            return false;
        try {
            Chunks.push_back(static_cast<char*>(chunk));
        } catch (const std::bad_alloc&) {
            munmap(chunk, HeldChunk);
            return false;
        }
        return true;
    }
};

// A regular file that reports a size of 0 (most of /proc and /sys) is read
// through once when it opens, up to this many bytes, and then viewed from
// the bytes kept: they are its length, and every later read comes from them,
// so the view is of one consistent reading.
constexpr size_t LargestKeptFile = size_t{4} << 20;

// The bytes kept of such a file, by its handle. At most two files are open
// at a time (the viewed one and the one being tried).
struct KeptFile {
    int32_t Handle = NoHandle;
    HeldBytes Bytes;
    FilePosition Position = 0;
};

// Standard input as a file. Its bytes are read once, while its first
// opening is measured (ReadOn), straight into the bytes held for it, and
// kept for the whole run. Each opening of it (the viewed one, one being tried) is a record of
// its own, with its own handle (FirstInputHandle, the one below, ...) and
// read position, over the same bytes. Only the first opening reads: once a
// second one opens or the first is closed, what came is the file.
constexpr int32_t FirstInputHandle = -2;
// The most that is held of it (InputLimit tells how much is).
constexpr FilePosition LargestInput = FilePosition{4} << 30;
// How long one step of the reading may go on.
constexpr long InputStepMilliseconds = 4;

enum class InputStage : uint8_t { Unread, Reading, Read };

struct StandardInput {
    InputStage Stage = InputStage::Unread;
    int32_t Reader = NoHandle;  // the record whose measuring reads it
    int32_t NextHandle = FirstInputHandle;
    HeldBytes Bytes;
    FilePosition Limit = 0;
};

struct InputRecord {
    int32_t Handle;
    FilePosition Position;
};

// The files open: the bytes kept of files of size 0, standard input and its
// openings, and the counts of what the files cost.
struct OpenFiles {
    KeptFile Kept[4];
    StandardInput Input;
    InputRecord InputRecords[4] = {{NoHandle, 0}, {NoHandle, 0}, {NoHandle, 0}, {NoHandle, 0}};
    HostFileCounters Counters;
};

OpenFiles Open;

void MarkClosed(FileRecord& file) {
    file.Handle = NoHandle;
    file.IsOpen = false;
}

KeptFile* KeptFor(const FileRecord& file) {
    if (!file.IsOpen) {
        return nullptr;
    }
    for (KeptFile& kept : Open.Kept) {
        if (kept.Handle == file.Handle) {
            return &kept;
        }
    }
    return nullptr;
}

bool IsInputName(const char* name) {
    return strcmp(name, "-") == 0 || strcmp(name, HostInputName) == 0;
}

InputRecord* InputRecordFor(const FileRecord& file) {
    if (!file.IsOpen || file.Handle > FirstInputHandle) {
        return nullptr;
    }
    for (InputRecord& record : Open.InputRecords) {
        if (record.Handle == file.Handle) {
            return &record;
        }
    }
    return nullptr;
}

// What is held: half of the memory the process may still take, at most
// LargestInput, in whole chunks. The memory it may take is the machine's,
// and no more than its memory cgroups leave it: there the kernel ends the
// process, rather than fail an allocation, once the limit is reached.
FilePosition InputLimit() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    FilePosition room = std::numeric_limits<FilePosition>::max();
    if (pages > 0 && pageSize > 0) {
        room = FilePosition(pages) * FilePosition(pageSize);
    }
    room = std::min(room, CgroupRoom());
    return std::min(room / 2, LargestInput) / HeldChunk * HeldChunk;
}

// Opens standard input as a file: only when it is not a terminal (keys come
// from that) and a record is free.
void OpenInput(FileRecord& file) {
    if (isatty(STDIN_FILENO) || fcntl(STDIN_FILENO, F_GETFL) < 0) {
        return;
    }
    InputRecord* slot = nullptr;
    for (InputRecord& record : Open.InputRecords) {
        if (record.Handle == NoHandle && slot == nullptr) {
            slot = &record;
        }
    }
    if (slot == nullptr) {
        return;
    }
    *slot = InputRecord{Open.Input.NextHandle--, 0};
    if (Open.Input.Stage == InputStage::Unread) {
        Open.Input.Stage = InputStage::Reading;
        Open.Input.Reader = slot->Handle;
        Open.Input.Limit = InputLimit();
    } else {
        Open.Input.Stage = InputStage::Read;
    }
    file.Handle = slot->Handle;
    file.IsOpen = true;
}

long MillisecondsSince(const struct timespec& start) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
}

// One step of the reading: what standard input gives within about
// InputStepMilliseconds, waiting for it no longer than that. False once it
// has ended, failed, reached the limit or found no memory left: the
// reading is over and what came is the file.
bool ReadInputStep() {
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        const long spent = MillisecondsSince(start);
        if (spent >= InputStepMilliseconds) {
            return true;
        }
        if (Open.Input.Bytes.Length >= Open.Input.Limit) {
            break;
        }
        size_t room = 0;
        char* into = Open.Input.Bytes.Room(room);
        if (into == nullptr) {
            break;
        }
        struct pollfd ready = {STDIN_FILENO, POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(InputStepMilliseconds - spent));
        if (polled == 0) {
            return true;  // nothing more for now
        }
        if (polled < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        room = static_cast<size_t>(
            std::min<FilePosition>(room, Open.Input.Limit - Open.Input.Bytes.Length));
        const ssize_t got = read(STDIN_FILENO, into, room);
        if (got > 0) {
            Open.Input.Bytes.Length += static_cast<FilePosition>(got);
        } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
            break;  // the end, or a read that fails
        }
    }
    Open.Input.Stage = InputStage::Read;
    return false;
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
    KeptFile* slot = nullptr;
    for (KeptFile& kept : Open.Kept) {
        if (kept.Handle == NoHandle && slot == nullptr) {
            slot = &kept;
        }
    }
    if (slot == nullptr) {
        return;
    }
    HeldBytes& bytes = slot->Bytes;
    while (bytes.Length < LargestKeptFile) {
        size_t room = 0;
        char* into = bytes.Room(room);
        if (into == nullptr) {
            break;
        }
        room = std::min<size_t>(room, LargestKeptFile - static_cast<size_t>(bytes.Length));
        const size_t got = ReadNow(handle, into, room);
        if (got == 0) {
            break;
        }
        bytes.Length += got;
    }
    if (bytes.Length > 0) {
        slot->Handle = handle;
        slot->Position = 0;
    } else {
        bytes.Release();
    }
}

void TellNoProc() {
    if (!Host.ToldNoProc) {
        Host.ToldNoProc = true;
        Host.Tell(
            "no file can be opened without /proc: each file is opened through "
            "/proc/self/fd once its type is checked");
    }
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
    } catch (const std::bad_alloc&) {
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
    bool noProc = false;
    if (fstat(place, &info) == 0 && S_ISREG(info.st_mode)) {
        char reached[sizeof "/proc/self/fd/" + 12];
        snprintf(reached, sizeof reached, "/proc/self/fd/%d", place);
        handle =
            open((Host.SystemRoot + reached).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        noProc = handle < 0 && (errno == ENOENT || errno == ENOTDIR);
    }
    close(place);
    struct stat opened;
    if (handle >= 0 && (fstat(handle, &opened) != 0 || opened.st_dev != info.st_dev ||
                        opened.st_ino != info.st_ino)) {
        close(handle);  // not the node checked: /proc is not what it should be
        handle = -1;
        noProc = true;
    }
    if (noProc) {
        TellNoProc();
    }
    return handle;
}

// The bytes held for an open file and its read position in them; false for
// a file read from the system.
bool HeldFor(const FileRecord& file, const HeldBytes*& bytes, FilePosition*& position) {
    if (InputRecord* record = InputRecordFor(file)) {
        bytes = &Open.Input.Bytes;
        position = &record->Position;
        return true;
    }
    if (KeptFile* kept = KeptFor(file)) {
        bytes = &kept->Bytes;
        position = &kept->Position;
        return true;
    }
    return false;
}

}  // namespace

HostFileCounters& HostFileCounts() {
    return Open.Counters;
}

void HostFilesSetTell(void (*tell)(const char* line)) {
    Host.Tell = tell != nullptr ? tell : TellOnStandardError;
}

void HostFilesUseSystemRoot(const char* root) {
    Host.SystemRoot = root != nullptr ? root : "";
    Host.ToldNoProc = false;
}

uint64_t HostFilesInputLimit() {
    return InputLimit();
}

void HostFilesForgetInput() {
    Open.Input.Bytes.Release();
    Open.Input = StandardInput();
    for (InputRecord& record : Open.InputRecords) {
        record = InputRecord{NoHandle, 0};
    }
}

void OpenFile(FileRecord& file, const char* name) {
    MarkClosed(file);
    if (name == nullptr || name[0] == '\0') {
        return;
    }
    if (IsInputName(name)) {
        OpenInput(file);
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

const char* ListedName(const char* name) {
    return name != nullptr && IsInputName(name) ? HostInputName : name;
}

void CloseFile(FileRecord& file) {
    if (InputRecord* record = InputRecordFor(file)) {
        if (record->Handle == Open.Input.Reader && Open.Input.Stage == InputStage::Reading) {
            Open.Input.Stage = InputStage::Read;
        }
        *record = InputRecord{NoHandle, 0};
        MarkClosed(file);
        return;
    }
    if (KeptFile* kept = KeptFor(file)) {
        kept->Bytes.Release();
        kept->Handle = NoHandle;
    }
    if (file.IsOpen) {
        close(file.Handle);
    }
    MarkClosed(file);
}

void ReadBlock(FileRecord& file, char* buffer, uint16_t wanted, uint16_t& count) {
    count = 0;
    ++Open.Counters.Reads;
    if (!file.IsOpen || buffer == nullptr) {
        return;
    }
    const HeldBytes* held = nullptr;
    FilePosition* position = nullptr;
    if (HeldFor(file, held, position)) {
        count = static_cast<uint16_t>(held->ReadAt(*position, buffer, wanted));
        *position += count;
        Open.Counters.BytesRead += count;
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
        Open.Counters.BytesRead += got;
    }
}

void SetPos(FileRecord& file, FilePosition position) {
    ++Open.Counters.Positions;
    if (!file.IsOpen) {
        return;
    }
    const HeldBytes* held = nullptr;
    FilePosition* at = nullptr;
    if (HeldFor(file, held, at)) {
        *at = position;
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
    const HeldBytes* held = nullptr;
    FilePosition* position = nullptr;
    if (HeldFor(file, held, position)) {
        length = held->Length;
        return;
    }
    struct stat info;
    if (file.IsOpen && fstat(file.Handle, &info) == 0 && info.st_size > 0) {
        length = static_cast<FilePosition>(info.st_size);
    }
}

bool ReadOn(FileRecord& file) {
    const InputRecord* record = InputRecordFor(file);
    if (record == nullptr || record->Handle != Open.Input.Reader ||
        Open.Input.Stage != InputStage::Reading) {
        return false;
    }
    return ReadInputStep();
}

void* HeapAllocate(size_t size) {
    // A block of no bytes is still a block of its own, never a failure.
    return malloc(size == 0 ? 1 : size);
}

void HeapFree(void* block) {
    free(block);
}
