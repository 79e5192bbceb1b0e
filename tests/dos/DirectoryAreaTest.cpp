// Directory over a DOS of the test's own, which fills the name field of the
// transfer area as each case says: the name is taken from that field, up to
// its terminator, and never from beyond the field's 13 bytes.
#include "dos/Directory.h"
#include "platform/Dos.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>

namespace {

constexpr size_t NameFieldSize = DosDtaSize - DosDtaNameOffset;

uint8_t* TransferArea = nullptr;

// What the next search call puts in the name field, byte for byte; the rest
// of the field is left as it was.
std::string NextField;

bool FillNameField() {
    if (TransferArea == nullptr || NextField.size() > NameFieldSize)
        return false;
    memcpy(TransferArea + DosDtaNameOffset, NextField.data(), NextField.size());
    return true;
}

}  // namespace

uint8_t* DosGetDta() {
    return TransferArea;
}

void DosSetDta(uint8_t* area) {
    TransferArea = area;
}

// As DOS does, find first keeps the search's drive (1 for A:) in the area's
// first byte, and find next goes on only where that byte names one.
bool DosFindFirst(const char* /*pattern*/, uint16_t /*attributes*/) {
    if (TransferArea == nullptr) {
        return false;
    }
    TransferArea[0] = 3;
    return FillNameField();
}

bool DosFindNext() {
    return TransferArea != nullptr && TransferArea[0] != 0 && FillNameField();
}

namespace {

TEST(DirectoryArea, TakesTheNameFromTheNameFieldAlone) {
    struct Case {
        std::string field;
        const char* name;
    };
    const Case cases[] = {
        {std::string("A.TXT\0", 6), "A.TXT"},
        {std::string("LONGNAME.TXT\0", 13), "LONGNAME.TXT"},
        // A field filled to its last byte, with no NUL in it: the 13
        // characters and nothing after them.
        {"ABCDEFGHIJKLM", "ABCDEFGHIJKLM"},
        // The name ends after its first character below 20h or above 7Eh;
        // the blank and the tilde are not such characters.
        {std::string("A B~1.TXT\0", 10), "A B~1.TXT"},
        {std::string("CAF\x90.TXT\0", 9), "CAF\x90"},
        {std::string("AB\x01"
                     "CD\0",
                     6),
         "AB\x01"},
    };
    for (const Case& c : cases) {
        DirectoryStartUp();
        NextField = c.field;
        char name[DirectoryNameSize];
        memset(name, '#', sizeof name);
        ASSERT_TRUE(FindFirst("*.*", name)) << c.name;
        EXPECT_STREQ(name, c.name);
        ASSERT_TRUE(FindNext(nullptr, name)) << c.name;
        EXPECT_STREQ(name, c.name);
    }
    DosSetDta(nullptr);
}

// After start-up no search is in progress, whatever the last one left in the
// area.
TEST(DirectoryArea, StartUpLeavesNoSearchToGoOn) {
    DirectoryStartUp();
    NextField = std::string("A.TXT\0", 6);
    char name[DirectoryNameSize] = "unchanged";
    ASSERT_TRUE(FindFirst("*.*", name));
    DirectoryStartUp();
    strcpy(name, "unchanged");
    EXPECT_FALSE(FindNext(nullptr, name));
    EXPECT_STREQ(name, "unchanged");
    DosSetDta(nullptr);
}

}  // namespace
