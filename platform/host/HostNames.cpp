// DOS names for a Linux folder: which names DOS can hold as they are, the
// names made for the others, DOS pattern matching and DOS paths.
#include "platform/host/HostNames.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>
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
    std::map<std::string, std::string> MadeFor;  // Linux name -> DOS name
    std::set<std::string> Made;                  // the DOS names made, upper case
    std::map<std::string, unsigned> NextNumber;  // by the name made with 1
};

// Folders by device and inode, so that every path to a folder shares them.
std::map<std::pair<dev_t, ino_t>, FolderNames> Folders;

// The DOS name of a name that DOS cannot hold, made now if it has none: the
// next number of names made alike (the same six characters and extension),
// passing over the numbers that another entry's name already holds.
const std::string& DosNameFor(FolderNames& folder, const std::string& name,
                              const std::set<std::string>& ownNames) {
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
    } catch (...) {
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

}  // namespace

void HostNamesReset() {
    Folders.clear();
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

bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries) {
    entries.clear();
    const std::string path = folder.empty() ? "." : folder;
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return false;
    }
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) {
        return false;
    }
    std::vector<std::string> names;
    try {
        while (const dirent* entry = readdir(dir)) {
            names.emplace_back(entry->d_name);
        }
    } catch (...) {
        closedir(dir);
        throw;
    }
    closedir(dir);
    std::sort(names.begin(), names.end());

    std::set<std::string> ownNames;
    for (const std::string& name : names) {
        if (IsDosName(name)) {
            ownNames.insert(UpperCase(name));
        }
    }
    FolderNames& known = Folders[std::make_pair(info.st_dev, info.st_ino)];
    entries.reserve(names.size());
    for (std::string& name : names) {
        std::string dos = IsDosName(name) ? name : DosNameFor(known, name, ownNames);
        entries.push_back(FolderEntry{std::move(name), std::move(dos)});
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
        std::vector<FolderEntry> entries;
        if (!ListFolder(resolved, entries)) {
            return false;
        }
        const FolderEntry* found = nullptr;
        for (const FolderEntry& entry : entries) {
            if (SameNameWithoutCase(entry.Dos, part)) {
                found = &entry;
                break;
            }
        }
        for (size_t i = 0; found == nullptr && i < entries.size(); ++i) {
            if (SameNameWithoutCase(entries[i].Real, part)) {
                found = &entries[i];
            }
        }
        if (found == nullptr) {
            return false;
        }
        resolved = JoinPath(resolved, found->Real);
    }
    if (resolved.empty()) {
        resolved = ".";
    }
    return true;
}
