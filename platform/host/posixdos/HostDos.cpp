// The MS-DOS services other than the console, on Linux: the disk transfer
// address, find first/next over the host's directories with the DOS
// wildcards, and the program segment prefix's command tail and environment.
// Nothing here lets an exception out: when memory runs out, a search ends
// with the names found so far (or finds nothing), as a DOS search that runs
// out of memory fails, and the program goes on.
#include "platform/host/posixdos/HostDos.h"

#include "platform/Dos.h"
#include "platform/host/posixdos/HostNames.h"

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

extern char** environ;

namespace {

// Attribute bits of a directory entry.
constexpr uint8_t AttrHidden = 0x02;
constexpr uint8_t AttrDirectory = 0x10;

// The command tail holds at most 126 characters, then the carriage return.
constexpr size_t MaxTailText = 126;
constexpr uint8_t CarriageReturn = 0x0D;

// The largest environment block MS-DOS gives a program.
constexpr size_t MaxEnvironmentSize = 32768;

// What the program was given: its arguments, command tail and environment,
// and the disk transfer address.
struct Process {
    // Whether standard input is a file to view (HostDosAllowStandardInput).
    bool InputIsAFile = false;
    // The process's arguments, once main has handed them over.
    bool HaveWords = false;
    std::vector<std::string> Words;
    std::vector<const char*> WordPointers;
    // The command tail: length byte, text, carriage return.
    uint8_t CommandTail[1 + MaxTailText + 1] = {0, CarriageReturn};
    // The environment block: NAME=VALUE entries, each ended by a NUL, then a
    // NUL.
    bool HaveEnvironment = false;
    std::vector<char> EnvironmentBlock;
    // The disk transfer address. Until the program sets one, DOS has one of
    // its own (on MS-DOS it lies in the program segment prefix).
    uint8_t DefaultDta[DosDtaSize] = {};
    uint8_t* Dta = DefaultDta;
};

Process Given;

// One entry of the search in progress, as it goes into the DTA.
struct FoundEntry {
    std::string Name;
    uint8_t Attribute;
    uint16_t Time;
    uint16_t Date;
    uint32_t Size;
};

// The search in progress: the whole sorted listing of the folder, read at
// find first, so no directory stays open between calls; each entry is named,
// matched and described only when the search comes to it. The DTA that holds
// the search carries its serial number in its reserved bytes 0 to 3; find
// next goes on only with that DTA, and a new find first ends the search
// before it.
struct Search {
    FolderListing Listing;
    std::string Folder;    // the host folder
    std::string NamePart;  // the pattern's name, without the folder
    bool PlainName;        // the pattern has no wildcards
    bool Root;             // the folder is the Linux root
    uint16_t Attributes;
    size_t Next;  // the entry to look at next
};

// The work a long folder read does every AttendMilliseconds, looking at the
// clock every ClockSteps steps.
constexpr unsigned ClockSteps = 256;
constexpr long AttendMilliseconds = 5;

// The search in progress and the work a long read of its folder attends to.
struct Searches {
    Search Found;
    bool Searching = false;
    uint32_t SearchSerial = 0;
    void (*Attend)() = nullptr;
    unsigned StepsUnwatched = 0;
    struct timespec LastAttended = {0, 0};
};

Searches Finding;

void AddEnvironmentEntries() {
    Given.EnvironmentBlock.clear();
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // Only NAME=VALUE entries; an empty one would end the block early.
        if (text.empty() || text.find('=') == std::string::npos) {
            continue;
        }
        // Whole entries only, and room left for the block's ending NUL.
        if (Given.EnvironmentBlock.size() + text.size() + 2 > MaxEnvironmentSize) {
            break;
        }
        Given.EnvironmentBlock.insert(Given.EnvironmentBlock.end(), text.begin(), text.end());
        Given.EnvironmentBlock.push_back('\0');
    }
    Given.EnvironmentBlock.push_back('\0');
}

// An environment block with no entries, for when no memory is left.
const char EmptyEnvironment[2] = {'\0', '\0'};

void BuildEnvironment() {
    try {
        AddEnvironmentEntries();
    } catch (const std::bad_alloc&) {
        // Out of memory: no environment at all rather than a part of one.
        std::vector<char>().swap(Given.EnvironmentBlock);
    }
    Given.HaveEnvironment = true;
}

// The command tail as DOS would build it from the words: each word behind a
// blank, whole words only, as many as fit in 126 characters.
void BuildCommandTail() {
    size_t length = 0;
    for (const std::string& word : Given.Words) {
        if (length + 1 + word.size() > MaxTailText) {
            break;
        }
        Given.CommandTail[1 + length] = ' ';
        ++length;
        for (char ch : word) {
            Given.CommandTail[1 + length] = static_cast<uint8_t>(ch);
            ++length;
        }
    }
    Given.CommandTail[0] = static_cast<uint8_t>(length);
    Given.CommandTail[1 + length] = CarriageReturn;
}

// The entry's time and date of last write in the DOS packing.
void PackTime(time_t when, uint16_t& dosTime, uint16_t& dosDate) {
    struct tm local;
    if (localtime_r(&when, &local) == nullptr) {
        dosTime = 0;
        dosDate = (1 << 5) | 1;  // 1 January 1980
        return;
    }
    int year = local.tm_year + 1900;
    if (year < 1980) {
        year = 1980;
    } else if (year > 2107) {
        year = 2107;
    }
    dosTime =
        static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    dosDate =
        static_cast<uint16_t>(((year - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
}

// The entry of the Linux name in the folder, under its DOS name.
FoundEntry DescribeEntry(const std::string& directory, const std::string& name,
                         const std::string& dosName) {
    FoundEntry entry{dosName, 0, 0, (1 << 5) | 1, 0};
    const std::string path = JoinPath(directory, name);
    struct stat info;
    // A link that leads nowhere is described as the link itself.
    if (stat(path.c_str(), &info) != 0 && lstat(path.c_str(), &info) != 0) {
        return entry;
    }
    if (S_ISDIR(info.st_mode)) {
        entry.Attribute |= AttrDirectory;
    } else if (info.st_size > 0) {
        entry.Size = info.st_size > 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(info.st_size);
    }
    if (name[0] == '.' && name != "." && name != "..") {
        entry.Attribute |= AttrHidden;
    }
    PackTime(info.st_mtime, entry.Time, entry.Date);
    return entry;
}

void PutWord(uint8_t* at, uint16_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

// Writes an entry into the DTA in the layout DOS fills: attribute at 21,
// time at 22, date at 24, size at 26, the name from 30 with its NUL.
void PutEntry(const FoundEntry& entry) {
    Given.Dta[21] = entry.Attribute;
    PutWord(Given.Dta + 22, entry.Time);
    PutWord(Given.Dta + 24, entry.Date);
    PutWord(Given.Dta + 26, static_cast<uint16_t>(entry.Size));
    PutWord(Given.Dta + 28, static_cast<uint16_t>(entry.Size >> 16));
    const size_t room = DosDtaSize - DosDtaNameOffset - 1;
    const size_t length = std::min(entry.Name.size(), room);
    for (size_t i = 0; i < length; ++i) {
        Given.Dta[DosDtaNameOffset + i] = static_cast<uint8_t>(entry.Name[i]);
    }
    Given.Dta[DosDtaNameOffset + length] = 0;
}

void PutSerial(uint32_t serial) {
    for (int i = 0; i < 4; ++i) {
        Given.Dta[i] = static_cast<uint8_t>(serial >> (8 * i));
    }
}

uint32_t SerialInDta() {
    uint32_t serial = 0;
    for (int i = 0; i < 4; ++i) {
        serial |= static_cast<uint32_t>(Given.Dta[i]) << (8 * i);
    }
    return serial;
}

// Whether the host folder is the Linux root, the drive's root: a DOS drive's
// root has no "." and no "..".
bool IsRootFolder(const std::string& folder) {
    struct stat info;
    struct stat root;
    return stat(folder.empty() ? "." : folder.c_str(), &info) == 0 && stat("/", &root) == 0 &&
           info.st_dev == root.st_dev && info.st_ino == root.st_ino;
}

bool IsDotEntry(const std::string& name) {
    return name == "." || name == "..";
}

// Starts the search of a pattern: reads its folder. False for a pattern DOS
// refuses or a drive or directory that does not exist.
bool StartSearch(const char* pattern, uint16_t attributes) {
    const std::string path = pattern;
    const size_t slash = path.find_last_of("/\\");
    size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    if (slash == std::string::npos && path.size() >= 2 && path[1] == ':') {
        nameAt = 2;  // a drive and a name: the drive's current folder
    }
    const std::string directoryPart = path.substr(0, nameAt);
    Finding.Found.NamePart = path.substr(nameAt);
    if (Finding.Found.NamePart.empty() || directoryPart.find_first_of("?*") != std::string::npos) {
        return false;
    }
    if (!ResolveDosPath(directoryPart, Finding.Found.Folder) ||
        !Finding.Found.Listing.Read(Finding.Found.Folder)) {
        return false;
    }
    // A name without wildcards also finds the entry of that Linux name.
    Finding.Found.PlainName = Finding.Found.NamePart.find_first_of("?*") == std::string::npos;
    Finding.Found.Root = IsRootFolder(Finding.Found.Folder);
    Finding.Found.Attributes = attributes;
    Finding.Found.Next = 0;
    return true;
}

// Whether entry i of the listing is one the search yields.
bool Yields(size_t i) {
    FolderListing& listing = Finding.Found.Listing;
    const std::string real = listing.Real(i);
    if (Finding.Found.Root && IsDotEntry(real)) {
        return false;
    }
    if (!DosNameMatches(Finding.Found.NamePart, listing.Dos(i)) &&
        !(Finding.Found.PlainName && SameNameWithoutCase(Finding.Found.NamePart, real))) {
        return false;
    }
    // Hidden entries and subdirectories only when the attributes ask.
    const bool hidden = real[0] == '.' && !IsDotEntry(real);
    if (hidden && (Finding.Found.Attributes & AttrHidden) == 0) {
        return false;
    }
    return (Finding.Found.Attributes & AttrDirectory) != 0 || !listing.IsFolder(i);
}

// Puts the next entry the search yields into the DTA; false when there is
// none left, or when memory runs out on the way (the search ends there,
// with the names found before it).
bool YieldNext() {
    try {
        while (Finding.Found.Next < Finding.Found.Listing.Count()) {
            const size_t i = Finding.Found.Next++;
            HostDosAttendWhileBusy();
            if (Yields(i)) {
                PutEntry(DescribeEntry(Finding.Found.Folder, Finding.Found.Listing.Real(i),
                                       Finding.Found.Listing.Dos(i)));
                return true;
            }
        }
    } catch (const std::bad_alloc&) {
    }
    return false;
}

// Ends the search in progress and gives its memory back.
void EndSearch() {
    Finding.Found = Search();
    Finding.Searching = false;
}

}  // namespace

void HostDosAllowStandardInput() {
    Given.InputIsAFile = !isatty(STDIN_FILENO);
}

void HostDosSetArguments(int count, char** words) {
    Given.Words.clear();
    Given.WordPointers.clear();
    // When memory runs out the words taken so far are the arguments.
    try {
        bool named = false;
        for (int i = 0; words != nullptr && i < count; ++i) {
            const std::string word = words[i] != nullptr ? words[i] : "";
            // Blanks around a word are no part of it, as CmdEnv takes it.
            const size_t first = word.find_first_not_of(' ');
            named = named || first != std::string::npos;
            const bool dash = first != std::string::npos && word.compare(first, 1, "-") == 0 &&
                              word.find_first_not_of(' ', first + 1) == std::string::npos;
            Given.Words.push_back(Given.InputIsAFile && dash ? HostInputName : word);
        }
        if (Given.InputIsAFile && !named) {
            Given.Words.assign(1, HostInputName);
        }
    } catch (const std::bad_alloc&) {
    }
    try {
        Given.WordPointers.reserve(Given.Words.size());
    } catch (const std::bad_alloc&) {
        Given.Words.clear();
    }
    for (const std::string& word : Given.Words) {
        Given.WordPointers.push_back(word.c_str());
    }
    Given.HaveWords = true;
    BuildCommandTail();
    BuildEnvironment();
}

bool DosCommandWords(uint16_t& count, const char* const*& words) {
    if (!Given.HaveWords) {
        return false;
    }
    count = static_cast<uint16_t>(std::min<size_t>(Given.WordPointers.size(), UINT16_MAX));
    words = Given.WordPointers.data();
    return true;
}

const uint8_t* DosCommandTail() {
    return Given.CommandTail;
}

const char* DosEnvironment() {
    if (!Given.HaveEnvironment) {
        BuildEnvironment();
    }
    return Given.EnvironmentBlock.empty() ? EmptyEnvironment : Given.EnvironmentBlock.data();
}

uint8_t* DosGetDta() {
    return Given.Dta;
}

void DosSetDta(uint8_t* area) {
    Given.Dta = area;
}

bool DosFindFirst(const char* pattern, uint16_t attributes) {
    // A new search ends the one before it, found or not.
    EndSearch();
    if (++Finding.SearchSerial == 0) {
        Finding.SearchSerial = 1;
    }
    if (Given.Dta == nullptr || pattern == nullptr) {
        return false;
    }
    PutSerial(0);
    bool found = false;
    try {
        found = StartSearch(pattern, attributes) && YieldNext();
    } catch (const std::bad_alloc&) {
        // Out of memory before anything was found.
    }
    if (!found) {
        EndSearch();
        return false;
    }
    Finding.Searching = true;
    PutSerial(Finding.SearchSerial);
    return true;
}

bool DosFindNext() {
    if (Given.Dta == nullptr || !Finding.Searching || SerialInDta() != Finding.SearchSerial) {
        return false;
    }
    if (!YieldNext()) {
        EndSearch();
        return false;
    }
    return true;
}

void HostDosSetAttend(void (*attend)()) {
    Finding.Attend = attend;
}

void HostDosAttendWhileBusy() {
    if (Finding.Attend == nullptr || ++Finding.StepsUnwatched < ClockSteps) {
        return;
    }
    Finding.StepsUnwatched = 0;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long elapsed = (now.tv_sec - Finding.LastAttended.tv_sec) * 1000 +
                         (now.tv_nsec - Finding.LastAttended.tv_nsec) / 1000000;
    if (elapsed >= AttendMilliseconds) {
        Finding.LastAttended = now;
        Finding.Attend();
    }
}
