// DOS names for a Linux folder: which names DOS can hold as they are, the
// names made for the others, DOS pattern matching and DOS paths.
#include "platform/host/posixdos/HostNames.h"

#include "platform/host/posixdos/HostDos.h"

#include <dirent.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <new>
#include <unordered_map>
#include <utility>

namespace {

constexpr size_t NamePartSize = 8;
constexpr size_t ExtensionSize = 3;
constexpr size_t MadeStemSize = 6;

char Upper(char ch) {
    return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
}

std::string UpperCase(std::string text) {
    for (char& ch : text) {
        ch = Upper(ch);
    }
    return text;
}

// The characters DOS allows in an 8.3 name besides letters and digits.
bool IsDosCharacter(char ch) {
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) {
        return true;
    }
    switch (ch) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '-':
    case '@':
    case '^':
    case '_':
    case '`':
    case '{':
    case '}':
    case '~': return true;
    default: return false;
    }
}

bool AllDosCharacters(const std::string& text) {
    return std::all_of(text.begin(), text.end(), IsDosCharacter);
}

// The text upper-cased with every character DOS refuses left out.
std::string DosCharactersOf(const std::string& text) {
    std::string kept;
    for (char ch : text) {
        if (IsDosCharacter(ch)) {
            kept.push_back(Upper(ch));
        }
    }
    return kept;
}

// One part of a pattern or name in its 8.3 form: the text upper-cased and
// padded with blanks to size, a "*" filling the rest with "?". Characters
// beyond size are dropped, as DOS drops them.
void FillPart(const std::string& text, char* part, size_t size) {
    size_t at = 0;
    for (char ch : text) {
        if (at == size) {
            break;
        }
        if (ch == '*') {
            while (at < size) {
                part[at++] = '?';
            }
            break;
        }
        part[at++] = Upper(ch);
    }
    while (at < size) {
        part[at++] = ' ';
    }
}

// The 8.3 form of a name or pattern, 11 characters; false for text with more
// than one dot, which is no DOS name.
bool EightThreeForm(const std::string& text, char (&form)[NamePartSize + ExtensionSize]) {
    if (text == "." || text == "..") {
        FillPart(text, form, NamePartSize);
        FillPart("", form + NamePartSize, ExtensionSize);
        return true;
    }
    const size_t dot = text.find('.');
    if (dot == std::string::npos) {
        FillPart(text, form, NamePartSize);
        FillPart("", form + NamePartSize, ExtensionSize);
        return true;
    }
    if (text.find('.', dot + 1) != std::string::npos) {
        return false;
    }
    FillPart(text.substr(0, dot), form, NamePartSize);
    FillPart(text.substr(dot + 1), form + NamePartSize, ExtensionSize);
    return true;
}

// The names made so far for one folder, kept for the whole run so that a
// name keeps its DOS name however the folder changes.
struct FolderNames {
    std::unordered_map<std::string, std::string> MadeFor;  // Linux name -> DOS name
    std::unordered_set<std::string> Made;                  // the DOS names made, upper case
    std::unordered_map<std::string, unsigned> NextNumber;  // by the name made with 1
};

// Folders by device and inode, so that every path to a folder shares them.
std::map<std::pair<dev_t, ino_t>, FolderNames> Folders;

// The DOS name of a name that DOS cannot hold, made now if it has none: the
// next number of names made alike (the same six characters and extension),
// passing over the numbers that another entry's name already holds.
const std::string& DosNameFor(FolderNames& folder, const std::string& name,
                              const std::unordered_set<std::string>& ownNames) {
    const auto known = folder.MadeFor.find(name);
    if (known != folder.MadeFor.end()) {
        return known->second;
    }
    const std::string stem = MadeDosName(name, 1);
    unsigned& next = folder.NextNumber[stem];
    unsigned n = next == 0 ? 1 : next;
    std::string made = MadeDosName(name, n);
    while (folder.Made.count(made) != 0 || ownNames.count(made) != 0) {
        made = MadeDosName(name, ++n);
    }
    // Either both records of the new name are kept or, when memory runs
    // out, neither, so a later listing gives the name the same number.
    const auto placed = folder.MadeFor.emplace(name, made).first;
    try {
        folder.Made.insert(made);
    } catch (const std::bad_alloc&) {
        folder.MadeFor.erase(placed);
        throw;
    }
    next = n + 1;
    return placed->second;
}

bool Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// Eight bytes of a name from a place in it, as one big-endian number; the
// bytes past its end count as 0, which no byte of a name is. Numbers so made
// compare as the bytes do.
uint64_t BigEndianBytes(const char* name, size_t length, size_t from) {
    uint64_t value = 0;
    for (size_t i = from; i < from + 8; ++i) {
        value = (value << 8) | (i < length ? static_cast<uint8_t>(name[i]) : 0u);
    }
    return value;
}

// The bytes of a name that its two numbers hold.
constexpr size_t KeyedBytes = 16;

// The most bytes a listing's names, each with its NUL, may take: as many as
// the slots' offsets reach, unless a test has set fewer.
size_t LargestNames = UINT32_MAX;

}  // namespace

void HostNamesReset() {
    Folders.clear();
}

void HostNamesLimitNames(size_t bytes) {
    LargestNames = bytes;
}

bool IsDosName(const std::string& name) {
    if (name == "." || name == "..") {
        return true;
    }
    const size_t dot = name.find('.');
    const std::string part = name.substr(0, dot);
    if (part.empty() || part.size() > NamePartSize || !AllDosCharacters(part)) {
        return false;
    }
    if (dot == std::string::npos) {
        return true;
    }
    const std::string extension = name.substr(dot + 1);
    return !extension.empty() && extension.size() <= ExtensionSize && AllDosCharacters(extension);
}

std::string MadeDosName(const std::string& name, unsigned n) {
    // The extension follows the last dot; a dot that begins the name (as in
    // ".profile") begins no extension.
    const size_t dot = name.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > 0;
    const std::string stem = DosCharactersOf(hasExtension ? name.substr(0, dot) : name);
    const std::string extension =
        hasExtension ? DosCharactersOf(name.substr(dot + 1)).substr(0, ExtensionSize) : "";
    const std::string number = "~" + std::to_string(n);
    const size_t room = number.size() < NamePartSize ? NamePartSize - number.size() : 0;
    const size_t kept = std::min(MadeStemSize, room);
    std::string made = stem.substr(0, kept);
    if (made.empty() && kept > 0) {
        // A name of which DOS keeps no character (control bytes, CJK, emoji)
        // still gets a character DOS shows before the number.
        made = "_";
    }
    made += number;
    if (!extension.empty()) {
        made += "." + extension;
    }
    return made;
}

bool DosNameMatches(const std::string& pattern, const std::string& dosName) {
    char wanted[NamePartSize + ExtensionSize];
    char have[NamePartSize + ExtensionSize];
    if (!EightThreeForm(pattern, wanted) || !EightThreeForm(dosName, have)) {
        return false;
    }
    for (size_t i = 0; i < sizeof wanted; ++i) {
        if (wanted[i] != '?' && wanted[i] != have[i]) {
            return false;
        }
    }
    return true;
}

bool SameNameWithoutCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (Upper(a[i]) != Upper(b[i])) {
            return false;
        }
    }
    return true;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) {
        return name;
    }
    if (folder.back() == '/') {
        return folder + name;
    }
    return folder + "/" + name;
}

bool FolderListing::Read(const std::string& folder) {
    *this = FolderListing();
    const std::string path = folder.empty() ? "." : folder;
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return false;
    }
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) {
        return false;
    }
    try {
        while (const dirent* entry = readdir(dir)) {
            const size_t length = strlen(entry->d_name);
            if (names_.size() + length + 1 > LargestNames) {
                throw std::bad_alloc();  // more than the offsets reach
            }
            const Slot slot = {
                BigEndianBytes(entry->d_name, length, 0), BigEndianBytes(entry->d_name, length, 8),
                static_cast<uint32_t>(names_.size()), static_cast<uint16_t>(length), entry->d_type};
            names_.insert(names_.end(), entry->d_name, entry->d_name + length + 1);
            slots_.push_back(slot);
            HostDosAttendWhileBusy();
        }
    } catch (const std::bad_alloc&) {
        closedir(dir);
        *this = FolderListing();
        throw;
    }
    closedir(dir);

    // In byte order, as std::string compares: the numbers first, then what
    // follows the first 16 bytes. A merge sort: folders often come in runs of
    // names already in order, or in reverse (tmpfs gives the newest first),
    // on which quicksort falls back on its slower heap sort.
    const char* names = names_.data();
    std::stable_sort(slots_.begin(), slots_.end(), [names](const Slot& a, const Slot& b) {
        HostDosAttendWhileBusy();
        if (a.Head != b.Head) {
            return a.Head < b.Head;
        }
        if (a.Next != b.Next) {
            return a.Next < b.Next;
        }
        const size_t restA = a.Length > KeyedBytes ? a.Length - KeyedBytes : 0;
        const size_t restB = b.Length > KeyedBytes ? b.Length - KeyedBytes : 0;
        const size_t common = std::min(restA, restB);
        const int order = common == 0 ? 0
                                      : memcmp(names + a.Offset + KeyedBytes,
                                               names + b.Offset + KeyedBytes, common);
        return order < 0 || (order == 0 && restA < restB);
    });

    // A made name has a "~"; only a name of its own with one can look alike.
    try {
        for (const Slot& slot : slots_) {
            const char* name = names + slot.Offset;
            if (memchr(name, '~', slot.Length) != nullptr && IsDosName(name)) {
                ownLookAlikes_.insert(UpperCase(name));
            }
        }
    } catch (const std::bad_alloc&) {
        *this = FolderListing();
        throw;
    }
    folder_ = folder;
    device_ = info.st_dev;
    inode_ = info.st_ino;
    return true;
}

std::string FolderListing::Real(size_t i) const {
    return std::string(names_.data() + slots_[i].Offset, slots_[i].Length);
}

bool FolderListing::IsFolder(size_t i) const {
    const uint8_t type = slots_[i].Type;
    if (type != DT_LNK && type != DT_UNKNOWN) {
        return type == DT_DIR;
    }
    struct stat info;
    return stat(JoinPath(folder_, Real(i)).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

const std::string& FolderListing::Dos(size_t i) {
    while (dos_.size() <= i) {
        std::string name = Real(dos_.size());
        if (IsDosName(name)) {
            dos_.push_back(std::move(name));
        } else {
            FolderNames& known = Folders[std::make_pair(device_, inode_)];
            dos_.push_back(DosNameFor(known, name, ownLookAlikes_));
        }
        HostDosAttendWhileBusy();
    }
    return dos_[i];
}

bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries) {
    entries.clear();
    FolderListing listing;
    if (!listing.Read(folder)) {
        return false;
    }
    entries.reserve(listing.Count());
    for (size_t i = 0; i < listing.Count(); ++i) {
        entries.push_back(FolderEntry{listing.Real(i), listing.Dos(i)});
    }
    return true;
}

bool ResolveDosPath(const std::string& dosPath, std::string& resolved) {
    std::string path = dosPath;
    const bool hasDrive =
        path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    if (hasDrive) {
        if (Upper(path[0]) != 'C') {
            return false;
        }
        path.erase(0, 2);
    }
    std::replace(path.begin(), path.end(), '\\', '/');
    resolved = (!path.empty() && path[0] == '/') ? "/" : "";
    size_t at = 0;
    while (at < path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string part = path.substr(at, end - at);
        at = end + 1;
        if (part.empty()) {
            continue;
        }
        const std::string exact = JoinPath(resolved, part);
        if (Exists(exact)) {
            resolved = exact;
            continue;
        }
        FolderListing entries;
        if (!entries.Read(resolved)) {
            return false;
        }
        size_t found = entries.Count();
        for (size_t i = 0; i < entries.Count(); ++i) {
            if (SameNameWithoutCase(entries.Dos(i), part)) {
                found = i;
                break;
            }
        }
        for (size_t i = 0; found == entries.Count() && i < entries.Count(); ++i) {
            if (SameNameWithoutCase(entries.Real(i), part)) {
                found = i;
            }
        }
        if (found == entries.Count()) {
            return false;
        }
        resolved = JoinPath(resolved, entries.Real(found));
    }
    if (resolved.empty()) {
        resolved = ".";
    }
    return true;
}
