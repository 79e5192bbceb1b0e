#include "BenchFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/TestFiles.h"

namespace {

// splitmix64: small, fast and the same everywhere.
struct Random {
    uint64_t State;
    uint64_t Next() {
        uint64_t z = (State += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
};

// Printable characters with a tab now and then, to cut lines from.
std::vector<char> MakePool(Random& random, size_t size) {
    std::vector<char> pool(size);
    for (char& c : pool) {
        uint64_t r = random.Next();
        c = (r % 12 == 0) ? '\t' : char(' ' + (r >> 8) % 95);
    }
    return pool;
}

// Writes everything or fails.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t done = write(fd, data, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        data += done;
        size -= size_t(done);
    }
    return true;
}

// Appends lines of mixed length to out until it holds size bytes; the last
// line is cut short if need be and always ends with a line feed.
void AppendLines(std::string& out, Random& random, const std::vector<char>& pool, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        uint64_t r = random.Next();
        size_t length;
        switch (r % 10) {
        case 0: length = 0; break;  // empty lines
        case 7:
        case 8:
        case 9: length = 80 + (r >> 8) % 121; break;  // longer than a row
        default: length = (r >> 8) % 80; break;
        }
        size_t from = (r >> 24) % (pool.size() - 256);
        out.append(&pool[from], length);
        out.append((r >> 40) % 8 == 0 ? "\r\n" : "\n");
    }
}

using Maker = bool (*)(int fd, uint64_t size);

bool MakeLines(int fd, uint64_t size, uint64_t seed) {
    Random random{seed};
    std::vector<char> pool = MakePool(random, MiB);
    std::string chunk;
    uint64_t written = 0;
    while (written < size) {
        chunk.clear();
        AppendLines(chunk, random, pool, 10000);
        if (written + chunk.size() >= size) {
            chunk.resize(size_t(size - written));
            chunk.back() = '\n';
        }
        if (!WriteAll(fd, chunk.data(), chunk.size()))
            return false;
        written += chunk.size();
    }
    return true;
}

bool MakeText1G(int fd, uint64_t size) {
    return MakeLines(fd, size, 1);
}
bool MakeText100M(int fd, uint64_t size) {
    return MakeLines(fd, size, 2);
}

// The characters of the UTF-8 text: ASCII most of the time, a tab now and
// then, and else one of these: accented letters, typographic signs, box
// drawing, Greek, CJK and Hangul, arrows and emoji, and a letter with a
// combining accent. None holds an 8Ah or a 9Ah byte, so that the default
// reading, with bit 7 cleared, finds the same line ends and the same end as
// the UTF-8 one, and the two can be timed on the same file.
const char* const Utf8Characters[] = {
    "é",  "ï",  "ü",  "ç",  "ñ", "ß", "Ó", "É", "—", "…", "“",  "”",  "’",         "╔",  "═",
    "╗",  "║",  "╠",  "╝",  "─", "│", "α", "β", "π", "Σ", "日", "本", "語",        "漢", "字",
    "中", "文", "한", "국", "🎉", "✓", "✔", "→", "←", "€", "£",  "½",  "e\xCC\x81",
};

// Lines of UTF-8 of 0 to 200 characters, shaped as AppendLines shapes them,
// cut from a pool of characters whose starts are kept, so that no line
// starts or ends inside a character.
bool MakeUtf8Text(int fd, uint64_t size) {
    Random random{5};
    std::string pool;
    std::vector<uint32_t> starts;
    const size_t kinds = sizeof Utf8Characters / sizeof Utf8Characters[0];
    while (starts.size() < 256 * 1024) {
        starts.push_back(uint32_t(pool.size()));
        uint64_t r = random.Next();
        if (r % 12 == 0)
            pool += '\t';
        else if (r % 3 == 0)
            pool += Utf8Characters[(r >> 8) % kinds];
        else
            pool += char(' ' + (r >> 8) % 95);
    }
    starts.push_back(uint32_t(pool.size()));
    std::string chunk;
    uint64_t written = 0;
    while (written < size) {
        chunk.clear();
        for (int i = 0; i < 10000; ++i) {
            uint64_t r = random.Next();
            size_t length;
            switch (r % 10) {
            case 0: length = 0; break;
            case 7:
            case 8:
            case 9: length = 80 + (r >> 8) % 121; break;
            default: length = (r >> 8) % 80; break;
            }
            size_t from = (r >> 24) % (starts.size() - 256);
            chunk.append(pool, starts[from], starts[from + length] - starts[from]);
            chunk += '\n';
        }
        if (written + chunk.size() >= size) {
            chunk.resize(size_t(size - written));
            chunk.back() = '\n';
        }
        if (!WriteAll(fd, chunk.data(), chunk.size()))
            return false;
        written += chunk.size();
    }
    return true;
}

// One line of size bytes after the head, with no line end at all.
bool MakeOneLine(int fd, const std::string& head, uint64_t size, uint64_t seed) {
    if (!WriteAll(fd, head.data(), head.size()))
        return false;
    Random random{seed};
    std::vector<char> pool = MakePool(random, MiB);
    for (uint64_t written = head.size(); written < size;) {
        size_t n = size_t(size - written < pool.size() ? size - written : pool.size());
        if (!WriteAll(fd, pool.data(), n))
            return false;
        written += n;
    }
    return true;
}

bool MakeNoEol(int fd, uint64_t size) {
    return MakeOneLine(fd, "", size, 3);
}
bool MakeLongTail(int fd, uint64_t size) {
    return MakeOneLine(fd, NumberedLines(30, "head line"), size, 4);
}

// A hole between a few lines at the start and a few at the end.
bool MakeSparse(int fd, uint64_t size) {
    std::string head = NumberedLines(40, "first line");
    std::string tail = NumberedLines(40, "last line");
    if (ftruncate(fd, off_t(size)) != 0)
        return false;
    if (!WriteAll(fd, head.data(), head.size()))
        return false;
    if (lseek(fd, off_t(size - tail.size()), SEEK_SET) < 0)
        return false;
    return WriteAll(fd, tail.data(), tail.size());
}

struct FileKind {
    const char* Name;
    uint64_t Size;
    Maker Make;
};

const FileKind Files[] = {
    {Text1G, GiB, MakeText1G},         {Text100M, 100 * MiB, MakeText100M},
    {NoEol100M, 100 * MiB, MakeNoEol}, {LongTail100M, 100 * MiB, MakeLongTail},
    {Sparse64G, 64 * GiB, MakeSparse}, {Utf8Text1G, GiB, MakeUtf8Text},
};

// Makes the file under a temporary name and renames it when complete, so an
// interrupted run never leaves a file that looks finished.
bool Ensure(const FileKind& kind) {
    struct stat info;
    if (stat(kind.Name, &info) == 0 && uint64_t(info.st_size) == kind.Size)
        return true;
    std::fprintf(stderr, "making %s (%llu bytes)...\n", kind.Name, (unsigned long long)kind.Size);
    std::string temporary = std::string(kind.Name) + ".part";
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        std::fprintf(stderr, "cannot create %s: %s\n", temporary.c_str(), std::strerror(errno));
        return false;
    }
    bool made = kind.Make(fd, kind.Size);
    made = close(fd) == 0 && made;
    if (!made || rename(temporary.c_str(), kind.Name) != 0) {
        std::fprintf(stderr, "cannot make %s: %s\n", kind.Name, std::strerror(errno));
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool PrepareBenchFiles() {
    const char* base = std::getenv("VUER_BENCH_DIR");
    std::string folder =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/vuer-bench";
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "cannot make %s: %s\n", folder.c_str(), std::strerror(errno));
        return false;
    }
    if (chdir(folder.c_str()) != 0) {
        std::fprintf(stderr, "cannot enter %s: %s\n", folder.c_str(), std::strerror(errno));
        return false;
    }
    for (const FileKind& kind : Files)
        if (!Ensure(kind))
            return false;
    return true;
}

uint64_t BenchFileSize(const char* name) {
    for (const FileKind& kind : Files)
        if (std::strcmp(kind.Name, name) == 0)
            return kind.Size;
    return 0;
}
