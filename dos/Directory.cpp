// Directory: one search at a time through the DOS find-first/find-next
// services, in an area of the module's own, without disturbing the caller's
// disk transfer area.
#include "dos/Directory.h"

#include "platform/Dos.h"

namespace {

// Hidden (02h), system (04h) and subdirectory (10h) entries are reported
// besides ordinary files; volume labels are not.
constexpr uint16_t SearchAttributes = 0x16;

// The module's disk transfer area; the search in progress keeps its state in
// it between calls.
uint8_t SearchArea[DosDtaSize];

// The name field of the area: an 8.3 name and its NUL.
constexpr int NameFieldSize = DosDtaSize - DosDtaNameOffset;
static_assert(NameFieldSize < DirectoryNameSize, "a whole field and a NUL fit a name array");

// Copies the name of the entry found from the area's name field into name:
// one character at a time, stopping after the first one below 20h or above
// 7Eh (for an ordinary name, the NUL that ends it) or at the field's end,
// then a NUL.
void CopyFoundName(char (&name)[DirectoryNameSize]) {
    const uint8_t* found = SearchArea + DosDtaNameOffset;
    int length = 0;
    while (length < NameFieldSize) {
        const uint8_t ch = found[length];
        name[length] = static_cast<char>(ch);
        ++length;
        if (ch < 0x20 || ch > 0x7E) {
            break;
        }
    }
    name[length] = '\0';
}

// Runs one search call with the module's area as the DTA, and puts the
// caller's DTA back on both paths. name is written only on success.
bool Search(bool first, const char* pattern, char (&name)[DirectoryNameSize]) {
    uint8_t* callersArea = DosGetDta();
    DosSetDta(SearchArea);
    const bool found = first ? DosFindFirst(pattern, SearchAttributes) : DosFindNext();
    if (found) {
        CopyFoundName(name);
    }
    DosSetDta(callersArea);
    return found;
}

}  // namespace

void DirectoryStartUp() {
    for (uint8_t& byte : SearchArea) {
        byte = 0;
    }
}

bool FindFirst(const char* pattern, char (&name)[DirectoryNameSize]) {
    return Search(true, pattern, name);
}

bool FindNext(const char* /*pattern*/, char (&name)[DirectoryNameSize]) {
    return Search(false, nullptr, name);
}
