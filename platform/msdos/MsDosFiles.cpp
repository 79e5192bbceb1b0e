// The platform's file I/O on MS-DOS through the handle functions of INT 21h.
// Files are opened for reading only; nothing here ever writes to a file.

#include "platform/FileIo.h"
#include "platform/msdos/MsDos.h"

namespace {

constexpr int32_t NoHandle = -1;

// INT 21h, AH = 44h, AL = 00h: the device information word of a handle;
// bit 7 is set for a character device (CON, NUL, PRN, AUX ...).
constexpr uint16_t IsCharacterDevice = 0x0080;

void MarkClosed(FileRecord& file) {
    file.Handle = NoHandle;
    file.IsOpen = false;
}

uint16_t HandleOf(const FileRecord& file) {
    return static_cast<uint16_t>(file.Handle);
}

// INT 21h, AH = 3Eh.
void CloseHandle(uint16_t handle) {
    Registers r{MakeWord(0x3E, 0), handle, 0, 0};
    Interrupt<0x21>(r);
}

// INT 21h, AH = 42h: moves the read position by how from the start (0), the
// current position (1) or the end (2); the new position comes back.
uint32_t MovePointer(uint16_t handle, uint8_t how, uint32_t offset) {
    Registers r{MakeWord(0x42, how), handle, static_cast<uint16_t>(offset >> 16),
                static_cast<uint16_t>(offset)};
    if (Interrupt<0x21>(r)) {
        return 0;
    }
    return static_cast<uint32_t>(r.dx) << 16 | r.ax;
}

}  // namespace

// A device name opens on DOS like a file, and reading the console would wait
// for typing: only files on a disk are accepted.
void OpenFile(FileRecord& file, const char* name) {
    MarkClosed(file);
    if (name == nullptr) {
        return;
    }
    Registers r{MakeWord(0x3D, 0x00), 0, 0, Near(name)};  // AL = 0: read only
    if (Interrupt<0x21>(r)) {
        return;
    }
    const uint16_t handle = r.ax;
    Registers info{MakeWord(0x44, 0x00), handle, 0, 0};
    if (Interrupt<0x21>(info) || (info.dx & IsCharacterDevice) != 0) {
        CloseHandle(handle);
        return;
    }
    file.Handle = handle;
    file.IsOpen = true;
}

void CloseFile(FileRecord& file) {
    if (file.IsOpen) {
        CloseHandle(HandleOf(file));
    }
    MarkClosed(file);
}

void ReadBlock(FileRecord& file, char* buffer, uint16_t wanted, uint16_t& count) {
    count = 0;
    if (!file.IsOpen || buffer == nullptr) {
        return;
    }
    Registers r{MakeWord(0x3F, 0), HandleOf(file), wanted, Near(buffer)};
    if (!Interrupt<0x21>(r)) {
        count = r.ax <= wanted ? r.ax : wanted;
    }
}

// DOS positions are 32 bits: a position beyond 4 GiB cannot occur there, and
// is taken as the last one DOS can name.
void SetPos(FileRecord& file, FilePosition position) {
    if (!file.IsOpen) {
        return;
    }
    const uint32_t offset = position > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(position);
    MovePointer(HandleOf(file), 0, offset);
}

void Rewind(FileRecord& file) {
    SetPos(file, 0);
}

// The end of the file is where the pointer lands when moved to the end; the
// read position is then put back where it was.
void FileLength(FileRecord& file, FilePosition& length) {
    length = 0;
    if (!file.IsOpen) {
        return;
    }
    const uint16_t handle = HandleOf(file);
    const uint32_t current = MovePointer(handle, 1, 0);
    length = MovePointer(handle, 2, 0);
    MovePointer(handle, 0, current);
}

const char* ListedName(const char* name) {
    return name;
}

// Every DOS file has its length from the start.
bool ReadOn(FileRecord&) {
    return false;
}
