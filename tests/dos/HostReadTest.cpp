// The host's reads of a viewed file never wait: a read that has nothing to
// give now (EAGAIN) ends the block with what came before it, and a read cut
// short by a signal (EINTR) is simply made again, as it is for the system's
// files it reads. The test links with the read system call wrapped, so that
// it can say what each read answers.
#include "platform/FileIo.h"
#include "platform/host/posixdos/HostFiles.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <deque>
#include <string>

extern "C" ssize_t __real_read(int fd, void* buffer, size_t size);

namespace {

// What the next reads of the file under test answer: a byte count passes that
// many bytes (at most) to the real read, a negative number fails with -it as
// errno. When the list is empty, reads go to the file as they are. The file
// is the one open on WatchedHandle, or one opened inside the call under test
// at WatchedPath.
int WatchedHandle = -1;
std::string WatchedPath;
std::deque<int> Answers;
// Runs once, just before the next read of the watched file.
void (*BeforeRead)() = nullptr;

bool Watched(int fd) {
    if (fd == WatchedHandle) {
        return true;
    }
    if (WatchedPath.empty()) {
        return false;
    }
    char path[4096];
    const ssize_t length =
        readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
    return length > 0 && std::string(path, size_t(length)) == WatchedPath;
}

}  // namespace

extern "C" ssize_t __wrap_read(int fd, void* buffer, size_t size) {
    if ((Answers.empty() && BeforeRead == nullptr) || !Watched(fd)) {
        return __real_read(fd, buffer, size);
    }
    if (BeforeRead != nullptr) {
        void (*before)() = BeforeRead;
        BeforeRead = nullptr;
        before();
    }
    if (Answers.empty()) {
        return __real_read(fd, buffer, size);
    }
    const int answer = Answers.front();
    Answers.pop_front();
    if (answer < 0) {
        errno = -answer;
        return -1;
    }
    return __real_read(fd, buffer, static_cast<size_t>(answer) < size ? answer : size);
}

namespace {

TEST(HostRead, AReadThatWouldWaitEndsTheBlockThere) {
    ScratchFolder folder("read");
    const std::string text = NumberedLines(2000);
    ASSERT_TRUE(folder.Write("text", text));

    FileRecord file{};
    OpenFile(file, folder.Path("text").c_str());
    ASSERT_TRUE(file.IsOpen);
    WatchedHandle = file.Handle;
    struct Case {
        std::deque<int> answers;
        uint16_t count;
    };
    const Case cases[] = {
        {{100, -EAGAIN}, 100},  // what came stands, nothing waits
        {{-EAGAIN}, 0},
        {{-EINTR, 50, -EINTR, 8192}, 8192},
        {{10, 20, -EIO}, 30},
    };
    for (const Case& c : cases) {
        Rewind(file);
        Answers = c.answers;
        char buffer[8192];
        uint16_t count = 1;
        ReadBlock(file, buffer, sizeof buffer, count);
        EXPECT_EQ(count, c.count);
        // The pieces lie one after the other, as in the file.
        EXPECT_EQ(std::string(buffer, count), text.substr(0, count));
        EXPECT_TRUE(Answers.empty());
    }
    WatchedHandle = -1;
    CloseFile(file);
    EXPECT_TRUE(folder.Remove());
}

// A file that is empty when its type is checked and written to before it is
// read through (a log just made, say) is viewed from that one reading: its
// length is what was read then, however it grows after.
std::string Grown;
void Grow() {
    EXPECT_TRUE(WriteFile(Grown, "first"));
}

TEST(HostRead, AFileWrittenAsItOpensIsViewedFromOneReading) {
    ScratchFolder folder("read");
    Grown = folder.Path("log");
    ASSERT_TRUE(WriteFile(Grown, ""));
    WatchedPath = Grown;
    BeforeRead = Grow;
    FileRecord file{};
    OpenFile(file, Grown.c_str());
    WatchedPath.clear();
    ASSERT_TRUE(file.IsOpen);
    EXPECT_EQ(BeforeRead, nullptr);
    ASSERT_TRUE(WriteFile(Grown, "first, and more"));
    FilePosition length = 0;
    FileLength(file, length);
    EXPECT_EQ(length, 5u);
    Rewind(file);
    char text[64];
    uint16_t count = 0;
    ReadBlock(file, text, sizeof text, count);
    EXPECT_EQ(std::string(text, count), "first");
    CloseFile(file);
    EXPECT_TRUE(folder.Remove());
}

// A read of a memory cgroup's limit cut short by a signal is made again: the
// limit still holds for what is kept of standard input.
TEST(HostRead, ACgroupLimitReadCutShortBySignalsStillHolds) {
    ScratchFolder folder("system");
    for (const char* name : {"proc", "proc/self", "cg", "cg/box"}) {
        ASSERT_TRUE(folder.MakeFolder(name)) << name;
    }
    ASSERT_TRUE(folder.Write("proc/self/cgroup", "0::/box\n"));
    ASSERT_TRUE(folder.Write("proc/self/mountinfo", "1 0 0:1 / /cg rw - cgroup2 none rw\n"));
    ASSERT_TRUE(folder.Write("cg/box/memory.max", std::to_string(40 << 20) + "\n"));
    ASSERT_TRUE(folder.Write("cg/box/memory.current", std::to_string(8 << 20) + "\n"));
    HostFilesUseSystemRoot(folder.Path().c_str());
    WatchedPath = folder.Path("cg/box/memory.max");
    Answers = {-EINTR, -EINTR, 3};
    const uint64_t limit = HostFilesInputLimit();
    WatchedPath.clear();
    HostFilesUseSystemRoot(nullptr);
    EXPECT_TRUE(Answers.empty());
    EXPECT_EQ(limit, uint64_t{16} << 20);
    EXPECT_TRUE(folder.Remove());
}

}  // namespace
