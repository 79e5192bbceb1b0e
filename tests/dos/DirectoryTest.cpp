// Directory over the host's find first/next: which names a DOS file
// pattern yields from a folder made here, in which order, and that the
// caller's transfer area and name array are left alone.
#include "dos/Directory.h"
#include "platform/Dos.h"
#include "platform/host/posixdos/HostDos.h"
#include "platform/host/posixdos/HostNames.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string.h>
#include <algorithm>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// A name far longer than any DOS name.
const std::string LongName(100, 'L');

// A folder of entries made for the test, removed after it:
//   .hidden  A1.TXT  AB.TXT  Data.Bin (70000 bytes)  NOEXT  README.TXT
//   notes.txt  sub/inner.txt  odd/ (names DOS cannot hold)
class DirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name :
             {".hidden", "A1.TXT", "AB.TXT", "NOEXT", "README.TXT", "notes.txt"}) {
            MakeFile(name);
        }
        MakeFile("Data.Bin", std::string(70000, '\0'));
        MakeFolder("sub");
        MakeFile("sub/inner.txt");
        MakeFolder("odd");
        MakeFile("odd/caf\xC3\xA9.txt");
        MakeFile("odd/tab\tname");
        MakeFile("odd/" + LongName);
        DirectoryStartUp();
        HostNamesReset();
    }
    void TearDown() override { EXPECT_TRUE(folder_.Remove()); }

    void MakeFile(const std::string& name, const std::string& bytes = "") {
        ASSERT_TRUE(folder_.Write(name, bytes)) << name;
    }
    void MakeFolder(const std::string& name) { ASSERT_TRUE(folder_.MakeFolder(name)) << name; }

    std::string Path(const std::string& name) const { return folder_.Path(name); }

    // The same path in DOS form: backslashes, drive C.
    std::string DosPath(const std::string& name) const {
        std::string path = "C:" + Path(name);
        std::replace(path.begin(), path.end(), '/', '\\');
        return path;
    }

    ScratchFolder folder_{"dos"};
    const std::string root_ = folder_.Path();
};

// Every name a search yields; checks that FindNext stays false at the end.
Names FindAll(const std::string& pattern) {
    Names names;
    char name[DirectoryNameSize] = "unchanged";
    if (!FindFirst(pattern.c_str(), name)) {
        EXPECT_STREQ(name, "unchanged") << pattern;
        return names;
    }
    names.emplace_back(name);
    while (FindNext(pattern.c_str(), name)) {
        names.emplace_back(name);
    }
    strcpy(name, "unchanged");
    EXPECT_FALSE(FindNext(pattern.c_str(), name)) << pattern;
    EXPECT_FALSE(FindNext(pattern.c_str(), name)) << pattern;
    EXPECT_STREQ(name, "unchanged") << pattern;
    return names;
}

const Names Everything = {".",     "..",         "HIDDEN~1",  "A1.TXT", "AB.TXT", "Data.Bin",
                          "NOEXT", "README.TXT", "notes.txt", "odd",    "sub"};

TEST_F(DirectoryTest, YieldsTheMatchingNamesInNameOrder) {
    struct Case {
        const char* pattern;
        Names expected;
    };
    const Case cases[] = {
        {"*.*", Everything},
        {"*", {".", "..", "HIDDEN~1", "NOEXT", "odd", "sub"}},  // no extension only
        {"*.TXT", {"A1.TXT", "AB.TXT", "README.TXT", "notes.txt"}},
        {"*.txt", {"A1.TXT", "AB.TXT", "README.TXT", "notes.txt"}},
        {"a?.txt", {"A1.TXT", "AB.TXT"}},
        {"?.TXT", {}},
        {"A??.TXT", {"A1.TXT", "AB.TXT"}},  // "?" also matches nothing at the end
        {"R*.*", {"README.TXT"}},
        {"NOEXT.*", {"NOEXT"}},
        {"noext", {"NOEXT"}},
        {"*.bin", {"Data.Bin"}},
        {".*", {}},
        {".hidden", {"HIDDEN~1"}},
        {"hidden~1", {"HIDDEN~1"}},
        {".", {"."}},
        {"..", {".."}},
        {"sub", {"sub"}},
        {"SUB/*.*", {".", "..", "inner.txt"}},
        {"nothing.*", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindAll(Path(c.pattern)), c.expected) << c.pattern;
    }
}

TEST_F(DirectoryTest, TakesDosPathsAndDrives) {
    struct Case {
        std::string pattern;
        Names expected;
    };
    const Case cases[] = {
        {DosPath("*.TXT"), {"A1.TXT", "AB.TXT", "README.TXT", "notes.txt"}},
        {"c" + DosPath("sub\\*.*").substr(1), {".", "..", "inner.txt"}},
        {Path("sub") + "\\inner.*", {"inner.txt"}},
        {"D" + DosPath("*.*").substr(1), {}},
        {"z:" + Path("*.*"), {}},
        {Path("nowhere/*.*"), {}},
        {Path("A1.TXT/*.*"), {}},
        {Path("s*/*.*"), {}},
        {Path("su?\\*.*"), {}},
        {Path("sub/"), {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindAll(c.pattern), c.expected) << c.pattern;
    }
}

TEST_F(DirectoryTest, SearchesTheCurrentDirectoryWithoutAPath) {
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(Path("sub").c_str()), 0);
    const Names plain = FindAll("*.*");
    const Names drive = FindAll("C:*.*");
    const Names parent = FindAll("..\\*.TXT");
    ASSERT_EQ(chdir(saved), 0);
    EXPECT_EQ(plain, Names({".", "..", "inner.txt"}));
    EXPECT_EQ(drive, plain);
    EXPECT_EQ(parent, Names({"A1.TXT", "AB.TXT", "README.TXT", "notes.txt"}));
}

// The Linux root is the drive's root, which holds no "." and no "..", by
// whichever path it is reached.
// A pattern DOS refuses, a drive alone or wildcards in the path, finds
// nothing, even where a Linux name is the very text of it.
TEST_F(DirectoryTest, RefusesWhatDosRefusesWhateverLinuxNamesHold) {
    MakeFolder("linux");
    MakeFolder("linux/s*");
    MakeFile("linux/s*/in.txt");
    MakeFile("linux/c:");
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(Path("linux").c_str()), 0);
    const Names drive = FindAll("C:");
    const Names wild = FindAll("s*/*.*");
    ASSERT_EQ(chdir(saved), 0);
    EXPECT_EQ(drive, Names());
    EXPECT_EQ(wild, Names());
    EXPECT_EQ(FindAll(Path("linux/s*/*.*")), Names());
}

TEST_F(DirectoryTest, TheRootHasNoDotEntries) {
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir("/"), 0);
    const Names current = FindAll("*.*");
    const Names drive = FindAll("C:*.*");
    const Names dots = FindAll("C:.");
    ASSERT_EQ(chdir(saved), 0);
    const Names root = FindAll("\\*.*");
    EXPECT_NE(std::find(root.begin(), root.end(), "tmp"), root.end());
    for (const Names& names : {root, current, drive}) {
        EXPECT_EQ(std::count(names.begin(), names.end(), "."), 0);
        EXPECT_EQ(std::count(names.begin(), names.end(), ".."), 0);
    }
    for (const char* pattern : {"C:\\*.*", "/*.*", "\\tmp\\..\\*.*", "/..\\*.*"}) {
        EXPECT_EQ(FindAll(pattern), root) << pattern;
    }
    EXPECT_EQ(current, root);
    EXPECT_EQ(drive, root);
    EXPECT_EQ(dots, Names());
    EXPECT_EQ(FindAll("\\.."), Names());
}

TEST_F(DirectoryTest, NamesDosCannotHoldComeAsTheirDosNames) {
    EXPECT_EQ(FindAll(Path("odd/*.*")), Names({".", "..", "LLLLLL~1", "CAF~1.TXT", "TABNAM~1"}));
}

TEST_F(DirectoryTest, NeverWritesPastTheNameArray) {
    struct {
        char name[DirectoryNameSize];
        char guard[16];
    } area;
    memset(&area, '#', sizeof area);
    ASSERT_TRUE(FindFirst(Path("odd/LL*").c_str(), area.name));
    EXPECT_EQ(std::string(area.name), "LLLLLL~1");
    EXPECT_EQ(std::string(area.guard, sizeof area.guard), std::string(sizeof area.guard, '#'));
}

TEST_F(DirectoryTest, PutsTheCallersTransferAreaBack) {
    uint8_t mine[DosDtaSize];
    memset(mine, 0xA5, sizeof mine);
    DosSetDta(mine);
    char name[DirectoryNameSize] = "unchanged";
    auto untouched = [&] {
        return DosGetDta() == mine &&
               std::all_of(mine, mine + sizeof mine, [](uint8_t b) { return b == 0xA5; });
    };

    EXPECT_TRUE(FindFirst(Path("A?.TXT").c_str(), name));
    EXPECT_TRUE(untouched());
    EXPECT_TRUE(FindNext(nullptr, name));
    EXPECT_TRUE(untouched());
    EXPECT_FALSE(FindNext(nullptr, name));
    EXPECT_TRUE(untouched());
    strcpy(name, "unchanged");
    EXPECT_FALSE(FindFirst(Path("nowhere/*.*").c_str(), name));
    EXPECT_TRUE(untouched());
    EXPECT_STREQ(name, "unchanged");
    DosSetDta(nullptr);
}

TEST_F(DirectoryTest, ANewSearchEndsThePreviousOne) {
    char name[DirectoryNameSize];
    ASSERT_TRUE(FindFirst(Path("*.*").c_str(), name));
    ASSERT_TRUE(FindFirst(Path("A?.TXT").c_str(), name));
    EXPECT_STREQ(name, "A1.TXT");
    ASSERT_TRUE(FindNext(nullptr, name));
    EXPECT_STREQ(name, "AB.TXT");
    EXPECT_FALSE(FindNext(nullptr, name));

    // A failed first search leaves nothing to continue.
    ASSERT_TRUE(FindFirst(Path("*.*").c_str(), name));
    EXPECT_FALSE(FindFirst(Path("nothing.*").c_str(), name));
    EXPECT_FALSE(FindNext(nullptr, name));

    // After start-up no search is in progress.
    ASSERT_TRUE(FindFirst(Path("*.*").c_str(), name));
    DirectoryStartUp();
    EXPECT_FALSE(FindNext(nullptr, name));
}

uint16_t Word(const uint8_t* at) {
    return static_cast<uint16_t>(at[0] | at[1] << 8);
}

TEST_F(DirectoryTest, HostFillsTheTransferAreaAsDosDoes) {
    struct Case {
        const char* name;
        uint8_t attribute;
        uint32_t size;
        const char* shown;
    };
    const Case cases[] = {
        {"sub", 0x10, 0, "sub"},
        {".hidden", 0x02, 0, "HIDDEN~1"},
        {"Data.Bin", 0x00, 70000, "Data.Bin"},
        {"..", 0x10, 0, ".."},
    };
    // An area the caller never cleared: the bytes the search does not use
    // hold what they held.
    uint8_t area[DosDtaSize];
    memset(area, 0xA5, sizeof area);
    DosSetDta(area);
    for (const Case& c : cases) {
        ASSERT_TRUE(DosFindFirst(Path(c.name).c_str(), 0x16)) << c.name;
        EXPECT_EQ(area[21], c.attribute) << c.name;
        EXPECT_EQ(Word(area + 26) | uint32_t{Word(area + 28)} << 16, c.size) << c.name;
        EXPECT_STREQ(reinterpret_cast<char*>(area + DosDtaNameOffset), c.shown);
        const uint16_t date = Word(area + 24);
        EXPECT_GE((date >> 5) & 15, 1) << c.name;  // month
        EXPECT_GE(date & 31, 1) << c.name;         // day
    }

    // Without the hidden and subdirectory bits only ordinary files come.
    Names plain;
    for (bool found = DosFindFirst(Path("*.*").c_str(), 0); found; found = DosFindNext()) {
        plain.emplace_back(reinterpret_cast<char*>(area + DosDtaNameOffset));
    }
    EXPECT_EQ(plain, Names({"A1.TXT", "AB.TXT", "Data.Bin", "NOEXT", "README.TXT", "notes.txt"}));

    // The search goes on only in the area that holds it, and a new search
    // in another area ends it there.
    uint8_t other[DosDtaSize] = {};
    ASSERT_TRUE(DosFindFirst(Path("*.*").c_str(), 0x16));
    DosSetDta(other);
    EXPECT_FALSE(DosFindNext());
    DosSetDta(area);
    EXPECT_TRUE(DosFindNext());
    DosSetDta(other);
    ASSERT_TRUE(DosFindFirst(Path("*.*").c_str(), 0x16));
    DosSetDta(area);
    EXPECT_FALSE(DosFindNext());
    DosSetDta(other);
    EXPECT_TRUE(DosFindNext());
    DosSetDta(nullptr);
    EXPECT_FALSE(DosFindNext());
    EXPECT_FALSE(DosFindFirst(Path("*.*").c_str(), 0x16));
}

// The DOS packing of a time and a date of last write.
uint16_t DosTime(int hour, int minute, int second) {
    return static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2);
}
uint16_t DosDate(int year, int month, int day) {
    return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
}

// The entry's time of last write in local time, here UTC, with the years
// DOS cannot hold brought to 1980 and 2107; a link that leads nowhere is
// described as the link itself.
TEST(HostDos, PacksTheTimeOfLastWrite) {
    const char* savedZone = getenv("TZ");
    const std::string zone = savedZone != nullptr ? savedZone : "";
    setenv("TZ", "UTC0", 1);
    tzset();

    ScratchFolder folder("dosdate");
    struct Case {
        const char* name;
        time_t when;  // seconds since 1970 in UTC
        uint8_t attribute;
        uint16_t time;
        uint16_t date;
    };
    const Case cases[] = {
        {"JUNE.TXT", 961076731, 0x00, DosTime(13, 45, 31), DosDate(2000, 6, 15)},
        {"OLD.TXT", 162864000, 0x00, DosTime(0, 0, 0), DosDate(1980, 3, 1)},
        {"LATE.TXT", 4449513598, 0x00, DosTime(23, 59, 58), DosDate(2107, 12, 31)},
        {".gone", 981173106, 0x02, DosTime(4, 5, 6), DosDate(2001, 2, 3)},
    };
    for (const Case& c : cases) {
        const std::string path = folder.Path(c.name);
        if (c.name[0] == '.') {
            ASSERT_EQ(symlink("nowhere", path.c_str()), 0);
        } else {
            ASSERT_TRUE(folder.Write(c.name, "text"));
        }
        const struct timespec times[2] = {{c.when, 0}, {c.when, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << c.name;
    }
    uint8_t area[DosDtaSize];
    DosSetDta(area);
    for (const Case& c : cases) {
        ASSERT_TRUE(DosFindFirst(folder.Path(c.name).c_str(), 0x16)) << c.name;
        EXPECT_EQ(area[21], c.attribute) << c.name;
        EXPECT_EQ(Word(area + 22), c.time) << c.name;
        EXPECT_EQ(Word(area + 24), c.date) << c.name;
    }
    DosSetDta(nullptr);

    if (savedZone != nullptr) {
        setenv("TZ", zone.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
    EXPECT_TRUE(folder.Remove());
}

TEST(HostDos, BuildsTheCommandTailFromWholeWords) {
    // Each word behind a blank, as many whole words as fit in 126
    // characters, up to the first that does not; the carriage return
    // follows them.
    const std::string a = "first.txt";
    struct Case {
        std::vector<std::string> words;
        std::string expected;
    };
    const Case cases[] = {
        {{a, std::string(60, 'b'), std::string(60, 'c')}, " " + a + " " + std::string(60, 'b')},
        {{std::string(125, 'x')}, " " + std::string(125, 'x')},
        {{std::string(126, 'x'), "y"}, ""},
        {{a, std::string(126 - 2 - a.size(), 'z')},
         " " + a + " " + std::string(126 - 2 - a.size(), 'z')},
        {{}, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> text = c.words;
        std::vector<char*> words;
        for (std::string& word : text) {
            words.push_back(word.data());
        }
        HostDosSetArguments(static_cast<int>(words.size()), words.data());
        const uint8_t* tail = DosCommandTail();
        ASSERT_EQ(tail[0], c.expected.size());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(tail + 1), tail[0]), c.expected);
        EXPECT_EQ(tail[1 + tail[0]], 0x0D);

        // The words themselves are all given, whatever the tail holds.
        uint16_t count = 0;
        const char* const* given = nullptr;
        ASSERT_TRUE(DosCommandWords(count, given));
        ASSERT_EQ(count, c.words.size());
        for (size_t i = 0; i < c.words.size(); ++i) {
            EXPECT_EQ(given[i], c.words[i]);
        }
    }
    HostDosSetArguments(0, nullptr);
}

}  // namespace
