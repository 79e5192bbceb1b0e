// CmdEnv: the argument table, built once from the command line, and the
// search for an environment variable.
#include "dos/CmdEnv.h"

#include "dos/Asciiz.h"
#include "platform/Dos.h"
#include "platform/FileIo.h"

uint16_t ArgCount = 0;
char* ArgTable[MaxArgs + 1] = {};

namespace {

constexpr uint8_t Blank = 0x20;

// The longest variable name that can be looked up.
constexpr size_t MaxNameLength = 39;

// The largest environment block MS-DOS gives a program. The search goes
// through the whole block, to its ending empty entry, and never past this
// many characters, so a block that lacks its end cannot make it run on.
constexpr size_t MaxEnvironmentSize = 32768;

// The environment block, found at start-up.
const char* Environment = nullptr;

// Appends one argument: a heap block of its own holding the length
// characters at text and a NUL. The table holds ten arguments; the eleventh
// and later words of a command line are ignored, whether the line came as
// words or as a command tail. A word for which no memory is left is dropped,
// and the words after it still find their places.
void AddArgument(const char* text, size_t length) {
    if (ArgCount >= MaxArgs) {
        return;
    }
    char* block = static_cast<char*>(HeapAllocate(length + 1));
    if (block == nullptr) {
        return;
    }
    for (size_t i = 0; i < length; ++i) {
        block[i] = text[i];
    }
    block[length] = '\0';
    ++ArgCount;
    ArgTable[ArgCount] = block;
}

}  // namespace

void CmdEnvReset() {
    for (uint16_t slot = 0; slot <= MaxArgs; ++slot) {
        if (ArgTable[slot] != nullptr) {
            HeapFree(ArgTable[slot]);
            ArgTable[slot] = nullptr;
        }
    }
    ArgCount = 0;
}

void SplitCommandTail(const uint8_t* tail) {
    CmdEnvReset();
    if (tail == nullptr) {
        return;
    }
    const uint16_t length = tail[0];
    const uint8_t* text = tail + 1;
    uint16_t at = 0;

    // Text typed directly behind the program's name belongs to the name:
    // unless the tail begins with a blank, its first word is passed over.
    if (length > 0 && text[0] != Blank) {
        while (at < length && text[at] != Blank) {
            ++at;
        }
    }

    // The blank is the only separator; every other character, the tab
    // included, belongs to a word. Runs of blanks give no arguments.
    while (at < length) {
        while (at < length && text[at] == Blank) {
            ++at;
        }
        const uint16_t start = at;
        while (at < length && text[at] != Blank) {
            ++at;
        }
        if (at > start) {
            AddArgument(reinterpret_cast<const char*>(text + start), at - start);
        }
    }
}

void CmdEnvStartUp() {
    uint16_t count = 0;
    const char* const* words = nullptr;
    if (DosCommandWords(count, words)) {
        // The platform has split the line already (the host shell, with its
        // quoting): one argument per word, without the blanks around it and
        // with those inside it kept. A word of blanks only, or an empty one,
        // is no argument.
        CmdEnvReset();
        for (uint16_t i = 0; i < count; ++i) {
            if (words[i] == nullptr) {
                continue;
            }
            const char* start = words[i];
            size_t length = TextLength(start, SIZE_MAX);
            while (length > 0 && start[0] == Blank) {
                ++start;
                --length;
            }
            while (length > 0 && start[length - 1] == Blank) {
                --length;
            }
            if (length > 0) {
                AddArgument(start, length);
            }
        }
    } else {
        SplitCommandTail(DosCommandTail());
    }
    Environment = DosEnvironment();
}

void GetEnvVar(const char* name, char* value, size_t valueSize) {
    // Without room for the NUL there is nothing that can be written.
    if (value == nullptr || valueSize == 0) {
        return;
    }
    value[0] = '\0';
    if (name == nullptr || Environment == nullptr) {
        return;
    }

    // The name, letters a to z folded to upper case. An empty name, or one
    // longer than 39 characters, names no variable: the result is "".
    char folded[MaxNameLength];
    size_t nameLength = 0;
    while (name[nameLength] != '\0') {
        if (nameLength == MaxNameLength) {
            return;
        }
        char ch = name[nameLength];
        if (ch >= 'a' && ch <= 'z') {
            ch = static_cast<char>(ch - 'a' + 'A');
        }
        folded[nameLength] = ch;
        ++nameLength;
    }
    if (nameLength == 0) {
        return;
    }

    // Entries NAME=VALUE, each ended by a NUL; an empty entry ends the
    // block. An entry's name is compared as stored, so a name holding
    // lower-case letters is never found. An entry whose name is longer than
    // 39 characters cannot equal the name, and one without an equals sign
    // is no variable.
    const char* block = Environment;
    size_t at = 0;
    while (at < MaxEnvironmentSize && block[at] != '\0') {
        size_t entryNameLength = 0;
        bool same = true;
        while (at < MaxEnvironmentSize && block[at] != '\0' && block[at] != '=') {
            if (entryNameLength >= nameLength || block[at] != folded[entryNameLength]) {
                same = false;
            }
            ++entryNameLength;
            ++at;
        }
        if (same && entryNameLength == nameLength && at < MaxEnvironmentSize && block[at] == '=') {
            // A value longer than the caller's array is cut to fit.
            ++at;
            size_t copied = 0;
            while (at < MaxEnvironmentSize && block[at] != '\0' && copied + 1 < valueSize) {
                value[copied] = block[at];
                ++copied;
                ++at;
            }
            value[copied] = '\0';
            return;
        }
        while (at < MaxEnvironmentSize && block[at] != '\0') {
            ++at;
        }
        ++at;  // past the entry's NUL
    }
}
