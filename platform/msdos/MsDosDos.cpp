// The MS-DOS services that the DOS modules and the terminal layer use, on
// the real system: console functions, the disk transfer address, find
// first/next, and copies of the command tail and the environment block.

#include "platform/Dos.h"
#include "platform/msdos/MsDos.h"

namespace {

// The program segment prefix: the command tail at 80h (a length byte, the
// text, a carriage return) and the segment of the environment block at 2Ch.
constexpr uint16_t CommandTailOffset = 0x80;
constexpr uint16_t CommandTailSize = 0x80;
constexpr uint16_t EnvironmentSegmentOffset = 0x2C;

// The environment is copied into the program's segment, since the DOS
// modules take near pointers. A block longer than this is cut after its last
// whole entry that fits; the viewer itself never reads a variable.
constexpr uint16_t EnvironmentCopySize = 1024;

// The tail lives in the same bytes as the default disk transfer area, so a
// search that used it would overwrite the tail: it is copied first.
uint8_t CommandTail[CommandTailSize];
char Environment[EnvironmentCopySize];

void CopyCommandTail() {
    const uint16_t psp = ProgramSegment();
    for (uint16_t i = 0; i < CommandTailSize; ++i) {
        CommandTail[i] = FarPeekByte(psp, static_cast<uint16_t>(CommandTailOffset + i));
    }
    // The length byte cannot claim more text than the tail has room for.
    if (CommandTail[0] > CommandTailSize - 1) {
        CommandTail[0] = CommandTailSize - 1;
    }
}

// NAME=VALUE entries, each ended by a NUL, then an empty entry. Only whole
// entries are kept, and the copy always ends with its empty entry.
void CopyEnvironment() {
    const uint16_t segment = FarPeekWord(ProgramSegment(), EnvironmentSegmentOffset);
    uint16_t kept = 0;  // bytes of the whole entries copied so far
    uint16_t at = 0;
    if (segment != 0) {
        while (at + 1 < EnvironmentCopySize) {
            const char ch = static_cast<char>(FarPeekByte(segment, at));
            Environment[at] = ch;
            ++at;
            if (ch == '\0') {
                if (at == kept + 1) {
                    break;  // the empty entry: the block has ended
                }
                kept = at;
            }
        }
    }
    Environment[kept] = '\0';
}

}  // namespace

void MsDosServicesStartUp() {
    CopyCommandTail();
    CopyEnvironment();
}

void DosDirectConsoleOutput(uint8_t ch) {
    // DL = FFh would ask function 06h for input instead.
    if (ch == 0xFF) {
        return;
    }
    Registers r{MakeWord(0x06, 0), 0, 0, ch};
    Interrupt<0x21>(r);
}

uint8_t DosDirectConsoleInput() {
    Registers r{MakeWord(0x07, 0), 0, 0, 0};
    Interrupt<0x21>(r);
    return static_cast<uint8_t>(r.ax);
}

uint8_t DosInputStatus() {
    Registers r{MakeWord(0x0B, 0), 0, 0, 0};
    Interrupt<0x21>(r);
    return static_cast<uint8_t>(r.ax);
}

// The area lies in the program's segment: either the default one in the
// program segment prefix or one the program set.
uint8_t* DosGetDta() {
    Registers r{MakeWord(0x2F, 0), 0, 0, 0};
    Interrupt<0x21>(r);
    return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(r.bx));
}

void DosSetDta(uint8_t* area) {
    Registers r{MakeWord(0x1A, 0), 0, 0, Near(area)};
    Interrupt<0x21>(r);
}

bool DosFindFirst(const char* pattern, uint16_t attributes) {
    Registers r{MakeWord(0x4E, 0), 0, attributes, Near(pattern)};
    return !Interrupt<0x21>(r);
}

bool DosFindNext() {
    Registers r{MakeWord(0x4F, 0), 0, 0, 0};
    return !Interrupt<0x21>(r);
}

const uint8_t* DosCommandTail() {
    return CommandTail;
}

const char* DosEnvironment() {
    return Environment;
}

// DOS hands over only the command tail; CmdEnv splits it.
bool DosCommandWords(uint16_t&, const char* const*&) {
    return false;
}
