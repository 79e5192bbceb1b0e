// The host's file I/O: regular files open read-only and read in full blocks;
// nothing else opens, and nothing waits; positions reach beyond 4 GiB; names
// open in their DOS forms; files that report no size show their bytes.
#include "platform/FileIo.h"
#include "platform/host/posixdos/HostFiles.h"
#include "platform/host/posixdos/HostNames.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WantOf.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <malloc.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VUER_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VUER_TEST_ASAN 1
#endif

namespace {

// A folder for the test's files, removed after it.
class HostFilesTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_TRUE(folder_.Remove()); }

    std::string Path(const std::string& name) const { return folder_.Path(name); }

    void Write(const std::string& name, const std::string& text) {
        ASSERT_TRUE(folder_.Write(name, text)) << name;
    }

    ScratchFolder folder_{"files"};
    const std::string root_ = folder_.Path();
};

// The lines the file I/O tells the user.
std::vector<std::string> Told;
void Remember(const char* line) {
    Told.push_back(line);
}

// How many files the process has open.
size_t OpenDescriptors() {
    size_t count = 0;
    if (DIR* folder = opendir("/proc/self/fd")) {
        while (readdir(folder) != nullptr) {
            ++count;
        }
        closedir(folder);
    }
    return count;
}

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

    // Read-only, and never waiting in a read.
    const int flags = fcntl(file.Handle, F_GETFL);
    EXPECT_EQ(flags & O_ACCMODE, O_RDONLY);
    EXPECT_NE(flags & O_NONBLOCK, 0);

    FilePosition length = 0;
    FileLength(file, length);
    EXPECT_EQ(length, 11u);
    HostFileCounts() = HostFileCounters{};
    EXPECT_EQ(Read(file, 5), "hello");
    EXPECT_EQ(Read(file, 8192), " world");
    // The end, however an errno left over from an interrupted call reads.
    errno = EINTR;
    EXPECT_EQ(Read(file, 8192), "");
    EXPECT_EQ(HostFileCounts().Reads, 3u);
    EXPECT_EQ(HostFileCounts().BytesRead, 11u);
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
        {Path("folder"), false},      {Path("fifo"), false},
        {Path("missing.txt"), false}, {"", false},
        {"/dev/null", false},         {Path("locked.txt"), root},
    };
    // Refused for what they are: nothing is told about /proc.
    Told.clear();
    HostFilesSetTell(Remember);
    for (const Case& c : cases) {
        FileRecord file{};
        OpenFile(file, c.name.c_str());
        EXPECT_EQ(file.IsOpen, c.opens) << c.name;
        CloseFile(file);
    }
    HostFilesSetTell(nullptr);
    EXPECT_TRUE(Told.empty()) << Told.front();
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

// Nothing that is not a regular file is ever opened, not even for a moment:
// inotify reports every open of a watched node, a FIFO or a device alike.
TEST_F(HostFilesTest, NeverOpensWhatIsNotARegularFile) {
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);
    std::vector<std::string> nodes = {"fifo"};
    // A device of its own (the null device) where the test may make one.
    if (mknod(Path("device").c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0) {
        nodes.push_back("device");
    }
    ASSERT_EQ(symlink(Path("fifo").c_str(), Path("link-to-fifo").c_str()), 0);
    Write("plain.txt", "plain");
    ASSERT_EQ(symlink(Path("plain.txt").c_str(), Path("link-to-plain").c_str()), 0);

    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    for (const std::string& node : nodes) {
        ASSERT_GE(inotify_add_watch(watch, Path(node).c_str(), IN_OPEN), 0) << node;
    }
    for (const std::string& node : nodes) {
        // By its name, and by a DOS form of it that is looked up.
        std::string upper = node;
        std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
        for (const std::string& name : {Path(node), Path(upper)}) {
            FileRecord file{};
            OpenFile(file, name.c_str());
            EXPECT_FALSE(file.IsOpen) << name;
        }
    }
    FileRecord viaLink{};
    OpenFile(viaLink, Path("link-to-fifo").c_str());
    EXPECT_FALSE(viaLink.IsOpen);
    char events[4096];
    EXPECT_LT(read(watch, events, sizeof events), 0) << "a node was opened";
    close(watch);

    // A link to a regular file opens that file.
    FileRecord plain{};
    OpenFile(plain, Path("link-to-plain").c_str());
    ASSERT_TRUE(plain.IsOpen);
    EXPECT_EQ(Read(plain, 100), "plain");
    CloseFile(plain);
}

// A link swapped between a regular file and another node while the name is
// opened again and again: the other node is never opened, not even for the
// moment between a check of its type and an open.
TEST_F(HostFilesTest, ALinkSwappedDuringTheOpenNeverOpensTheOtherNode) {
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0644), 0);
    std::vector<std::string> nodes = {"fifo"};
    if (mknod(Path("device").c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0) {
        nodes.push_back("device");  // a zero device of its own, watched alone
    }
    Write("plain.txt", "plain");
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    for (const std::string& node : nodes) {
        ASSERT_GE(inotify_add_watch(watch, Path(node).c_str(), IN_OPEN), 0) << node;
    }

    for (const std::string& node : nodes) {
        // The link is replaced whole each time (a new link renamed over it),
        // so that it always names one of the two.
        ASSERT_EQ(symlink(Path("plain.txt").c_str(), Path("link").c_str()), 0);
        std::atomic<bool> done{false};
        std::thread flipper([&] {
            for (unsigned n = 0; !done; ++n) {
                const std::string target = Path(n % 2 == 0 ? node : "plain.txt");
                unlink(Path("next").c_str());
                if (symlink(target.c_str(), Path("next").c_str()) == 0) {
                    rename(Path("next").c_str(), Path("link").c_str());
                }
                // A pause of varying length, so that the flips do not fall
                // into step with the opens.
                for (volatile unsigned spin = n % 13 * 40; spin > 0; --spin) {
                }
            }
        });
        // Until both the file and the other node have been met many times.
        int opened = 0;
        int refused = 0;
        for (int run = 0; run < 200000 && (opened < 3000 || refused < 3000); ++run) {
            FileRecord file{};
            OpenFile(file, Path("link").c_str());
            if (file.IsOpen) {
                ++opened;
                EXPECT_EQ(Read(file, 100), "plain");
            } else {
                ++refused;
            }
            CloseFile(file);
        }
        done = true;
        flipper.join();
        EXPECT_GT(opened, 0) << node;
        EXPECT_GT(refused, 0) << node;
        ASSERT_EQ(unlink(Path("link").c_str()), 0);

        char events[4096];
        EXPECT_LT(read(watch, events, sizeof events), 0) << node << " was opened";
    }
    close(watch);
}

// Where /proc is not mounted the file checked cannot be reached again by
// its node, and opening by the name once more could meet another node: no
// file opens. Tried in a child with a mount namespace of its own.
TEST_F(HostFilesTest, WithoutProcNoFileOpens) {
    Write("plain.txt", "plain");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            umount2("/proc", MNT_DETACH) != 0) {
            _exit(2);  // no namespace of its own here
        }
        Told.clear();
        HostFilesSetTell(Remember);
        FileRecord file{};
        OpenFile(file, Path("plain.txt").c_str());
        _exit(file.IsOpen ? 1 : Told.size() != 1 ? 3 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) {
        VUER_SKIP_FOR_WANT_OF("no mount namespace of its own can be made here");
    }
    EXPECT_NE(WEXITSTATUS(status), 1) << "a file opened without /proc";
    EXPECT_NE(WEXITSTATUS(status), 3) << "the user was not told why, once";
}

// Without /proc the user is told why no file opens, once however many names
// fail; a file opens again once /proc is there. Here /proc is looked for in
// a tree of the test's that has none.
TEST_F(HostFilesTest, WithoutProcTheUserIsToldWhyNoFileOpensOnce) {
    Write("plain.txt", "plain");
    ASSERT_TRUE(folder_.MakeFolder("root"));
    Told.clear();
    HostFilesSetTell(Remember);
    HostFilesUseSystemRoot(Path("root").c_str());
    FileRecord file{};
    for (int i = 0; i < 3; ++i) {
        OpenFile(file, Path("plain.txt").c_str());
        EXPECT_FALSE(file.IsOpen);
    }
    HostFilesUseSystemRoot(nullptr);
    HostFilesSetTell(nullptr);
    ASSERT_EQ(Told.size(), 1u);
    EXPECT_NE(Told[0].find("without /proc"), std::string::npos) << Told[0];
    EXPECT_NE(Told[0].find("/proc/self/fd"), std::string::npos) << Told[0];
    OpenFile(file, Path("plain.txt").c_str());
    EXPECT_TRUE(file.IsOpen);
    CloseFile(file);
    EXPECT_EQ(Told.size(), 1u) << "nothing told when files open";
}

// A /proc whose /proc/self/fd leads to other files than the ones checked
// (here a tree of the test's, where each is a file of its own): the file
// reached is not the one whose type was checked, so none opens, nothing is
// left open, and the user is told why.
TEST_F(HostFilesTest, AProcThatLeadsElsewhereOpensNothing) {
    Write("plain.txt", "plain");
    ASSERT_TRUE(folder_.MakeFolder("root") && folder_.MakeFolder("root/proc") &&
                folder_.MakeFolder("root/proc/self") && folder_.MakeFolder("root/proc/self/fd"));
    for (int handle = 0; handle < 256; ++handle) {
        Write("root/proc/self/fd/" + std::to_string(handle), "another file");
    }
    Told.clear();
    HostFilesSetTell(Remember);
    HostFilesUseSystemRoot(Path("root").c_str());
    const size_t open = OpenDescriptors();
    FileRecord file{};
    OpenFile(file, Path("plain.txt").c_str());
    const bool opened = file.IsOpen;
    CloseFile(file);
    const size_t left = OpenDescriptors();
    HostFilesUseSystemRoot(nullptr);
    HostFilesSetTell(nullptr);
    EXPECT_FALSE(opened);
    EXPECT_EQ(left, open);
    ASSERT_EQ(Told.size(), 1u);
    EXPECT_NE(Told[0].find("/proc/self/fd"), std::string::npos) << Told[0];
}

// With standard input closed, the first file opened gets its handle (0):
// it opens all the same, by its name or its DOS form, and nothing is left
// open once it is closed, whatever errno an earlier failed open left.
TEST_F(HostFilesTest, OpensWhereStandardInputIsClosed) {
    Write("plain.txt", "plain");
    for (const std::string& name : {Path("plain.txt"), Path("PLAIN.TXT")}) {
        const int saved = dup(STDIN_FILENO);
        ASSERT_GE(saved, 0);
        close(STDIN_FILENO);
        const size_t open = OpenDescriptors();
        errno = ENOENT;
        FileRecord file{};
        OpenFile(file, name.c_str());
        const bool opened = file.IsOpen;
        const std::string text = opened ? Read(file, 100) : "";
        CloseFile(file);
        const size_t left = OpenDescriptors();
        dup2(saved, STDIN_FILENO);
        close(saved);
        EXPECT_TRUE(opened) << name;
        EXPECT_EQ(text, "plain") << name;
        EXPECT_EQ(left, open) << name;
    }
}

// A name opens as the listing shows it: a drive C:, backslashes, any letter
// case, the DOS name made for a long name, as well as the Linux name.
TEST_F(HostFilesTest, OpensNamesInTheirDosForms) {
    HostNamesReset();
    ASSERT_EQ(mkdir(Path("mixed").c_str(), 0755), 0);
    Write("mixed/B.C", "b.c");
    Write("mixed/short.txt", "short");
    Write("mixed/averylongname.text", "long");
    Write("mixed/D:odd", "drive-like");
    std::string dosRoot = "C:" + root_;
    for (char& ch : dosRoot) {
        ch = ch == '/' ? '\\' : ch;
    }
    struct Case {
        std::string name;
        std::string text;  // empty: does not open
    };
    const Case cases[] = {
        {Path("mixed/B.C"), "b.c"},
        {dosRoot + "\\mixed\\B.C", "b.c"},
        {"C:" + root_ + "/mixed/B.C", "b.c"},
        {Path("MIXED/b.c"), "b.c"},
        {Path("mixed/SHORT.TXT"), "short"},
        {Path("mixed/AVERYL~1.TEX"), "long"},
        {Path("mixed/averylongname.text"), "long"},
        {Path("mixed/D:odd"), "drive-like"},
        {"D:" + root_ + "/mixed/B.C", ""},
        {Path("mixed/AVERYL~2.TEX"), ""},
        {Path("mixed"), ""},
        {Path("mixed/b.c") + "\\", ""},
        {Path("mixed/B.C") + "/", ""},
        {"C:", ""},
    };
    for (const Case& c : cases) {
        FileRecord file{};
        OpenFile(file, c.name.c_str());
        EXPECT_EQ(file.IsOpen, !c.text.empty()) << c.name;
        if (file.IsOpen) {
            EXPECT_EQ(Read(file, 100), c.text) << c.name;
        }
        CloseFile(file);
    }

    // Relative names too, from the current folder.
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(root_.c_str()), 0);
    FileRecord file{};
    OpenFile(file, "c:Mixed\\Averyl~1.tex");
    ASSERT_EQ(chdir(saved), 0);
    ASSERT_TRUE(file.IsOpen);
    EXPECT_EQ(Read(file, 100), "long");
    CloseFile(file);
}

// A regular file that reports a size of 0 but holds bytes (most of /proc)
// is read through when it opens: its length is what it held, and every
// read, from any position, comes from that one reading.
TEST_F(HostFilesTest, FilesThatReportNoSizeShowTheirBytes) {
    for (const char* name : {"/proc/cpuinfo", "/proc/self/status", "/proc/self/maps"}) {
        struct stat info;
        if (stat(name, &info) != 0 || info.st_size != 0) {
            continue;
        }
        FileRecord file{};
        OpenFile(file, name);
        ASSERT_TRUE(file.IsOpen) << name;
        FilePosition length = 0;
        FileLength(file, length);
        EXPECT_GT(length, 0u) << name;
        Rewind(file);
        HostFileCounts() = HostFileCounters{};
        std::string all;
        for (std::string block = Read(file, 8192); !block.empty(); block = Read(file, 8192)) {
            all += block;
        }
        EXPECT_EQ(all.size(), length) << name;
        EXPECT_EQ(HostFileCounts().BytesRead, length) << name;
        if (std::string(name) == "/proc/cpuinfo") {
            std::ifstream direct(name);
            std::stringstream text;
            text << direct.rdbuf();
            EXPECT_EQ(all, text.str());
        }
        SetPos(file, length / 2);
        EXPECT_EQ(Read(file, 8192), all.substr(length / 2, 8192)) << name;
        SetPos(file, length + 10);
        EXPECT_EQ(Read(file, 8192), "") << name;
        CloseFile(file);
        // Opened again, it reads from its start (its first line stays the
        // same from one reading to the next).
        OpenFile(file, name);
        ASSERT_TRUE(file.IsOpen) << name;
        const std::string firstLine = all.substr(0, all.find('\n') + 1);
        EXPECT_EQ(Read(file, uint16_t(firstLine.size())), firstLine) << name;
        CloseFile(file);
    }

    // A file that is really empty stays empty, and it is read from the
    // system: what is written to it later shows.
    Write("empty", "");
    FileRecord file{};
    OpenFile(file, Path("empty").c_str());
    ASSERT_TRUE(file.IsOpen);
    FilePosition length = 1;
    FileLength(file, length);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(Read(file, 8192), "");
    Write("empty", "grown");
    FileLength(file, length);
    EXPECT_EQ(length, 5u);
    Rewind(file);
    EXPECT_EQ(Read(file, 8192), "grown");
    CloseFile(file);
}

// Such a file is read up to 4 MiB, however much more it would give.
TEST(HostFiles, ReadsAtMostFourMiBOfAFileThatReportsNoSize) {
    const char* name = "/proc/kallsyms";
    struct stat info;
    std::ifstream direct(name, std::ios::binary);
    std::stringstream text;
    text << direct.rdbuf();
    constexpr FilePosition Bound = FilePosition{4} << 20;
    if (stat(name, &info) != 0 || info.st_size != 0 || text.str().size() <= Bound) {
        VUER_SKIP_FOR_WANT_OF(std::string(name) + " does not hold more than 4 MiB here");
    }
    FileRecord file{};
    OpenFile(file, name);
    ASSERT_TRUE(file.IsOpen);
    FilePosition length = 0;
    FileLength(file, length);
    EXPECT_EQ(length, Bound);
    SetPos(file, Bound - 10);
    EXPECT_EQ(Read(file, 8192).size(), 10u);
    CloseFile(file);
}

// Standard input, read into memory while its first opening is measured.
class HostInputTest : public ::testing::Test {
protected:
    void SetUp() override { HostFilesForgetInput(); }
    void TearDown() override {
        for (FileRecord* file : {&first_, &second_}) {
            CloseFile(*file);
        }
        HostFilesForgetInput();
    }
    // Reads on until the reading is over; how many steps it took.
    static int ReadThrough(FileRecord& file) {
        int steps = 1;
        while (ReadOn(file)) {
            ++steps;
        }
        return steps;
    }
    // Reads on for at most this many steps; true when the reading ended.
    static bool ReadsThroughWithin(FileRecord& file, int steps) {
        for (int step = 0; step < steps; ++step) {
            if (!ReadOn(file)) {
                return true;
            }
        }
        return false;
    }
    static FilePosition LengthOf(FileRecord& file) {
        FilePosition length = 0;
        FileLength(file, length);
        return length;
    }

    FileRecord first_{};
    FileRecord second_{};
};

// Where standard input is the terminal, the keys come from it: neither name
// opens it. Elsewhere both do, and a file called "-" is "./-".
TEST_F(HostInputTest, OpensOnlyWhenStandardInputIsNoTerminal) {
    ScratchFolder folder("input");
    ASSERT_TRUE(folder.Write("-", "the file called -"));
    for (const char* name : {"-", "(stdin)"}) {
        ReplacedInput terminal(ReplacedInput::Kind::Terminal);
        ASSERT_TRUE(terminal.Replaced());
        OpenFile(first_, name);
        EXPECT_FALSE(first_.IsOpen) << name;
    }
    ReplacedInput pipe(ReplacedInput::Kind::Pipe);
    ASSERT_TRUE(pipe.Replaced() && pipe.Write("piped"));
    pipe.CloseWriter();
    ASSERT_TRUE(folder.Enter());  // where "-" is also a file's name
    OpenFile(first_, "-");
    ASSERT_TRUE(first_.IsOpen);
    ReadThrough(first_);
    EXPECT_EQ(Read(first_, 100), "piped");
    OpenFile(second_, (folder.Path() + "/-").c_str());
    ASSERT_TRUE(second_.IsOpen);
    EXPECT_EQ(Read(second_, 100), "the file called -");
    EXPECT_TRUE(folder.Remove());
}

// A step comes back when nothing has come; the reading goes on while the
// pipe may give more and ends with its end. The bytes are kept: they read
// from any place, by every opening, each from a place of its own.
TEST_F(HostInputTest, ReadsAStepAtATimeAndKeepsTheBytes) {
    ReplacedInput pipe(ReplacedInput::Kind::Pipe);
    ASSERT_TRUE(pipe.Replaced());
    OpenFile(first_, "(stdin)");
    ASSERT_TRUE(first_.IsOpen);
    EXPECT_TRUE(ReadOn(first_));  // nothing yet, more may come
    EXPECT_EQ(LengthOf(first_), 0u);
    ASSERT_TRUE(pipe.Write("alpha\n"));
    EXPECT_TRUE(ReadOn(first_));
    EXPECT_EQ(LengthOf(first_), 6u);
    ASSERT_TRUE(pipe.Write("beta\n"));
    pipe.CloseWriter();
    errno = EINTR;  // left over from an earlier call: the end is the end
    EXPECT_FALSE(ReadOn(first_));
    EXPECT_FALSE(ReadOn(first_));
    EXPECT_EQ(LengthOf(first_), 11u);

    EXPECT_EQ(Read(first_, 3), "alp");
    OpenFile(second_, "-");
    ASSERT_TRUE(second_.IsOpen);
    EXPECT_FALSE(ReadOn(second_));
    EXPECT_EQ(Read(second_, 100), "alpha\nbeta\n");
    EXPECT_EQ(Read(first_, 100), "ha\nbeta\n");
    SetPos(first_, 6);
    EXPECT_EQ(Read(first_, 100), "beta\n");
    SetPos(first_, 50);
    EXPECT_EQ(Read(first_, 100), "");
    Rewind(second_);
    EXPECT_EQ(Read(second_, 5), "alpha");
}

// Once the first opening stops reading (a second one opens, or it is
// closed), what came is the file: what the pipe gives later is not read.
TEST_F(HostInputTest, WhatCameBeforeTheReadingEndedIsTheFile) {
    for (const bool closeFirst : {false, true}) {
        SCOPED_TRACE(closeFirst ? "first closed" : "second opened");
        HostFilesForgetInput();
        ReplacedInput pipe(ReplacedInput::Kind::Pipe);
        ASSERT_TRUE(pipe.Replaced() && pipe.Write("early\n"));
        OpenFile(first_, "-");
        ASSERT_TRUE(first_.IsOpen);
        EXPECT_TRUE(ReadOn(first_));
        if (closeFirst) {
            CloseFile(first_);
            EXPECT_FALSE(first_.IsOpen);
        }
        OpenFile(second_, "-");
        ASSERT_TRUE(second_.IsOpen);
        ASSERT_TRUE(pipe.Write("late\n"));
        for (FileRecord* file : {&first_, &second_}) {
            EXPECT_FALSE(ReadOn(*file));
        }
        EXPECT_EQ(LengthOf(second_), 6u);
        EXPECT_EQ(Read(second_, 100), "early\n");
        CloseFile(first_);
        CloseFile(second_);
    }
}

// More than a chunk of memory: reads that cross from one to the next, from
// standard input that is a file.
TEST_F(HostInputTest, ReadsAcrossTheChunksItIsHeldIn) {
    ScratchFolder folder("input");
    std::string bytes(3 << 20, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = char('a' + (i * 7 + i / 4093) % 26);
    }
    ASSERT_TRUE(folder.Write("big", bytes));
    ReplacedInput file(folder.Path("big"));
    ASSERT_TRUE(file.Replaced());
    OpenFile(first_, "-");
    ASSERT_TRUE(first_.IsOpen);
    ReadThrough(first_);
    ASSERT_EQ(LengthOf(first_), bytes.size());
    for (const FilePosition at : {FilePosition{0}, FilePosition{(1 << 20) - 100},
                                  FilePosition{(2 << 20) - 8192}, FilePosition{(3 << 20) - 10}}) {
        SetPos(first_, at);
        EXPECT_EQ(Read(first_, 8192), bytes.substr(at, 8192)) << at;
    }
    EXPECT_TRUE(folder.Remove());
}

// When no memory is left for more, the reading ends with what came. Tried in
// a child whose address space is capped, reading a source that never ends.
TEST_F(HostInputTest, TheReadingEndsWhereMemoryRunsOut) {
#if defined(VUER_TEST_ASAN)
    GTEST_SKIP() << "AddressSanitizer needs far more address space than the cap";
#endif
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Room for 48 MiB more than the child has mapped already.
        constexpr FilePosition Room = FilePosition{48} << 20;
        ReplacedInput zeros("/dev/zero");
        std::ifstream status("/proc/self/status");
        std::string line;
        FilePosition mapped = 0;
        while (std::getline(status, line)) {
            if (line.rfind("VmSize:", 0) == 0) {
                mapped = FilePosition(std::stoull(line.substr(7))) << 10;
            }
        }
        struct rlimit cap = {mapped + Room, mapped + Room};
        if (!zeros.Replaced() || mapped == 0 || setrlimit(RLIMIT_AS, &cap) != 0) {
            _exit(2);
        }
        FileRecord file{};
        OpenFile(file, "-");
        while (ReadOn(file)) {
        }
        FilePosition length = 0;
        FileLength(file, length);
        char byte = 1;
        uint16_t count = 0;
        SetPos(file, length - 1);
        ReadBlock(file, &byte, 1, count);
        // Something came, no more than the room, and it reads back.
        _exit(length > 0 && length <= Room && count == 1 && byte == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A tree of system files made by a test, under which the file I/O looks for
// /proc and /sys: each file by its path from the tree's top; a path that
// ends in a slash is a folder.
class SystemTree {
public:
    explicit SystemTree(const std::vector<std::pair<std::string, std::string>>& files) {
        for (const auto& [path, text] : files) {
            for (size_t slash = path.find('/', 1); slash != std::string::npos;
                 slash = path.find('/', slash + 1)) {
                mkdir((folder_.Path() + path.substr(0, slash)).c_str(), 0755);
            }
            if (path.back() != '/') {
                EXPECT_TRUE(WriteFile(folder_.Path() + path, text)) << path;
            }
        }
        HostFilesUseSystemRoot(folder_.Path().c_str());
    }
    ~SystemTree() { HostFilesUseSystemRoot(nullptr); }

private:
    ScratchFolder folder_{"system"};
};

constexpr uint64_t MiB = uint64_t{1} << 20;

std::string Bytes(uint64_t mebibytes) {
    return std::to_string(mebibytes * MiB) + "\n";
}

// What is held of standard input is half of what the process's memory
// cgroups still leave it (each limit less what is charged there, over its
// own cgroup and those above it), in whole MiB, and never more than without
// them: the cgroups as /proc/self/cgroup and /proc/self/mountinfo place
// them, of either kind.
TEST(HostInputLimit, HalfOfWhatTheMemoryCgroupsLeave) {
    uint64_t unbounded = 0;
    {
        SystemTree none({{"/proc/self/cgroup", "0::/\n"}, {"/proc/self/mountinfo", ""}});
        unbounded = HostFilesInputLimit();
    }
    ASSERT_GT(unbounded, 64 * MiB) << "the machine's own memory, at most 4 GiB";
    ASSERT_LE(unbounded, 4096 * MiB);

    // The mounts as the system lists them, the root file system first and
    // other hierarchies beside the one that holds the memory controller.
    const std::string rootMount = "1 0 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";
    const std::string v2Line = "24 1 0:22 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw\n";
    const std::string v1Lines =
        "22 1 0:20 / /sys/fs/cgroup/cpu rw,nosuid - cgroup cgroup rw,cpu\n"
        "21 1 0:19 / /sys/fs/cgroup/memory rw,nosuid shared:9 - cgroup cgroup rw,memory\n";
    const std::string v2Mount = rootMount + v2Line;
    const std::string v1Mount = rootMount + v1Lines;
    const std::string v1Unlimited = "9223372036854771712\n";
    struct Case {
        const char* What;
        std::vector<std::pair<std::string, std::string>> Files;
        uint64_t Limit;  // 0: as without a cgroup
    };
    const std::vector<Case> cases = {
        {"its own limit less what is charged",
         {{"/proc/self/cgroup", "0::/box\n"},
          {"/proc/self/mountinfo", v2Mount},
          {"/sys/fs/cgroup/box/memory.max", Bytes(64)},
          {"/sys/fs/cgroup/box/memory.current", Bytes(16)}},
         24 * MiB},
        {"a tighter limit above it",
         {{"/proc/self/cgroup", "0::/outer/box\n"},
          {"/proc/self/mountinfo", v2Mount},
          {"/sys/fs/cgroup/outer/box/memory.max", "max\n"},
          {"/sys/fs/cgroup/outer/box/memory.current", Bytes(1)},
          {"/sys/fs/cgroup/outer/memory.max", Bytes(40)},
          {"/sys/fs/cgroup/outer/memory.current", Bytes(8)}},
         16 * MiB},
        {"the high mark below the limit",
         {{"/proc/self/cgroup", "0::/box\n"},
          {"/proc/self/mountinfo", v2Mount},
          {"/sys/fs/cgroup/box/memory.max", Bytes(100)},
          {"/sys/fs/cgroup/box/memory.high", Bytes(20)},
          {"/sys/fs/cgroup/box/memory.current", Bytes(4)}},
         8 * MiB},
        {"whole MiB only",
         {{"/proc/self/cgroup", "0::/box\n"},
          {"/proc/self/mountinfo", v2Mount},
          {"/sys/fs/cgroup/box/memory.max", Bytes(10)},
          {"/sys/fs/cgroup/box/memory.current", Bytes(3)}},
         3 * MiB},
        {"a high mark of 0: nothing held",
         {{"/proc/self/cgroup", "0::/box\n"},
          {"/proc/self/mountinfo", v2Mount},
          {"/sys/fs/cgroup/box/memory.max", "max\n"},
          {"/sys/fs/cgroup/box/memory.high", "0\n"},
          {"/sys/fs/cgroup/box/memory.current", Bytes(16)}},
         uint64_t(-1)},
        {"no limit anywhere",
         {{"/proc/self/cgroup", "0::/box\n"},
          {"/proc/self/mountinfo", v2Mount},
          {"/sys/fs/cgroup/box/memory.max", "max\n"},
          {"/sys/fs/cgroup/box/memory.current", Bytes(16)}},
         0},
        {"charged beyond its limit: nothing held",
         {{"/proc/self/cgroup", "0::/box\n"},
          {"/proc/self/mountinfo", v2Mount},
          {"/sys/fs/cgroup/box/memory.max", Bytes(8)},
          {"/sys/fs/cgroup/box/memory.current", Bytes(9)}},
         uint64_t(-1)},
        {"the first kind, with the memory controller",
         {{"/proc/self/cgroup", "5:cpu:/\n4:memory:/jobs/one\n0::/\n"},
          {"/proc/self/mountinfo", v1Mount + v2Line},
          {"/sys/fs/cgroup/memory/jobs/one/memory.limit_in_bytes", Bytes(200)},
          {"/sys/fs/cgroup/memory/jobs/one/memory.usage_in_bytes", Bytes(100)},
          {"/sys/fs/cgroup/memory/jobs/memory.limit_in_bytes", v1Unlimited},
          {"/sys/fs/cgroup/memory/memory.limit_in_bytes", v1Unlimited}},
         50 * MiB},
        {"the first kind, unlimited",
         {{"/proc/self/cgroup", "4:memory:/jobs/one\n"},
          {"/proc/self/mountinfo", v1Mount},
          {"/sys/fs/cgroup/memory/jobs/one/memory.limit_in_bytes", v1Unlimited},
          {"/sys/fs/cgroup/memory/jobs/one/memory.usage_in_bytes", Bytes(100)}},
         0},
        {"a controller named among others",
         {{"/proc/self/cgroup", "3:cpu,memory:/one\n"},
          {"/proc/self/mountinfo", "30 1 0:25 / /cg rw - cgroup cgroup rw,cpu,memory\n"},
          {"/cg/one/memory.limit_in_bytes", Bytes(30)},
          {"/cg/one/memory.usage_in_bytes", Bytes(10)}},
         10 * MiB},
        {"a mount of a part of the hierarchy, at a path with a blank and a backslash",
         {{"/proc/self/cgroup", "0::/ship/box\n"},
          {"/proc/self/mountinfo",
           "40 1 0:30 /ship /my\\040cgroup\\134s rw - cgroup2 cgroup2 rw\n"},
          {"/my cgroup\\s/box/memory.max", Bytes(12)},
          {"/my cgroup\\s/box/memory.current", Bytes(4)}},
         4 * MiB},
        {"its cgroup the very root of the mount",
         {{"/proc/self/cgroup", "0::/ship\n"},
          {"/proc/self/mountinfo", "40 1 0:30 /ship /cg rw - cgroup2 cgroup2 rw\n"},
          {"/cg/memory.max", Bytes(12)},
          {"/cg/memory.current", Bytes(4)}},
         4 * MiB},
        {"a cgroup no mount reaches",
         {{"/proc/self/cgroup", "0::/elsewhere\n"},
          {"/proc/self/mountinfo", "40 1 0:30 /ship /cg rw - cgroup2 cgroup2 rw\n"},
          {"/cg/memory.max", Bytes(12)},
          {"/cg/memory.current", Bytes(4)}},
         0},
        {"nothing above the mount's top is its cgroup's",
         {{"/proc/self/cgroup", "0::/box\n"},
          {"/proc/self/mountinfo", v2Mount},
          {"/sys/fs/cgroup/box/memory.max", Bytes(64)},
          {"/sys/fs/cgroup/box/memory.current", Bytes(16)},
          {"/sys/fs/memory.max", Bytes(2)},
          {"/sys/fs/memory.current", Bytes(0)}},
         24 * MiB},
        {"files of those names on file systems that are no cgroup's",
         {{"/proc/self/cgroup", "0::/box\n"},
          {"/proc/self/mountinfo", rootMount + "30 1 0:40 / /tmp rw - tmpfs tmpfs rw\n" + v2Line},
          {"/box/memory.max", Bytes(2)},
          {"/tmp/box/memory.max", Bytes(2)},
          {"/tmp/box/memory.current", Bytes(0)},
          {"/sys/fs/cgroup/box/memory.max", Bytes(64)},
          {"/sys/fs/cgroup/box/memory.current", Bytes(16)}},
         24 * MiB},
        {"limits that are no figure: a folder, too large a figure, a unit after it",
         {{"/proc/self/cgroup", "0::/box\n"},
          {"/proc/self/mountinfo", v2Mount},
          {"/sys/fs/cgroup/box/memory.max/", ""},
          {"/sys/fs/cgroup/box/memory.high", "99999999999999999999999\n"},
          {"/sys/fs/cgroup/box/memory.current", Bytes(16)},
          {"/sys/fs/cgroup/memory.max", "64M\n"},
          {"/sys/fs/cgroup/memory.current", Bytes(16)}},
         0},
        {"a hierarchy of the first kind that it is not in",
         {{"/proc/self/cgroup", "0::/\n"},
          {"/proc/self/mountinfo", v1Mount},
          {"/sys/fs/cgroup/memory/memory.limit_in_bytes", Bytes(10)},
          {"/sys/fs/cgroup/memory/memory.usage_in_bytes", Bytes(2)}},
         0},
        {"a mount of its own cgroup before the whole hierarchy's, with a limit above",
         {{"/proc/self/cgroup", "4:memory:/jobs/one\n"},
          {"/proc/self/mountinfo",
           rootMount + "50 1 0:19 /jobs/one /jobbox rw - cgroup cgroup rw,memory\n" + v1Lines},
          {"/jobbox/memory.limit_in_bytes", v1Unlimited},
          {"/sys/fs/cgroup/memory/jobs/one/memory.limit_in_bytes", v1Unlimited},
          {"/sys/fs/cgroup/memory/jobs/memory.limit_in_bytes", Bytes(40)},
          {"/sys/fs/cgroup/memory/jobs/memory.usage_in_bytes", Bytes(8)}},
         16 * MiB},
        {"both kinds, the unified one mounted first",
         {{"/proc/self/cgroup", "4:memory:/jobs/one\n0::/jobs/one\n"},
          {"/proc/self/mountinfo",
           rootMount + "25 1 0:23 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n" + v1Lines},
          {"/sys/fs/cgroup/memory/jobs/one/memory.limit_in_bytes", Bytes(30)},
          {"/sys/fs/cgroup/memory/jobs/one/memory.usage_in_bytes", Bytes(10)}},
         10 * MiB},
    };
    for (const Case& c : cases) {
        SystemTree tree(c.Files);
        const uint64_t expected = c.Limit == 0              ? unbounded
                                  : c.Limit == uint64_t(-1) ? 0
                                                            : std::min(c.Limit, unbounded);
        // Every file read is closed again, and an errno left over from an
        // earlier call is neither an interrupted read of them nor a figure
        // too large.
        for (const int left : {EINTR, ERANGE}) {
            const size_t open = OpenDescriptors();
            errno = left;
            EXPECT_EQ(HostFilesInputLimit(), expected) << c.What << ", errno " << left;
            EXPECT_EQ(OpenDescriptors(), open) << c.What;
        }
    }
}

// Standard input that goes on past what its memory cgroup leaves is read up
// to the limit, and what came is the file: from a file that holds more, and
// from a pipe that has given just that much and stays open, silent.
TEST_F(HostInputTest, TheReadingStopsWellShortOfTheMemoryCgroupsLimit) {
    ScratchFolder folder("input");
    ASSERT_TRUE(folder.Write("big", std::string(5 * MiB, 'y')));
    SystemTree tree({{"/proc/self/cgroup", "0::/box\n"},
                     {"/proc/self/mountinfo", "1 0 0:1 / /sys/fs/cgroup rw - cgroup2 none rw\n"},
                     {"/sys/fs/cgroup/box/memory.max", Bytes(6)},
                     {"/sys/fs/cgroup/box/memory.current", Bytes(2)}});
    for (const bool fromPipe : {false, true}) {
        SCOPED_TRACE(fromPipe ? "a pipe" : "a file");
        HostFilesForgetInput();
        std::unique_ptr<ReplacedInput> input =
            fromPipe ? std::make_unique<ReplacedInput>(ReplacedInput::Kind::Pipe)
                     : std::make_unique<ReplacedInput>(folder.Path("big"));
        ASSERT_TRUE(input->Replaced());
        std::thread writer;
        if (fromPipe) {
            writer = std::thread([&] { input->Write(std::string(2 * MiB, 'y')); });
        }
        OpenFile(first_, "-");
        ASSERT_TRUE(first_.IsOpen);
        const bool ended = ReadsThroughWithin(first_, 1000);
        if (writer.joinable()) {
            writer.join();
        }
        EXPECT_TRUE(ended);
        EXPECT_EQ(LengthOf(first_), 2 * MiB);
        SetPos(first_, 2 * MiB - 1);
        EXPECT_EQ(Read(first_, 10), "y");
        CloseFile(first_);
    }
    EXPECT_TRUE(folder.Remove());
}

// A pipe that gives its bytes a few at a time, with pauses, over many steps
// of the reading: the reading goes on until the pipe ends, and all of them
// are the file.
TEST_F(HostInputTest, ReadsOnUntilASlowPipeEnds) {
    ReplacedInput pipe(ReplacedInput::Kind::Pipe);
    ASSERT_TRUE(pipe.Replaced());
    std::string all;
    for (int piece = 0; piece < 40; ++piece) {
        all += "piece " + std::to_string(piece) + "\n";
    }
    std::thread writer([&] {
        for (size_t at = 0; at < all.size(); at += 9) {
            pipe.Write(all.substr(at, 9));
            usleep(1000);
        }
        pipe.CloseWriter();
    });
    OpenFile(first_, "-");
    const bool opened = first_.IsOpen;
    const bool ended = opened && ReadsThroughWithin(first_, 100000);
    writer.join();
    ASSERT_TRUE(opened);
    EXPECT_TRUE(ended);
    EXPECT_EQ(LengthOf(first_), all.size());
    Rewind(first_);
    EXPECT_EQ(Read(first_, 1000), all);
}

// Each block is a block of its own, and a block freed is given back to the
// C library: a large one (past the most at which it would take the block
// from its heap, 32 MiB), which it maps alone, is unmapped at once.
TEST(HostHeap, AllocatesAndFrees) {
    for (size_t size : {size_t{0}, size_t{1}, size_t{201}}) {
        void* block = HeapAllocate(size);
        void* other = HeapAllocate(size);
        ASSERT_NE(block, nullptr) << size;
        EXPECT_NE(block, other) << size;
        HeapFree(block);
        HeapFree(other);
    }
#if !defined(VUER_TEST_ASAN)
    // AddressSanitizer's allocator stands in for the C library's, whose
    // counts then stay 0.
    const size_t mapped = mallinfo2().hblkhd;
    void* large = HeapAllocate(size_t{64} << 20);
    ASSERT_NE(large, nullptr);
    EXPECT_GT(mallinfo2().hblkhd, mapped);
    HeapFree(large);
    EXPECT_EQ(mallinfo2().hblkhd, mapped);
#endif
}

}  // namespace
