// The host's DOS names and searches where folders of two file systems hold
// the same inode number, as the roots of most mounts do (each is inode 1 or
// 2 of its own device). stat is wrapped here, so that a folder made for the
// test can be given another folder's inode number, on its device or on
// another.
#include "platform/Dos.h"
#include "platform/host/posixdos/HostDos.h"
#include "platform/host/posixdos/HostNames.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// The device and inode stat gives for a path, where a test has chosen them.
std::map<std::string, std::pair<dev_t, ino_t>> Given;

}  // namespace

extern "C" int __real_stat(const char* path, struct stat* info);

extern "C" int __wrap_stat(const char* path, struct stat* info) {
    const int result = __real_stat(path, info);
    const auto given = Given.find(path);
    if (result == 0 && given != Given.end()) {
        info->st_dev = given->second.first;
        info->st_ino = given->second.second;
    }
    return result;
}

namespace {

using Names = std::vector<std::string>;

class HostStat : public ::testing::Test {
protected:
    void SetUp() override {
        HostNamesReset();
        Given.clear();
        ASSERT_TRUE(folder_.MakeFolder("one"));
        ASSERT_TRUE(folder_.MakeFolder("two"));
        ASSERT_TRUE(folder_.Write("one/long name one.txt", ""));
        ASSERT_TRUE(folder_.Write("two/long name two.txt", ""));
    }
    void TearDown() override {
        Given.clear();
        EXPECT_TRUE(folder_.Remove());
    }

    // The device and inode of a path as the system gives them.
    static std::pair<dev_t, ino_t> Identity(const std::string& path) {
        struct stat info = {};
        EXPECT_EQ(__real_stat(path.c_str(), &info), 0) << path;
        return {info.st_dev, info.st_ino};
    }

    // The DOS names of the folder's entries other than "." and "..".
    static Names MadeNames(const std::string& folder) {
        std::vector<FolderEntry> entries;
        EXPECT_TRUE(ListFolder(folder, entries)) << folder;
        Names names;
        for (const FolderEntry& entry : entries) {
            if (entry.Real != "." && entry.Real != "..") {
                names.push_back(entry.Dos);
            }
        }
        return names;
    }

    // Every name a search of the pattern puts in the transfer area.
    static Names Found(const std::string& pattern) {
        uint8_t area[DosDtaSize] = {};
        uint8_t* const saved = DosGetDta();
        DosSetDta(area);
        Names names;
        for (bool found = DosFindFirst(pattern.c_str(), 0x16); found; found = DosFindNext()) {
            names.emplace_back(reinterpret_cast<const char*>(area + DosDtaNameOffset));
        }
        DosSetDta(saved);
        return names;
    }

    ScratchFolder folder_{"stat"};
};

// Folders are told apart by device and inode together: the same inode on
// another device is another folder, numbering its names for itself, and on
// the same device it is the same folder, sharing them.
TEST_F(HostStat, FoldersOfTheSameInodeOnTwoDevicesNumberApart) {
    const std::pair<dev_t, ino_t> one = Identity(folder_.Path("one"));
    Given[folder_.Path("two")] = {one.first + 1, one.second};
    EXPECT_EQ(MadeNames(folder_.Path("one")), Names({"LONGNA~1.TXT"}));
    EXPECT_EQ(MadeNames(folder_.Path("two")), Names({"LONGNA~1.TXT"}));

    HostNamesReset();
    Given[folder_.Path("two")] = one;
    EXPECT_EQ(MadeNames(folder_.Path("one")), Names({"LONGNA~1.TXT"}));
    EXPECT_EQ(MadeNames(folder_.Path("two")), Names({"LONGNA~2.TXT"}));
}

// Only the Linux root itself is the drive's root, without "." and "..": a
// folder of the root's inode number on another device has them, as has one
// of the root's device with another inode.
TEST_F(HostStat, OnlyTheRootItselfHasNoDotEntries) {
    const std::pair<dev_t, ino_t> root = Identity("/");
    const std::pair<dev_t, ino_t> one = Identity(folder_.Path("one"));
    const std::string pattern = folder_.Path("one") + "/*.*";
    struct Case {
        std::pair<dev_t, ino_t> identity;
        Names found;
    };
    const Case cases[] = {
        {{root.first + 1, root.second}, {".", "..", "LONGNA~1.TXT"}},
        {{root.first, one.second}, {".", "..", "LONGNA~1.TXT"}},
        {root, {"LONGNA~1.TXT"}},
    };
    for (const Case& c : cases) {
        Given[folder_.Path("one")] = c.identity;
        EXPECT_EQ(Found(pattern), c.found) << c.identity.first << " " << c.identity.second;
    }
}

}  // namespace
