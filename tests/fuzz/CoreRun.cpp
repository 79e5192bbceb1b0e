#include "CoreRun.h"

#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "../core/TestTerminal.h"
#include "core/FileList.h"
#include "core/Handlers.h"
#include "core/Status.h"
#include "core/Vuer.h"
#include "core/Window.h"
#include "dos/CmdEnv.h"
#include "dos/Directory.h"
#include "platform/host/HostDos.h"
#include "WatchedFiles.h"

namespace {

constexpr size_t HeaderSize = 14;
constexpr size_t LargestFile = 3 * BlockSize + 100;
constexpr uint8_t PollEscape = 0xFE;
constexpr uint8_t LengthEscape = 0xFD;
// More keys asked for than the script has: a loop that never ends.
constexpr int MostMissingKeys = 1000;

std::string Folder;

// A change of a file's length while the core runs: before the key with this
// index (counted from 0) is taken, the file is cut or extended with NULs.
struct FileChange {
    size_t BeforeKey;
    const char* Name;
    off_t Length;
};
std::vector<FileChange> Changes;
size_t KeysPushed = 0;
size_t NextChange = 0;

void MakeChangesDue() {
    size_t taken = KeysPushed - TestTerminal::KeysLeft();
    while (NextChange < Changes.size() && Changes[NextChange].BeforeKey <= taken) {
        if (truncate(Changes[NextChange].Name, Changes[NextChange].Length) != 0)
            abort();
        ++NextChange;
    }
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
    return remove(path);
}

void RemoveFolder() {
    if (!Folder.empty())
        nftw(Folder.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void WriteWhole(const char* name, const std::string& bytes) {
    int handle = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (handle < 0)
        return;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = write(handle, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0)
            break;
        done += size_t(wrote);
    }
    close(handle);
}

// Reads the input from the front; past its end every byte is 0.
struct Reader {
    const uint8_t* Data;
    size_t Size;
    size_t At;

    uint8_t Byte() { return At < Size ? Data[At++] : 0; }
    uint16_t Word() {
        uint16_t low = Byte();
        return uint16_t(low | (Byte() << 8));
    }
};

struct FileShape {
    uint16_t ChunkLength;
    uint8_t Repeat;
    uint16_t PadLength;
    uint8_t PadByte;
};

FileShape ReadShape(Reader& input) {
    FileShape shape;
    shape.ChunkLength = input.Word();
    shape.Repeat = input.Byte();
    shape.PadLength = input.Word();
    shape.PadByte = input.Byte();
    return shape;
}

std::string MakeBytes(const FileShape& shape, Reader& input) {
    size_t length = shape.ChunkLength;
    if (length > input.Size - input.At)
        length = input.Size - input.At;
    std::string chunk(reinterpret_cast<const char*>(input.Data + input.At), length);
    input.At += length;

    std::string bytes(shape.PadLength < LargestFile ? shape.PadLength : LargestFile,
                      char(shape.PadByte));
    int times = shape.Repeat == 0 ? 1 : shape.Repeat;
    for (int i = 0; i < times && !chunk.empty() && bytes.size() < LargestFile; ++i)
        bytes += chunk;
    if (bytes.size() > LargestFile)
        bytes.resize(LargestFile);
    return bytes;
}

// The command line: "a" and "b", and by the bits of the choice a name that
// does not open (first), a directory, and "a" once more.
std::vector<std::string> CommandLine(uint8_t choice) {
    std::vector<std::string> names;
    if (choice & 1)
        names.push_back("missing.txt");
    names.push_back((choice & 8) ? "b" : "a");
    if (choice & 2)
        names.push_back("sub");
    names.push_back((choice & 8) ? "a" : "b");
    if (choice & 4)
        names.push_back("a");
    return names;
}

typedef void (*Handler)(FileRecord&, BlockData&, uint16_t&);

// The handlers of the command codes, as the command loop dispatches them;
// Quit ends the loop.
const Handler Handlers[BadKey] = {
    DoNextLine, DoBackLine, DoNextScreen, DoBackScreen, DoScrollNext,
    DoScrollBack, DoHelp, DoNewFile, DoNextFile, DoBeginFile,
    DoEndFile, DoDirectory, nullptr, DoMoveLeft, DoMoveRight,
};

const char* BrokenInvariant() {
    if (!ViewFile.IsOpen)
        return "the viewed file is not open";
    if (BytesInBuffer > BlockSize + 1)
        return "BytesInBuffer beyond the block buffer";
    if (BufferPos < 1 || BufferPos > BytesInBuffer + 1)
        return "BufferPos outside 1 to BytesInBuffer + 1";
    if (BlockNumber < 1 || BlockNumber > LastBlock)
        return "BlockNumber outside 1 to LastBlock";
    if (LinesShown > LastTextRow)
        return "LinesShown above 24";
    if (!AtEnd && LinesShown != LastTextRow)
        return "a page of fewer than 24 lines without the end of the file";
    if (ShiftColumns % 8 != 0)
        return "ShiftColumns not a multiple of 8";
    uint16_t figure = StatusFigure();
    if (figure < 1 || figure > 100)
        return "status figure outside 1 to 100";
    if (TestTerminal::LineFeedsOnStatusRow() != 0)
        return "row 25 scrolled";
    if (TestTerminal::Row(StatusRow).compare(0, 3, "-- ") != 0)
        return "row 25 holds no framed message";
    return nullptr;
}

}  // namespace

void CoreRunSetUp() {
    if (!Folder.empty()) {
        if (chdir(Folder.c_str()) != 0)
            abort();
        return;
    }
    char pattern[] = "/tmp/vuer-fuzz-XXXXXX";
    if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0)
        abort();
    Folder = pattern;
    atexit(RemoveFolder);
    // Fixed names for the directory listing, and one more file to open.
    WriteWhole("notes.txt", "notes\r\n");
    WriteWhole("README", "");
    WriteWhole("a-name-of-forty-characters-for-the-list", "x\n");
    mkdir("sub", 0755);
    WriteWhole("sub/inner.txt", "inner\n");
}

const char* CoreRun(const uint8_t* data, size_t size) {
    CoreRunSetUp();
    Reader input = {data, size, 0};
    FileShape shapeA = ReadShape(input);
    FileShape shapeB = ReadShape(input);
    uint8_t choice = input.Byte();
    uint8_t shift = input.Byte();
    if (input.At < HeaderSize)
        input.At = HeaderSize;
    if (input.At > size)
        input.At = size;
    WriteWhole("a", MakeBytes(shapeA, input));
    WriteWhole("b", MakeBytes(shapeB, input));

    TestTerminal::Reset();
    ResetWindow();
    ResetFileList();
    CmdEnvReset();
    DirectoryStartUp();
    int polls = 0;
    Changes.clear();
    KeysPushed = 0;
    NextChange = 0;
    while (input.At < size) {
        uint8_t key = input.Byte();
        if (key == PollEscape && input.At < size) {
            polls = input.Byte();
            continue;
        }
        if (key == LengthEscape && input.At < size) {
            uint8_t change = input.Byte();
            Changes.push_back({KeysPushed, (change & 1) ? "b" : "a", off_t(change >> 1) * 256});
            continue;
        }
        TestTerminal::PushKey(key, polls);
        ++KeysPushed;
        polls = 0;
    }
    TestTerminal::OnKeyWait([] {
        MakeChangesDue();
        if (TestTerminal::KeysMissing() > MostMissingKeys) {
            fprintf(stderr, "the core keeps waiting for keys the script does not have\n");
            __builtin_trap();
        }
    });

    std::vector<std::string> names = CommandLine(choice);
    std::vector<char*> words;
    for (std::string& name : names)
        words.push_back(&name[0]);
    words.push_back(nullptr);
    HostDosSetArguments(int(names.size()), words.data());
    CmdEnvStartUp();

    const char* broken = nullptr;
    StartUp(ViewFile, BlockBuffer, BufferPos);
    if (FileList != nullptr) {
        broken = BrokenInvariant();
        uint32_t columns = uint32_t(shift) * 256;
        ShiftColumns = uint16_t(columns > LargestShift ? LargestShift : columns);
        while (broken == nullptr) {
            Command command = GetCommand();
            if (command == Quit)
                break;
            if (command < BadKey)
                Handlers[command](ViewFile, BlockBuffer, BufferPos);
            else
                Beep();
            broken = BrokenInvariant();
        }
        CloseFile(ViewFile);
    }
    TestTerminal::OnKeyWait(nullptr);
    ResetFileList();
    CmdEnvReset();
    UnwatchBlockBuffer();
    return broken;
}
