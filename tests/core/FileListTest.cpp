// The file list and switching between files.

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>

#include "CoreTest.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VUER_TEST_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VUER_TEST_ASAN 1
#endif

class FileListTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            MakeFile(name, std::string(name) + " " + NumberedLines(60));
    }
    // The names the list holds, in order.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (FileEntry* e = Files.FileList; e != nullptr; e = e->next)
            names.push_back(std::string(e->name, TextLength(e->name, EntryNameSize)));
        return names;
    }
    std::string Offer(const std::string& name) { return "-- Next File: " + name + "   (Y/N) --"; }
};

TEST_F(FileListTest, BuildsEntriesInCommandLineOrder) {
    StartOn({"a.txt", "b.txt", "c.txt"});
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    for (FileEntry* e = Files.FileList; e != nullptr; e = e->next) {
        if (e == Files.CurrentEntry)
            continue;
        EXPECT_EQ(e->savedBlock, 1u);
        EXPECT_EQ(e->savedPos, 1);
        EXPECT_TRUE(e->savedAtTop);
    }
    EXPECT_EQ(ScreenRow(1), "a.txt line 1");
    EXPECT_EQ(TestTerminal::Calls(), (std::vector<std::string>{"InitScreen", "InitKeyboard"}));
}

// A name is held whole up to the platform's longest name, and a file whose
// name is only the first 80 characters of it is not the one shown.
TEST_F(FileListTest, LongNamesAreHeldWholeAndOpenTheirOwnFile) {
    const std::string longName = std::string(120, 'n') + ".txt";
    MakeFile(longName, "the long one\n");
    MakeFile(longName.substr(0, 80), "its first 80 characters\n");
    StartOn({longName});
    EXPECT_EQ(ScreenRow(1), "the long one");
    EXPECT_EQ(Names(), std::vector<std::string>{longName});
    // The status row cuts the name as it cuts any text.
    EXPECT_EQ(ScreenRow(25), ("-- Looking at: " + longName).substr(0, 80));
}

// A name longer than any the platform opens is refused; what it holds of it
// is never opened in its place.
TEST_F(FileListTest, NameTooLongToHoldIsRefusedNotOpenedAsItsPrefix) {
    // A file whose path is exactly as long as the longest name, in nested
    // folders, and an argument that goes on past it.
    std::string path;
    while (path.size() + 201 < LongestFileName) {
        path += std::string(200, 'd');
        ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        path += "/";
    }
    path += std::string(LongestFileName - path.size(), 'f');
    ASSERT_EQ(path.size(), LongestFileName);
    MakeFile(path, "prefix\n");
    FileEntry* entry = MakeEntry(path.c_str(), path.size() + 1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(std::string(entry->name), path);
    HeapFree(entry);

    // Held cut, it opens nothing, even in a record that said it was open
    // (Next File's record is new, its flag not yet set).
    entry = MakeEntry((path + "x").c_str(), path.size() + 2);
    ASSERT_NE(entry, nullptr);
    FileRecord stale = {-1, true};
    OpenEntryFile(stale, entry->name);
    EXPECT_FALSE(stale.IsOpen);
    HeapFree(entry);

    StartOn({path + "x"});
    EXPECT_EQ(Files.FileList, nullptr);
    EXPECT_EQ(ScreenRow(1), ("Cannot Open " + path).substr(0, 80));
    EXPECT_TRUE(TestTerminal::Calls().empty());
}

// An entry holds its name and nothing of what follows the name's end in the
// text it came from.
TEST_F(FileListTest, EntryHoldsTheNameAndNothingAfterIt) {
    std::string text = std::string("ab\0", 3) + std::string(EntryNameSize, 'z');
    FileEntry* entry = MakeEntry(text.c_str(), text.size());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(std::string(entry->name, EntryNameSize), "ab" + std::string(EntryNameSize - 2, '\0'));
    HeapFree(entry);
}

TEST_F(FileListTest, MissingFirstNameIsDropped) {
    StartOn({"missing.txt", "b.txt", "c.txt"});
    EXPECT_EQ(Names(), (std::vector<std::string>{"b.txt", "c.txt"}));
    EXPECT_EQ(ScreenRow(1), "b.txt line 1");
    TestTerminal::PushKeys("nnnY");
    Run(DoNextFile);
    EXPECT_EQ(ScreenRow(1), "b.txt line 1");  // c, b, c, then b accepted
    EXPECT_EQ(Files.CurrentEntry, Files.FileList);
}

TEST_F(FileListTest, NoFileOpensWritesALineForEachName) {
    StartOn({"x1", "x2", "x3"});
    EXPECT_EQ(Files.FileList, nullptr);
    EXPECT_EQ(ScreenRow(1), "Cannot Open x1");
    EXPECT_EQ(ScreenRow(2), "Cannot Open x2");
    EXPECT_EQ(ScreenRow(3), "Cannot Open x3");
    EXPECT_TRUE(TestTerminal::Calls().empty());
}

// An entry removed gives its memory back: on MS-DOS the entries share the
// program's small heap, which a list that keeps what it dropped would use
// up. Twenty start-ups on a full command line of names that do not open
// leave the heap in use as the first left it, give or take one list.
TEST_F(FileListTest, RemovedEntriesGiveTheirMemoryBack) {
    std::vector<std::string> names;
    for (int i = 1; i <= MaxArgs; ++i)
        names.push_back("missing" + std::to_string(i));
    StartOn(names);
    ASSERT_EQ(ArgCount, MaxArgs);
    const size_t first = mallinfo2().uordblks;
    for (int i = 2; i <= 20; ++i)
        StartOn(names);
    const size_t last = mallinfo2().uordblks;
    EXPECT_EQ(Files.FileList, nullptr);
    EXPECT_LT(last, first + MaxArgs * sizeof(FileEntry))
        << "bytes in use after the first start-up " << first << ", after the last " << last;
}

TEST_F(FileListTest, OffersCycleThroughTheListAndWrap) {
    StartOn({"a.txt", "b.txt", "c.txt"});
    TestTerminal::PushKeys("nnxny");
    Run(DoNextFile);
    // Every key but Y and carriage return moves on; the viewed file itself is
    // offered when the cycle reaches it.
    std::vector<std::string> offers;
    for (const std::string& text : TestTerminal::StatusHistory())
        if (text.find("Next File") != std::string::npos)
            offers.push_back(text);
    EXPECT_EQ(offers, (std::vector<std::string>{Offer("b.txt"), Offer("c.txt"), Offer("a.txt"),
                                                Offer("b.txt"), Offer("c.txt")}));
    EXPECT_EQ(ScreenRow(1), "c.txt line 1");

    // Viewing the last file, the first offer is the first file.
    TestTerminal::PushKey('\r');
    Run(DoNextFile);
    EXPECT_EQ(ScreenRow(1), "a.txt line 1");
}

TEST_F(FileListTest, OneFileListHasNoNextFile) {
    StartOn({"a.txt"});
    for (int i = 0; i < 2; ++i) {
        Run(DoNextFile);
        EXPECT_EQ(ScreenRow(25), "-- No Next File --");
        EXPECT_EQ(TestTerminal::Bells(), i + 1);
    }
    EXPECT_EQ(TestTerminal::KeysMissing(), 0);
}

TEST_F(FileListTest, FailingCandidateIsRemovedAndTheViewKept) {
    StartOn({"a.txt", "b.txt", "c.txt"});
    Run(DoNextScreen);
    ASSERT_EQ(unlink("c.txt"), 0);
    TestTerminal::PushKeys("ny");  // b declined, c accepted
    Run(DoNextFile);
    EXPECT_EQ(ScreenRow(25), "-- Cannot Open c.txt.  Removing from File List. --");
    EXPECT_EQ(TestTerminal::Bells(), 1);
    EXPECT_EQ(ScreenRow(1), "line 25");  // still a.txt's second page
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "b.txt"}));

    // Later offers skip it; the declined b is still offered.
    TestTerminal::PushKeys("y");
    Run(DoNextFile);
    EXPECT_EQ(ScreenRow(1), "b.txt line 1");
}

TEST_F(FileListTest, FileEnteredAgainShowsTheSameTopLine) {
    StartOn({"a.txt", "b.txt"});
    Run(DoNextScreen);
    Run(DoBackLine);
    Run(DoBackLine);
    ASSERT_EQ(ScreenRow(1), "line 23");
    Run(DoMoveRight);
    Run(DoMoveLeft);
    TestTerminal::PushKeys("y");
    Run(DoNextFile);
    EXPECT_EQ(ScreenRow(1), "b.txt line 1");
    Run(DoMoveRight);  // the shift is the display's, not the file's
    TestTerminal::PushKeys("y");
    Run(DoNextFile);
    EXPECT_EQ(Page.ShiftColumns, 8);
    Run(DoMoveLeft);
    EXPECT_EQ(ScreenRow(1), "line 23");
    EXPECT_FALSE(Page.AtTop);

    // A file left on its first page comes back with the top flag.
    TestTerminal::PushKeys("y");
    Run(DoNextFile);
    EXPECT_TRUE(Page.AtTop);
    EXPECT_EQ(ScreenRow(1), "b.txt line 1");

    // Left at its top after it was left further on, it comes back at its
    // top, not where it was left before.
    TestTerminal::PushKeys("y");
    Run(DoNextFile);
    ASSERT_EQ(ScreenRow(1), "line 23");
    Run(DoBeginFile);
    TestTerminal::PushKeys("y");
    Run(DoNextFile);
    TestTerminal::PushKeys("y");
    Run(DoNextFile);
    EXPECT_EQ(ScreenRow(1), "a.txt line 1");
    EXPECT_TRUE(Page.AtTop);
    EXPECT_EQ(Window.BlockNumber, 1u);
}

// The same when the place it was left at before lies in a later block: the
// top it is left at is the first block's first byte.
TEST_F(FileListTest, FileLeftAtItsTopComesBackAtItsTopFromALaterBlock) {
    MakeFile("long.txt", NumberedLines(3000));
    StartOn({"long.txt", "b.txt"});
    Run(DoEndFile);
    TestTerminal::PushKeys("y");
    Run(DoNextFile);
    TestTerminal::PushKeys("y");
    Run(DoNextFile);
    ASSERT_EQ(ScreenRow(24), "line 3000");
    Run(DoBeginFile);
    TestTerminal::PushKeys("y");
    Run(DoNextFile);
    TestTerminal::PushKeys("y");
    Run(DoNextFile);
    EXPECT_EQ(ScreenRow(1), "line 1");
    EXPECT_EQ(ScreenRow(24), "line 24");
    EXPECT_TRUE(Page.AtTop);
    EXPECT_EQ(ScreenRow(25), StatusFor("long.txt", 1));
}

TEST_F(FileListTest, AcceptingTheViewedFileShowsTheSameScreen) {
    StartOn({"a.txt", "b.txt"});
    Run(DoNextScreen);
    TestTerminal::PushKeys("ny");  // b declined, a itself accepted
    Run(DoNextFile);
    EXPECT_EQ(ScreenRow(1), "line 25");
    EXPECT_EQ(Files.CurrentEntry, Files.FileList);
}

// Each file left is closed: switching to and fro holds one file open, so a
// long session never runs out of descriptors.
TEST_F(FileListTest, SwitchingClosesTheFileLeft) {
    StartOn({"a.txt", "b.txt"});
    auto open = [] {
        int n = 0;
        if (DIR* folder = opendir("/proc/self/fd")) {
            while (readdir(folder) != nullptr)
                ++n;
            closedir(folder);
        }
        return n;
    };
    const int before = open();
    for (int i = 0; i < 6; ++i) {
        TestTerminal::PushKeys("y");
        Run(DoNextFile);
    }
    EXPECT_EQ(ScreenRow(1), "a.txt line 1");
    EXPECT_EQ(open(), before);
}

// A typed name that opens when no memory is left for its entry: the file
// is closed again and the name refused, as one that does not open. The
// memory is used up in a child process of the test, under a limit on its
// address space, leaving room for small blocks but none for an entry. (Not
// under AddressSanitizer, whose allocator stops the program instead of
// answering that no memory is left.)
#if !defined(VUER_TEST_ASAN)
TEST_F(FileListTest, NewFileWithoutMemoryForItsEntryClosesTheFile) {
    StartOn({"a.txt"});
    TestTerminal::PushKeys("c.txt\r");
    auto child = [&] {
        auto descriptors = [] {
            int n = 0;
            for (int fd = 0; fd < 1024; ++fd)
                n += fcntl(fd, F_GETFD) != -1;
            return n;
        };
        long pages = 0;
        if (FILE* statm = fopen("/proc/self/statm", "r")) {
            if (fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            fclose(statm);
        }
        const rlimit limit = {rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (32u << 20),
                              RLIM_INFINITY};
        if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(2);
        // Every block an entry fits in is taken first, then every smaller
        // one of 4 KB; then some of those are given back, each between two
        // taken ones, so that none grows by joining a neighbour: room for
        // small blocks, none for an entry.
        std::vector<char*> held;
        held.reserve(1 << 17);
        for (size_t size : {sizeof(FileEntry), size_t(4096)}) {
            while (held.size() < held.capacity()) {
                char* block = static_cast<char*>(malloc(size));
                if (block == nullptr)
                    break;
                held.push_back(block);
            }
        }
        if (held.size() == held.capacity())
            _exit(3);
        std::sort(held.begin(), held.end());
        auto end = [](char* block) { return block + malloc_usable_size(block) + 8; };
        for (size_t i = 1; i + 1 < held.size(); i += 2) {
            if (end(held[i - 1]) == held[i] && end(held[i]) == held[i + 1] &&
                malloc_usable_size(held[i]) < sizeof(FileEntry))
                free(held[i]);
        }
        const int before = descriptors();
        DoNewFile(ViewFile, BlockBuffer, BufferPos);
        const bool closed = descriptors() == before;
        const bool refused = ScreenRow(25) == "-- Cannot Open c.txt --";
        _exit(closed && refused ? 0 : 1);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(ScreenRow(1), "a.txt line 1");
}
#endif

TEST_F(FileListTest, ViewedFileThatCannotBeReopenedStaysViewed) {
    StartOn({"a.txt", "b.txt"});
    Run(DoNextScreen);
    ASSERT_EQ(unlink("a.txt"), 0);  // still open, but its name is gone
    TestTerminal::PushKeys("ny");
    Run(DoNextFile);
    EXPECT_EQ(ScreenRow(25), "-- Cannot Open a.txt --");
    EXPECT_EQ(TestTerminal::Bells(), 1);
    EXPECT_EQ(ScreenRow(1), "line 25");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "b.txt"}));
    Run(DoNextLine);
    EXPECT_EQ(ScreenRow(1), "line 26");
}

TEST_F(FileListTest, NewFileOpensATypedName) {
    StartOn({"a.txt"});
    TestTerminal::PushKeys("c.txt\r");
    Run(DoNewFile);
    EXPECT_EQ(ScreenRow(1), "c.txt line 1");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "c.txt"}));

    // A name already in the list gets a second entry; NextFile offers both.
    TestTerminal::PushKeys("a.txt\r");
    Run(DoNewFile);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "c.txt", "a.txt"}));
    TestTerminal::PushKeys("nny");
    Run(DoNextFile);
    EXPECT_EQ(Files.CurrentEntry->next, nullptr);
}

TEST_F(FileListTest, NewFileThatDoesNotOpenChangesNothing) {
    StartOn({"a.txt"});
    Run(DoNextScreen);
    TestTerminal::PushKeys("nope.txt\r");
    Run(DoNewFile);
    EXPECT_EQ(ScreenRow(25), "-- Cannot Open nope.txt --");
    EXPECT_EQ(TestTerminal::Bells(), 1);
    EXPECT_EQ(ScreenRow(1), "line 25");
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt"}));

    // An empty answer is a name that does not open; a folder does not either.
    TestTerminal::PushKeys("\r");
    Run(DoNewFile);
    EXPECT_EQ(ScreenRow(25), "-- Cannot Open  --");
    TestTerminal::PushKeys(".\r");
    Run(DoNewFile);
    EXPECT_EQ(ScreenRow(25), "-- Cannot Open . --");
}
