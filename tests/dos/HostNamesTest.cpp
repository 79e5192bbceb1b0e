// The DOS names of a host folder: which names DOS holds as they are, the
// names made for the others and their numbers, DOS pattern matching, and
// DOS paths leading to host paths.
#include "platform/host/posixdos/HostDos.h"
#include "platform/host/posixdos/HostNames.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

TEST(HostNames, TellsValidEightThreeNames) {
    struct Case {
        const char* name;
        bool valid;
    };
    const Case cases[] = {
        {"README.TXT", true},   {"short.txt", true},    {"NOEXT", true},      {"A", true},
        {"12345678.123", true}, {"~$#&!'().@^_", true}, {"X~1.{}`", true},    {".", true},
        {"..", true},           {"123456789", false},   {"NAME.TEXT", false}, {"a.b.c", false},
        {".profile", false},    {"name.", false},       {"", false},          {"with space", false},
        {"plus+.txt", false},   {"semi;.txt", false},   {"eq=.txt", false},   {"br[a].txt", false},
        {"comma,.txt", false},  {"caf\xC3\xA9", false}, {"tab\tx", false},    {"...", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsDosName(c.name), c.valid) << '"' << c.name << '"';
    }
}

TEST(HostNames, MakesDosNamesFromLongNames) {
    struct Case {
        const char* name;
        unsigned n;
        const char* made;
    };
    const Case cases[] = {
        {"averylongname.text", 1, "AVERYL~1.TEX"},
        {"averylongname.text", 2, "AVERYL~2.TEX"},
        {"averylongname.text", 10, "AVERY~10.TEX"},
        {"averylongname.text", 123456, "A~123456.TEX"},
        {"archive.tar.gz", 1, "ARCHIV~1.GZ"},  // the last extension
        {".profile", 1, "PROFIL~1"},           // a leading dot begins none
        {"with space.txt", 1, "WITHSP~1.TXT"},
        {"a+b=c[1].t;x", 1, "ABC1~1.TX"},  // refused characters left out
        {"caf\xC3\xA9.txt", 1, "CAF~1.TXT"},
        {"name.", 1, "NAME~1"},
        // Of a name DOS keeps no character of, "_" stands before the number.
        {"\xC3\xA9\xC3\xA9", 3, "_~3"},
        {"\x1B", 1, "_~1"},
        {"\xE6\xBC\xA2\xE5\xAD\x97.txt", 2, "_~2.TXT"},  // CJK
        {"\xF0\x9F\x98\x80", 12, "_~12"},                // an emoji
        {"+.;", 1, "_~1"},
        {"\x1B", 1234567, "~1234567"},  // no room left for it
        {"Mixed.Case.Html", 4, "MIXEDC~4.HTM"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MadeDosName(c.name, c.n), c.made) << c.name << " " << c.n;
    }
}

TEST(HostNames, MatchesPatternsAsDosDoes) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    const std::string longExtension = "A." + std::string(300, 'X');
    const Case cases[] = {
        // "*" fills the rest of its part; what follows it in the part is ignored.
        {"*.*", "NOEXT", true},
        {"*.*", "A.B", true},
        {"*.*", ".", true},
        {"*", "NOEXT", true},
        {"*", "A.TXT", false},
        {"*.", "NOEXT", true},
        {"*.", "..", true},
        {"*.", "B.C", false},
        {"*A.TXT", "ZZZ.TXT", true},
        {"A*.T*X", "ABC.TQQ", true},
        // "?" is any one character, or nothing at the end of its part.
        {"????????.???", "A.B", true},
        {"????????.???", "NOEXT", true},
        {"????????.???", "12345678.123", true},
        {"?.TXT", "A.TXT", true},
        {"?.TXT", "AB.TXT", false},
        {"A??.TXT", "A1.TXT", true},
        {"A?B.TXT", "A.TXT", false},
        {"NOEXT.?", "NOEXT", true},
        // A missing extension matches only an empty one.
        {"NOEXT.", "NOEXT", true},
        {"NOEXT", "NOEXT", true},
        {"B", "B.C", false},
        {"B.C", "b.c", true},
        {"short.TXT", "SHORT.txt", true},
        // Parts longer than 8.3 are cut as DOS cuts them.
        {"AVERYLONGNAME.TEXT", "AVERYLON.TEX", true},
        {"AVERYL~1.TEX", "AVERYL~1.TEX", true},
        {"averyl~?.*", "AVERYL~2.TEX", true},
        // "." and ".." are names of their own; more dots match nothing.
        {".", ".", true},
        {".", "..", false},
        {"..", "..", true},
        {".*", ".", false},
        {"a.b.c", "A.B", false},
        {"*.*", "README.TXT", true},
        {"*.*.*", "README.TXT", false},
        {"*.*", "A.B.C", false},  // in the name as in the pattern
        {"README.TXT.BAK", "README.TXT", false},
        {longExtension.c_str(), "A.XXX", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DosNameMatches(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
    }
}

// A folder made for each test, removed after it; no name made before.
class HostNamesFolder : public ::testing::Test {
protected:
    void SetUp() override { HostNamesReset(); }
    void TearDown() override { EXPECT_TRUE(folder_.Remove()); }
    std::string Path(const std::string& name) const { return folder_.Path(name); }
    void Make(const std::string& name) { ASSERT_TRUE(folder_.Write(name, "")) << name; }
    void Folder(const std::string& name) { ASSERT_TRUE(folder_.MakeFolder(name)) << name; }

    // The DOS names of the folder's entries, "." and ".." left out.
    Names DosNames(const std::string& folder = "") {
        std::vector<FolderEntry> entries;
        EXPECT_TRUE(ListFolder(folder.empty() ? root_ : Path(folder), entries));
        Names names;
        for (const FolderEntry& entry : entries) {
            if (entry.Real != "." && entry.Real != "..") {
                names.push_back(entry.Dos);
            }
        }
        return names;
    }

    ScratchFolder folder_{"names"};
    const std::string root_ = folder_.Path();
};

TEST_F(HostNamesFolder, NumbersMadeNamesUniquelyAndKeepsThemForTheRun) {
    for (const char* name :
         {"averylongname.text", "averylongname.textile", "AVERYL~2.TEX", "b.c"}) {
        Make(name);
    }
    // In name order; the number a name of its own holds is passed over.
    EXPECT_EQ(DosNames(), Names({"AVERYL~2.TEX", "AVERYL~1.TEX", "AVERYL~3.TEX", "b.c"}));

    // A name that sorts first, made later, gets the next free number, and
    // a removed name's number is not given again; the others keep theirs.
    Make("averylongname.tex0");
    ASSERT_EQ(unlink(Path("averylongname.textile").c_str()), 0);
    Make("averylongname.textile2");
    EXPECT_EQ(DosNames(),
              Names({"AVERYL~2.TEX", "AVERYL~4.TEX", "AVERYL~1.TEX", "AVERYL~5.TEX", "b.c"}));

    // The same folder by another path shares its names.
    EXPECT_EQ(DosNames("."), DosNames());
}

// A made name passes over every name it could be taken for: a name of the
// folder's own in any case, and a name made for another group of names
// whose number has cut its stem to the same characters. Each folder numbers
// its names for itself, and a reset forgets them all, as a new run does.
TEST_F(HostNamesFolder, MadeNamesPassOverEveryNameTheyCouldBeTakenFor) {
    Folder("own");
    Make("own/longna~1.txt");
    Make("own/long name.txt");
    EXPECT_EQ(DosNames("own"), Names({"LONGNA~2.TXT", "longna~1.txt"}));

    // Ten names made from ABCDE, then ten from ABCDEF, whose tenth number
    // leaves the same five characters.
    Folder("groups");
    for (int i = 0; i < 10; ++i) {
        Make("groups/abcde.tex" + std::to_string(i));
        Make("groups/abcdefg" + std::to_string(i) + ".text");
    }
    const Names groups = DosNames("groups");
    ASSERT_EQ(groups.size(), 20u);
    EXPECT_EQ(groups[9], "ABCDE~10.TEX");
    EXPECT_EQ(groups[10], "ABCDEF~1.TEX");
    EXPECT_EQ(groups[19], "ABCDE~11.TEX");
    EXPECT_EQ(std::set<std::string>(groups.begin(), groups.end()).size(), groups.size());

    Folder("one");
    Folder("two");
    Make("one/long name one.txt");
    Make("two/long name two.txt");
    EXPECT_EQ(DosNames("one"), Names({"LONGNA~1.TXT"}));
    EXPECT_EQ(DosNames("two"), Names({"LONGNA~1.TXT"}));

    // A removed name's number is not given again in the run; after a reset
    // it is.
    ASSERT_EQ(unlink(Path("one/long name one.txt").c_str()), 0);
    Make("one/long name three.txt");
    EXPECT_EQ(DosNames("one"), Names({"LONGNA~2.TXT"}));
    HostNamesReset();
    EXPECT_EQ(DosNames("one"), Names({"LONGNA~1.TXT"}));
}

// Whether an entry is a folder: by its type, or for a link by what it leads
// to, looked up in the folder read (not the current one).
TEST_F(HostNamesFolder, TellsFoldersBehindLinks) {
    Folder("dir");
    Make("file");
    ASSERT_EQ(symlink("dir", Path("tofolder").c_str()), 0);
    ASSERT_EQ(symlink("file", Path("tofile").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", Path("broken").c_str()), 0);
    FolderListing listing;
    ASSERT_TRUE(listing.Read(root_));
    std::vector<std::pair<std::string, bool>> kinds;
    for (size_t i = 0; i < listing.Count(); ++i) {
        kinds.emplace_back(listing.Real(i), listing.IsFolder(i));
    }
    const std::vector<std::pair<std::string, bool>> expected = {
        {".", true},     {"..", true},      {"broken", false},  {"dir", true},
        {"file", false}, {"tofile", false}, {"tofolder", true},
    };
    EXPECT_EQ(kinds, expected);

    // What is no folder gives no listing, and no entries.
    for (const std::string& path : {Path("file"), Path("nowhere"), Path("broken")}) {
        std::vector<FolderEntry> entries = {{"stale", "STALE"}};
        EXPECT_FALSE(ListFolder(path, entries)) << path;
        EXPECT_TRUE(entries.empty()) << path;
    }
}

// Whether a descriptor of the process is open on the folder.
bool FolderOpen(const std::string& folder) {
    DIR* fds = opendir("/proc/self/fd");
    if (fds == nullptr) {
        return false;
    }
    bool open = false;
    while (const dirent* entry = readdir(fds)) {
        char target[4096];
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        const ssize_t length = readlink(link.c_str(), target, sizeof target);
        open = open || (length > 0 && std::string(target, length) == folder);
    }
    closedir(fds);
    return open;
}

// What a long read attends to, and whether its folder was open each time.
std::string Watched;
std::vector<bool> OpenWhenAttended;

void RecordAttention() {
    OpenWhenAttended.push_back(FolderOpen(Watched));
    // Past the few milliseconds that the next attention waits for, so that
    // it comes at its next chance.
    const struct timespec pause = {0, 6000000};
    nanosleep(&pause, nullptr);
}

// A long read attends to the program's other work while it reads the
// folder's names, while it sorts them and while it names them.
TEST_F(HostNamesFolder, ALongReadAttendsWhileReadingAndWhileSorting) {
    for (int i = 0; i < 1000; ++i) {
        Make("entry-" + std::to_string((i * 7919) % 1000));
    }
    Watched = root_;
    OpenWhenAttended.clear();
    const struct timespec pause = {0, 6000000};
    nanosleep(&pause, nullptr);
    HostDosSetAttend(RecordAttention);
    FolderListing listing;
    const bool read = listing.Read(root_);
    const std::vector<bool> reading = OpenWhenAttended;
    // Naming them all, as the DOS name of the last entry asks.
    OpenWhenAttended.clear();
    const std::string last = read ? listing.Dos(listing.Count() - 1) : "";
    HostDosSetAttend(nullptr);
    ASSERT_TRUE(read);
    EXPECT_NE(last.find('~'), std::string::npos) << last;
    EXPECT_GE(std::count(reading.begin(), reading.end(), true), 1)
        << "attended while reading the names";
    EXPECT_GE(std::count(reading.begin(), reading.end(), false), 1)
        << "attended while sorting them";
    EXPECT_GE(OpenWhenAttended.size(), 1u) << "attended while naming them";
}

// Names DOS keeps no character of are told apart by their numbers, pass over
// a name of their own that looks alike, and lead back to their files.
TEST_F(HostNamesFolder, NamesWithNoCharacterDosKeepsAreUniqueAndResolve) {
    const std::string escape = "\x1B";
    const std::string cjk = "\xE6\xBC\xA2\xE5\xAD\x97";
    const std::string emoji = "\xF0\x9F\x98\x80";
    for (const std::string& name : {escape, cjk, emoji, std::string("_~1")}) {
        Make(name);
    }
    // In name order (ESC, "_~1", the CJK name, the emoji); the number that
    // the name of its own holds is passed over.
    EXPECT_EQ(DosNames(), Names({"_~2", "_~1", "_~3", "_~4"}));
    const std::pair<std::string, std::string> cases[] = {
        {"_~2", escape}, {"_~3", cjk}, {"_~4", emoji}, {"_~1", "_~1"}};
    for (const auto& c : cases) {
        std::string resolved;
        EXPECT_TRUE(ResolveDosPath(root_ + "\\" + c.first, resolved)) << c.first;
        EXPECT_EQ(resolved, Path(c.second)) << c.first;
    }
}

// The listing's order is the order of the names' bytes, unsigned, as
// std::string compares them, also where names agree in their first 8 or 16
// bytes, one is the start of another, or bytes are 80h and above.
TEST_F(HostNamesFolder, ListsInTheOrderOfTheNamesBytes) {
    const std::string sixteen = "abcdefghijklmnop";
    Names names = {"b",
                   "a",
                   "abcdefgh",
                   "abcdefg",
                   "abcdefghi",
                   sixteen,
                   sixteen + "q",
                   sixteen + "p",
                   sixteen + "pq",
                   sixteen + "\xC3\xA9",
                   sixteen + "~",
                   "abcdefgh\xC3\xA9",
                   "\xC3\xA9t\xC3\xA9",
                   "Z",
                   "~",
                   "name-" + std::string(100, 'x') + "1",
                   "name-" + std::string(100, 'x') + "0",
                   "name-" + std::string(99, 'x')};
    for (const std::string& name : names) {
        Make(name);
    }
    names.push_back(".");
    names.push_back("..");
    std::sort(names.begin(), names.end());
    std::vector<FolderEntry> entries;
    ASSERT_TRUE(ListFolder(root_, entries));
    Names listed;
    for (const FolderEntry& entry : entries) {
        listed.push_back(entry.Real);
    }
    EXPECT_EQ(listed, names);
}

// A folder whose names, each with its NUL, take more bytes than the
// listing's offsets reach is refused, keeping nothing; one that takes just
// that many is read. The limit is lowered here to a few bytes: ".", ".."
// and "abc" take 2 + 3 + 4.
TEST_F(HostNamesFolder, RefusesAFolderOfMoreNamesThanItsOffsetsReach) {
    Make("abc");
    struct Case {
        size_t largest;
        bool read;
    };
    const Case cases[] = {{9, true}, {8, false}};
    for (const Case& c : cases) {
        HostNamesLimitNames(c.largest);
        FolderListing listing;
        bool read = false;
        bool refused = false;
        try {
            read = listing.Read(root_);
        } catch (const std::bad_alloc&) {
            refused = true;
        }
        HostNamesLimitNames(UINT32_MAX);
        EXPECT_EQ(read, c.read) << c.largest;
        EXPECT_EQ(refused, !c.read) << c.largest;
        EXPECT_EQ(listing.Count(), c.read ? 3u : 0u) << c.largest;
    }
}

// Names are made when asked for, yet numbered as if the whole folder had
// been named in name order at once.
TEST_F(HostNamesFolder, NamesMadeWhenAskedForAreNumberedInNameOrder) {
    for (int n = 0; n < 30; ++n) {
        Make("averylongname-" + std::to_string(100 + n) + ".text");
    }
    FolderListing listing;
    ASSERT_TRUE(listing.Read(root_));
    ASSERT_EQ(listing.Count(), 32u);  // with "." and ".."
    EXPECT_EQ(listing.Dos(20), "AVERY~19.TEX");
    EXPECT_EQ(listing.Dos(2), "AVERYL~1.TEX");
    EXPECT_EQ(listing.Real(2), "averylongname-100.text");
    const Names whole = DosNames();
    ASSERT_EQ(whole.size(), 30u);
    for (size_t i = 0; i < whole.size(); ++i) {
        EXPECT_EQ(listing.Dos(i + 2), whole[i]) << i;
    }
    EXPECT_EQ(whole[29], "AVERY~30.TEX");
}

TEST_F(HostNamesFolder, ResolvesDosPaths) {
    Folder("mixed");
    Folder("mixed/SUB1");
    Folder("mixed/subdir2");
    for (const char* name :
         {"mixed/B.C", "mixed/short.txt", "mixed/averylongname.text", "mixed/Case.txt",
          "mixed/case.TXT", "mixed/CASE.TXT", "mixed/subdir2/Inner Name.text"}) {
        Make(name);
    }
    const std::string dosRoot = "C:" + root_;
    struct Case {
        std::string path;
        std::string resolved;  // empty: names nothing
    };
    const Case cases[] = {
        {root_ + "/mixed/B.C", Path("mixed/B.C")},
        {root_ + "\\mixed\\B.C", Path("mixed/B.C")},
        {dosRoot + "\\MIXED\\b.c", Path("mixed/B.C")},
        {"c:" + root_ + "/mixed/SHORT.TXT", Path("mixed/short.txt")},
        {root_ + "/mixed/AVERYL~1.TEX", Path("mixed/averylongname.text")},
        {root_ + "/mixed/averyl~1.tex", Path("mixed/averylongname.text")},
        {root_ + "/mixed/AVERYLONGNAME.TEXT", Path("mixed/averylongname.text")},
        {root_ + "/MIXED/SUBDIR2/INNERN~1.TEX", Path("mixed/subdir2/Inner Name.text")},
        {root_ + "/mixed/sub1", Path("mixed/SUB1")},
        // The exact spelling wins; among the others, the first in name order.
        {root_ + "/mixed/case.TXT", Path("mixed/case.TXT")},
        {root_ + "/mixed/CASE.txt", Path("mixed/CASE.TXT")},
        {"D:" + root_ + "/mixed/B.C", ""},
        {root_ + "/mixed/nothing.txt", ""},
        {root_ + "/nowhere/B.C", ""},
        {root_ + "/mixed/B.C/inner", ""},  // a file holds no names
    };
    for (const Case& c : cases) {
        std::string resolved;
        const bool found = ResolveDosPath(c.path, resolved);
        EXPECT_EQ(found, !c.resolved.empty()) << c.path;
        if (found) {
            EXPECT_EQ(resolved, c.resolved) << c.path;
        }
    }

    // Relative paths start in the current folder; C: alone is that folder.
    // A letter and a colon are a drive, whatever Linux names hold them;
    // another character and a colon begin a name.
    Make("A:NOTE");
    Make("1:NOTE");
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(root_.c_str()), 0);
    std::string relative, drive, empty, driveA, digit;
    const bool foundRelative = ResolveDosPath("C:MIXED\\AVERYL~1.TEX", relative);
    const bool foundDrive = ResolveDosPath("C:", drive);
    const bool foundEmpty = ResolveDosPath("", empty);
    const bool foundDriveA = ResolveDosPath("A:NOTE", driveA);
    const bool foundDigit = ResolveDosPath("1:NOTE", digit);
    ASSERT_EQ(chdir(saved), 0);
    EXPECT_FALSE(foundDriveA) << driveA;
    EXPECT_TRUE(foundDigit);
    EXPECT_EQ(digit, "1:NOTE");
    EXPECT_TRUE(foundRelative);
    EXPECT_EQ(relative, "mixed/averylongname.text");
    EXPECT_TRUE(foundDrive && foundEmpty);
    EXPECT_EQ(drive, ".");
    EXPECT_EQ(empty, ".");
}

}  // namespace
