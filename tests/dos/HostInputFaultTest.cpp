// Standard input's reading when the system fails it: a wait for input cut
// short by a signal, or failing; no memory left to map the next bytes; the
// machine's memory as the system reports it. The test links with poll, mmap
// and sysconf wrapped, so that it can say what each answers.
#include "platform/FileIo.h"
#include "platform/host/posixdos/HostFiles.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <deque>
#include <string>
#include <thread>

extern "C" int __real_poll(struct pollfd* fds, nfds_t count, int timeout);
extern "C" void* __real_mmap(void* at, size_t length, int protection, int flags, int fd,
                             off_t offset);
extern "C" long __real_sysconf(int name);

namespace {

// What the next polls answer: each fails with -it as errno. When the list is
// empty, polls wait as they are.
std::deque<int> PollAnswers;
// How many more mappings succeed before each fails; below 0, all do.
long MapsLeft = -1;
// The machine's memory in pages; 0: as the system says.
long PhysicalPages = 0;

}  // namespace

extern "C" int __wrap_poll(struct pollfd* fds, nfds_t count, int timeout) {
    if (PollAnswers.empty()) {
        return __real_poll(fds, count, timeout);
    }
    errno = -PollAnswers.front();
    PollAnswers.pop_front();
    return -1;
}

extern "C" void* __wrap_mmap(void* at, size_t length, int protection, int flags, int fd,
                             off_t offset) {
    if (MapsLeft == 0) {
        errno = ENOMEM;
        return MAP_FAILED;
    }
    if (MapsLeft > 0) {
        --MapsLeft;
    }
    return __real_mmap(at, length, protection, flags, fd, offset);
}

extern "C" long __wrap_sysconf(int name) {
    if (name == _SC_PHYS_PAGES && PhysicalPages > 0) {
        return PhysicalPages;
    }
    return __real_sysconf(name);
}

namespace {

constexpr uint64_t MiB = uint64_t{1} << 20;

// No memory cgroups (the system's files are looked for in an empty folder),
// standard input read afresh, and the system calls as they are again after.
class HostInputFaults : public ::testing::Test {
protected:
    void SetUp() override {
        HostFilesUseSystemRoot(system_.Path().c_str());
        HostFilesForgetInput();
    }
    void TearDown() override {
        PollAnswers.clear();
        MapsLeft = -1;
        PhysicalPages = 0;
        CloseFile(file_);
        HostFilesForgetInput();
        HostFilesUseSystemRoot(nullptr);
    }
    // Reads on for at most this many steps; true when the reading ended.
    bool ReadsThroughWithin(int steps) {
        for (int step = 0; step < steps; ++step) {
            if (!ReadOn(file_)) {
                return true;
            }
        }
        return false;
    }
    FilePosition Length() {
        FilePosition length = 0;
        FileLength(file_, length);
        return length;
    }

    ScratchFolder system_{"system"};
    FileRecord file_{};
};

// Without a cgroup's limit, half of the machine's memory is held at most, in
// whole MiB.
TEST_F(HostInputFaults, HoldsHalfOfTheMachinesMemory) {
    const long page = sysconf(_SC_PAGESIZE);
    ASSERT_GT(page, 0);
    PhysicalPages = long((1024 + 3) * MiB / uint64_t(page));
    EXPECT_EQ(HostFilesInputLimit(), 513 * MiB);
}

// A wait cut short by a signal (the terminal resized, say) is made again and
// the reading goes on; a wait that fails ends the reading with what came,
// and nothing is read after that, whatever comes.
TEST_F(HostInputFaults, AWaitCutShortGoesOnAndOneThatFailsEndsTheReading) {
    ReplacedInput pipe(ReplacedInput::Kind::Pipe);
    ASSERT_TRUE(pipe.Replaced() && pipe.Write("early\n"));
    OpenFile(file_, "-");
    ASSERT_TRUE(file_.IsOpen);
    PollAnswers = {-EINTR, -EINTR};
    EXPECT_TRUE(ReadOn(file_));
    EXPECT_TRUE(PollAnswers.empty());
    EXPECT_EQ(Length(), 6u);

    ASSERT_TRUE(pipe.Write("late\n"));
    PollAnswers = {-ENOMEM};
    EXPECT_FALSE(ReadOn(file_));
    EXPECT_EQ(Length(), 6u);
    EXPECT_FALSE(ReadOn(file_));
    EXPECT_EQ(Length(), 6u);
}

// When no memory can be mapped for more, the reading ends with what came,
// though the pipe stays open; memory to be had again later changes nothing.
TEST_F(HostInputFaults, TheReadingEndsWhereNoMemoryCanBeMapped) {
    ReplacedInput pipe(ReplacedInput::Kind::Pipe);
    ASSERT_TRUE(pipe.Replaced());
    MapsLeft = 1;  // the first MiB only
    std::thread writer([&] { pipe.Write(std::string(MiB, 'm')); });
    OpenFile(file_, "-");
    const bool opened = file_.IsOpen;
    const bool ended = opened && ReadsThroughWithin(1000);
    writer.join();
    ASSERT_TRUE(opened);
    EXPECT_TRUE(ended);
    EXPECT_EQ(Length(), MiB);

    MapsLeft = -1;
    ASSERT_TRUE(pipe.Write("more"));
    EXPECT_FALSE(ReadOn(file_));
    EXPECT_EQ(Length(), MiB);
    SetPos(file_, MiB - 1);
    char last = 0;
    uint16_t count = 0;
    ReadBlock(file_, &last, 1, count);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(last, 'm');
}

}  // namespace
