// The host's file I/O: regular files open read-only and read in full blocks;
// nothing else opens, and nothing waits; positions reach beyond 4 GiB.
#include "platform/FileIo.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

// A folder for the test's files, removed after it.
class HostFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char templ[] = "/tmp/vuer-files-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        root_ = templ;
    }
    void TearDown() override {
        const std::string command = "rm -rf '" + root_ + "'";
        EXPECT_EQ(system(command.c_str()), 0);
    }

    std::string Path(const std::string& name) const { return root_ + "/" + name; }

    void Write(const std::string& name, const std::string& text) {
        const int fd = open(Path(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fd);
    }

    std::string root_;
};

std::string Read(FileRecord& file, uint16_t wanted) {
    std::string buffer(wanted, '\0');
    uint16_t count = 999;
    ReadBlock(file, buffer.data(), wanted, count);
    EXPECT_LE(count, wanted);
    buffer.resize(count);
    return buffer;
}

TEST_F(HostFilesTest, ReadsARegularFile) {
    Write("text.txt", "hello world");
    FileRecord file{};
    OpenFile(file, Path("text.txt").c_str());
    ASSERT_TRUE(file.IsOpen);

    // Read-only, and blocking again once it is known to be a regular file.
    const int flags = fcntl(file.Handle, F_GETFL);
    EXPECT_EQ(flags & O_ACCMODE, O_RDONLY);
    EXPECT_EQ(flags & O_NONBLOCK, 0);

    FilePosition length = 0;
    FileLength(file, length);
    EXPECT_EQ(length, 11u);
    EXPECT_EQ(Read(file, 5), "hello");
    EXPECT_EQ(Read(file, 8192), " world");
    EXPECT_EQ(Read(file, 8192), "");
    Rewind(file);
    EXPECT_EQ(Read(file, 5), "hello");
    SetPos(file, 6);
    EXPECT_EQ(Read(file, 8192), "world");
    SetPos(file, 100);
    EXPECT_EQ(Read(file, 8192), "");

    CloseFile(file);
    EXPECT_FALSE(file.IsOpen);
    EXPECT_EQ(Read(file, 10), "");
    CloseFile(file);
}

TEST_F(HostFilesTest, OpensNothingButRegularFiles) {
    ASSERT_EQ(mkdir(Path("folder").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);  // no writer: a blocking open would hang
    Write("locked.txt", "x");
    ASSERT_EQ(chmod(Path("locked.txt").c_str(), 0), 0);
    const bool root = geteuid() == 0;

    struct Case {
        std::string name;
        bool opens;
    };
    const Case cases[] = {
        {Path("folder"), false},
        {Path("fifo"), false},
        {Path("missing.txt"), false},
        {"", false},
        {"/dev/null", false},
        {Path("locked.txt"), root},
    };
    for (const Case& c : cases) {
        FileRecord file{};
        OpenFile(file, c.name.c_str());
        EXPECT_EQ(file.IsOpen, c.opens) << c.name;
        CloseFile(file);
    }
}

TEST_F(HostFilesTest, PositionsBeyondFourGibibytes) {
    constexpr FilePosition GiB = FilePosition{1} << 30;
    const int fd = open(Path("sparse").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 5 * GiB), 0);
    // The same offset modulo 4 GiB holds different text, so a position cut
    // to 32 bits would read the wrong one.
    ASSERT_EQ(pwrite(fd, "near", 4, 100), 4);
    ASSERT_EQ(pwrite(fd, "far!", 4, 4 * GiB + 100), 4);
    close(fd);

    FileRecord file{};
    OpenFile(file, Path("sparse").c_str());
    ASSERT_TRUE(file.IsOpen);
    FilePosition length = 0;
    FileLength(file, length);
    EXPECT_EQ(length, 5 * GiB);

    SetPos(file, 4 * GiB + 100);
    EXPECT_EQ(Read(file, 4), "far!");
    SetPos(file, 4 * GiB + GiB / 2);
    EXPECT_EQ(Read(file, 8192), std::string(8192, '\0'));
    SetPos(file, 5 * GiB - 3);
    EXPECT_EQ(Read(file, 8192), std::string(3, '\0'));
    SetPos(file, 100);
    EXPECT_EQ(Read(file, 4), "near");
    CloseFile(file);
}

TEST(HostHeap, AllocatesAndFrees) {
    for (size_t size : {size_t{0}, size_t{1}, size_t{201}}) {
        void* block = HeapAllocate(size);
        ASSERT_NE(block, nullptr) << size;
        HeapFree(block);
    }
}

}  // namespace
