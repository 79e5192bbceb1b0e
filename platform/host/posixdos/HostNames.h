// How the host presents a Linux folder as a DOS drive shows it: every entry
// has a DOS name (its own spelling when it is a valid 8.3 name, else a made
// name such as AVERYL~1.TEX, unique in its folder and the same for the whole
// run), patterns match DOS names the way DOS compares them, and a DOS path
// (drive C:, backslashes, any letter case, DOS names) leads to a host path.
//
// These functions allocate and may throw std::bad_alloc; the DOS services
// and the file I/O that call them catch it.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include <string>
#include <unordered_set>
#include <vector>

// Forgets every DOS name made so far, as at the start of a run.
void HostNamesReset();

// Sets the most bytes the names of one folder, each with its NUL, may take
// before its reading is refused as out of memory: 4 GiB less one, what the
// listing's offsets reach, unless a test sets fewer (never more) to see the
// refusal.
void HostNamesLimitNames(size_t bytes);

// One entry of a folder: its Linux name and the DOS name it is shown by.
struct FolderEntry {
    std::string Real;
    std::string Dos;
};

// True when the name is a valid 8.3 name: "." or "..", or 1 to 8 characters
// that DOS allows in a name, optionally a dot and 1 to 3 more. Letters of
// either case count; bytes of 80h and above, blanks and +,;=[] do not.
bool IsDosName(const std::string& name);

// The DOS name made for a name that is not a valid 8.3 name, with number n:
// up to six characters of the name before its last dot, upper case, the
// characters DOS refuses left out, "~" and n, then a dot and up to three
// characters of the last extension (fewer name characters when n has more
// than one digit, so the name part stays within eight). A name with none of
// those characters gets "_" before the "~".
std::string MadeDosName(const std::string& name, unsigned n);

// True when the DOS name matches the pattern as DOS compares them: both in
// their 8.3 form (name part of 8 and extension of 3, padded with blanks), a
// "*" filling the rest of its part with "?", a "?" matching any one
// character or the padding, letters without regard to case. A pattern with
// more than one dot (other than "." and "..") matches nothing.
bool DosNameMatches(const std::string& pattern, const std::string& dosName);

// True when the two names differ at most in the case of their letters.
bool SameNameWithoutCase(const std::string& a, const std::string& b);

// The entries of one host folder in name order, read at once, with their DOS
// names made as they are asked for. A folder of hundreds of thousands of
// names is read and sorted in a fraction of a second; what takes longer per
// entry (the DOS name, the entry's details) is left until it is wanted, and
// names are made in name order, so the numbers come out as if the whole
// folder had been named at once. The long work calls HostDosAttendWhileBusy
// often, so that signals are acted on meanwhile.
class FolderListing {
public:
    // Reads and sorts the names of the host folder ("" is the current one);
    // false when it cannot be read. Throws std::bad_alloc, keeping nothing,
    // when memory runs out.
    bool Read(const std::string& folder);

    size_t Count() const { return slots_.size(); }

    // The Linux name of entry i.
    std::string Real(size_t i) const;

    // Whether entry i is a folder: by the type the folder reports, or for a
    // link or an unknown type by the entry it leads to.
    bool IsFolder(size_t i) const;

    // The DOS name of entry i: its own spelling when it is a valid 8.3 name,
    // else the name made for it, made now with those of every entry before it
    // that has none yet.
    const std::string& Dos(size_t i);

private:
    // One entry: its name's first 16 bytes as two big-endian numbers (the
    // bytes after the name's end are 0), so that most comparisons of the sort
    // are two of numbers; where in names_ the name is, its length and type.
    struct Slot {
        uint64_t Head;
        uint64_t Next;
        uint32_t Offset;
        uint16_t Length;
        uint8_t Type;
    };

    std::string folder_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::vector<char> names_;                        // every name, each followed by a NUL
    std::vector<Slot> slots_;                        // in name order once read
    std::vector<std::string> dos_;                   // the DOS names made so far, from entry 0
    std::unordered_set<std::string> ownLookAlikes_;  // valid 8.3 names with "~", upper case
};

// Every entry of the host folder, in name order, with its DOS name; false
// when the folder cannot be read.
bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries);

// The host path that a DOS path names: an optional drive "C:" (the current
// drive; any other drive names nothing), "\" or "/" between the parts, and
// each part the entry of that name if there is one, else the entry whose
// DOS name it is, else the first entry, in name order, whose name differs
// from it only in letter case. False when a part names nothing, or the
// drive is not C:. An empty path is the current folder.
bool ResolveDosPath(const std::string& path, std::string& resolved);

// Joins a folder and a name with one "/".
std::string JoinPath(const std::string& folder, const std::string& name);
