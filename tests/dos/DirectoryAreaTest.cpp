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

bool DosFindFirst(const char* /*pattern*/, uint16_t /*attributes*/) {
    return FillNameField();
}

bool DosFindNext() {
    return FillNameField();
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

}  // namespace
