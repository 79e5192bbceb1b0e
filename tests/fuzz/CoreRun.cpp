#include "CoreRun.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "WatchedFiles.h"
#include "core/FileList.h"
#include "core/Handlers.h"
#include "core/Search.h"
#include "core/Status.h"
#include "core/Terminal.h"
#include "core/Utf8.h"
#include "core/Window.h"
#include "dos/CmdEnv.h"
#include "dos/Directory.h"
#include "platform/host/posixdos/HostDos.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestTerminal.h"
#include "tests/support/WindowInvariants.h"

namespace {
// The handler arguments, owned here as the command loop owns them in the
// program.
FileRecord ViewFile;
BlockData BlockBuffer;
uint16_t BufferPos;
}  // namespace

namespace {

constexpr size_t HeaderSize = 14;
constexpr size_t LargestFile = 3 * BlockSize + 100;
constexpr uint8_t PollEscape = 0xFE;
constexpr uint8_t LengthEscape = 0xFD;
// More keys asked for than the script has: a loop that never ends.
constexpr int MostMissingKeys = 1000;

// The scratch folder: made on the first run, removed when the process ends.
ScratchFolder& Folder() {
    static ScratchFolder folder("fuzz");
    return folder;
}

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

void WriteWhole(const char* name, const std::string& bytes) {
    if (!Folder().Write(name, bytes))
        abort();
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
    DoNextLine,   DoBackLine,  DoNextScreen, DoBackScreen, DoScrollNext,
    DoScrollBack, DoHelp,      DoNewFile,    DoNextFile,   DoBeginFile,
    DoEndFile,    DoDirectory, nullptr,      DoMoveLeft,   DoMoveRight,
};

}  // namespace

void CoreRunSetUp() {
    static bool filled = false;
    if (!Folder().Enter())
        abort();
    if (filled)
        return;
    filled = true;
    // Fixed names for the directory listing, and one more file to open.
    WriteWhole("notes.txt", "notes\r\n");
    WriteWhole("README", "");
    WriteWhole("a-name-of-forty-characters-for-the-list", "x\n");
    if (!Folder().MakeFolder("sub"))
        abort();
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

    WatchBlockBuffer(BlockBuffer);
    TestTerminal::Reset();
    ResetWindow();
    ResetSearch();
    Utf8Text = (choice & 16) != 0;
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
    if (Files.FileList != nullptr) {
        broken = BrokenInvariant(ViewFile, BufferPos);
        uint32_t columns = uint32_t(shift) * 256;
        Page.ShiftColumns = uint16_t(columns > LargestShift ? LargestShift : columns);
        while (broken == nullptr) {
            Command command = GetCommand();
            if (command == Quit)
                break;
            if (command < BadKey)
                Handlers[command](ViewFile, BlockBuffer, BufferPos);
            else if (command == SearchForward)
                DoSearchForward(ViewFile, BlockBuffer, BufferPos);
            else if (command == SearchBack)
                DoSearchBack(ViewFile, BlockBuffer, BufferPos);
            else
                Beep();
            broken = BrokenInvariant(ViewFile, BufferPos);
        }
        CloseFile(ViewFile);
    }
    TestTerminal::OnKeyWait(nullptr);
    ResetFileList();
    CmdEnvReset();
    UnwatchBlockBuffer();
    return broken;
}
