// The host's DOS services and file opening when memory runs out at any
// allocation: nothing throws past them, a search ends with the names found
// before (or finds none), an open fails cleanly or opens the right file, and
// the arguments are the words taken before. This program replaces the
// allocator, so that the n-th allocation of a call can be made to fail.
#include "platform/Dos.h"
#include "platform/FileIo.h"
#include "platform/host/posixdos/HostDos.h"
#include "platform/host/posixdos/HostNames.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <string>
#include <vector>

namespace {

// While armed, the allocation that finds the count at 0 fails, and every
// allocation after it: memory has run out.
bool Armed = false;
long AllocationsLeft = 0;
bool Failed = false;

// The bytes of the blocks allocated and not given back yet.
size_t LiveBytes = 0;

void Release(void* block) {
    if (block != nullptr) {
        LiveBytes -= malloc_usable_size(block);
        free(block);
    }
}

void* Allocate(size_t size) {
    if (Armed) {
        if (AllocationsLeft == 0) {
            Failed = true;
            throw std::bad_alloc();
        }
        --AllocationsLeft;
    }
    void* block = malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    LiveBytes += malloc_usable_size(block);
    return block;
}

// Runs the call with memory running out after n allocations; true when it
// ran out.
template <typename Call>
bool WithAllocations(long n, Call call) {
    Failed = false;
    AllocationsLeft = n;
    Armed = true;
    call();
    Armed = false;
    return Failed;
}

}  // namespace

void* operator new(size_t size) {
    return Allocate(size);
}
void* operator new[](size_t size) {
    return Allocate(size);
}
// The forms that answer null (a sort's buffer, which it can do without) run
// out alike.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    Release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    Release(block);
}
void operator delete(void* block) noexcept {
    Release(block);
}
void operator delete[](void* block) noexcept {
    Release(block);
}
void operator delete(void* block, size_t) noexcept {
    Release(block);
}
void operator delete[](void* block, size_t) noexcept {
    Release(block);
}

namespace {

using Names = std::vector<std::string>;

// How much memory the process has mapped, in KiB.
uint64_t MappedKiB() {
    FILE* status = fopen("/proc/self/status", "r");
    char line[256];
    uint64_t kib = 0;
    while (status != nullptr && fgets(line, sizeof line, status) != nullptr) {
        if (strncmp(line, "VmSize:", 7) == 0) {
            kib = strtoull(line + 7, nullptr, 10);
        }
    }
    if (status != nullptr) {
        fclose(status);
    }
    return kib;
}

// The number of descriptors the process has open.
int OpenDescriptors() {
    DIR* fds = opendir("/proc/self/fd");
    if (fds == nullptr) {
        return -1;
    }
    int count = 0;
    while (readdir(fds) != nullptr) {
        ++count;
    }
    closedir(fds);
    return count;
}

class HostNoMemory : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 12; ++i) {
            Make("a-long-name-of-a-file-" + std::to_string(i) + ".text");
            Make("F" + std::to_string(i) + ".TXT");
        }
        HostNamesReset();
        DosSetDta(area_);
    }
    void TearDown() override {
        DosSetDta(nullptr);
        EXPECT_TRUE(folder_.Remove());
    }
    // A file that holds its own name.
    void Make(const std::string& name) { ASSERT_TRUE(folder_.Write(name, name)) << name; }
    // The names of the search begun with a find first that gave found.
    Names Rest(bool found) {
        Names names;
        for (; found; found = DosFindNext()) {
            names.emplace_back(reinterpret_cast<char*>(area_ + DosDtaNameOffset));
        }
        return names;
    }

    ScratchFolder folder_{"nomem"};
    const std::string root_ = folder_.Path();
    uint8_t area_[DosDtaSize] = {};
};

TEST_F(HostNoMemory, ASearchEndsWithTheNamesFoundBefore) {
    const std::string pattern = root_ + "\\*.*";
    const Names all = Rest(DosFindFirst(pattern.c_str(), 0x16));
    ASSERT_EQ(all.size(), 26u);
    // No folder is left open, wherever memory ran out.
    const int open = OpenDescriptors();
    bool ranOut = true;
    for (long n = 0; ranOut; ++n) {
        bool found = false;
        ranOut = WithAllocations(n, [&] { found = DosFindFirst(pattern.c_str(), 0x16); });
        const Names names = Rest(found);
        ASSERT_LE(names.size(), all.size()) << n;
        EXPECT_EQ(names, Names(all.begin(), all.begin() + names.size())) << n;
        if (!ranOut) {
            EXPECT_EQ(names, all) << n;
        }
        EXPECT_EQ(OpenDescriptors(), open) << n;
    }
}

// A search that has come to its end, or found nothing, holds no memory and
// no folder open: the listing of a large folder is not kept while the
// program goes on.
TEST_F(HostNoMemory, AnEndedSearchHoldsNoMemory) {
    ASSERT_TRUE(folder_.MakeFolder("small"));
    Make("small/ONE.TXT");
    const std::string large = root_ + "\\*.*";
    const std::string small = root_ + "\\small\\*.*";
    ASSERT_EQ(Rest(DosFindFirst(large.c_str(), 0x16)).size(), 27u);
    const size_t before = LiveBytes;
    const int open = OpenDescriptors();
    ASSERT_EQ(Rest(DosFindFirst(small.c_str(), 0x16)), Names({".", "..", "ONE.TXT"}));
    EXPECT_EQ(LiveBytes, before);
    EXPECT_EQ(OpenDescriptors(), open);
    // Nor does one that found nothing in the large folder: what it holds
    // after is far less than the listing it held while it went on (a string
    // may keep the room it once took).
    ASSERT_TRUE(DosFindFirst(large.c_str(), 0x16));
    const size_t listing = LiveBytes - before;
    const std::string none = root_ + "\\NOTHING.*";
    EXPECT_FALSE(DosFindFirst(none.c_str(), 0x16));
    EXPECT_LT(static_cast<long>(LiveBytes) - static_cast<long>(before),
              static_cast<long>(listing / 2));
}

TEST_F(HostNoMemory, AnOpenFailsCleanlyOrOpensTheFileNamed) {
    const std::string name = "c:" + root_ + "\\A-LONG~7.TEX";
    // Standard input is a file as well, which never stands in for the one
    // named.
    ReplacedInput input(root_ + "/F1.TXT");
    ASSERT_TRUE(input.Replaced());
    bool ranOut = true;
    for (long n = 0; ranOut; ++n) {
        FileRecord file{};
        ranOut = WithAllocations(n, [&] { OpenFile(file, name.c_str()); });
        if (file.IsOpen) {
            char text[64] = {};
            uint16_t count = 0;
            ReadBlock(file, text, sizeof text, count);
            EXPECT_EQ(std::string(text, count), "a-long-name-of-a-file-4.text")
                << n;  // ~7 in name order
        }
        EXPECT_EQ(file.IsOpen, !ranOut) << n;
        CloseFile(file);
    }
}

// A file that reports no size, read into memory as it opens: when memory
// runs out there, it opens with what could be kept, or is read from the
// system, and no memory mapped for it is left behind.
TEST_F(HostNoMemory, AFileThatReportsNoSizeOpensWithWhatCouldBeKept) {
    const char* name = "/proc/self/status";
    const uint64_t mapped = MappedKiB();
    bool ranOut = true;
    for (long n = 0; ranOut; ++n) {
        for (int again = 0; again < 8; ++again) {
            FileRecord file{};
            ranOut = WithAllocations(n, [&] { OpenFile(file, name); });
            if (file.IsOpen) {
                char text[6] = {};
                uint16_t count = 0;
                ReadBlock(file, text, 5, count);
                EXPECT_STREQ(text, "Name:") << n;
            }
            CloseFile(file);
        }
    }
    EXPECT_LT(MappedKiB(), mapped + 4096) << "memory mapped for the bytes is left behind";
}

TEST_F(HostNoMemory, TheArgumentsAreTheWordsTakenBefore) {
    std::vector<std::string> text = {"one", std::string(100, 'x'), "three", std::string(50, 'y')};
    std::vector<char*> words;
    for (std::string& word : text) {
        words.push_back(word.data());
    }
    bool ranOut = true;
    for (long n = 0; ranOut; ++n) {
        ranOut = WithAllocations(
            n, [&] { HostDosSetArguments(static_cast<int>(words.size()), words.data()); });
        uint16_t count = 0;
        const char* const* given = nullptr;
        ASSERT_TRUE(DosCommandWords(count, given));
        ASSERT_LE(count, text.size());
        for (uint16_t i = 0; i < count; ++i) {
            EXPECT_EQ(given[i], text[i]) << n;
        }
        if (!ranOut) {
            EXPECT_EQ(count, text.size());
        }
        ASSERT_NE(DosEnvironment(), nullptr);
    }
    HostDosSetArguments(0, nullptr);
}

}  // namespace
