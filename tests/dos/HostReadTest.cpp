// The host's reads of a viewed file never wait: a read that has nothing to
// give now (EAGAIN) ends the block with what came before it, and a read cut
// short by a signal (EINTR) is simply made again. The test links with the
// read system call wrapped, so that it can say what each read answers.
#include "platform/FileIo.h"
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
// errno. When the list is empty, reads go to the file as they are.
int WatchedHandle = -1;
std::deque<int> Answers;

}  // namespace

extern "C" ssize_t __wrap_read(int fd, void* buffer, size_t size) {
    if (fd != WatchedHandle || Answers.empty()) {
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
    ASSERT_TRUE(folder.Write("text", std::string(20000, 'x')));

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
        EXPECT_TRUE(Answers.empty());
    }
    WatchedHandle = -1;
    CloseFile(file);
    EXPECT_TRUE(folder.Remove());
}

}  // namespace
