// The main sequence: the usage screen, or the start-up, the command loop that
// hands each command to its handler, and the quit sequence.

#include "core/FileList.h"
#include "core/Handlers.h"
#include "core/Notice.h"
#include "core/Status.h"
#include "core/Terminal.h"
#include "core/Window.h"
#include "dos/CmdEnv.h"
#include "dos/Directory.h"
#include "platform/Program.h"

// The three handler arguments, which live for the whole run: the viewed
// file, the block of it in memory and the line engine's place in that block.
// The command loop owns them and hands them by reference to every handler.
static FileRecord ViewFile;
static BlockData BlockBuffer;
static uint16_t BufferPos;

static void ShowUsage() {
    WriteLn();
    WriteString(VersionText);
    WriteString(CopyrightNotice);
    WriteLn();
    WriteLn();
    WriteString(UsageText);
    WriteLn();
}

static void Dispatch(Command command) {
    // clang-format off
    switch (command) {
    case NextLine:         DoNextLine(ViewFile, BlockBuffer, BufferPos); break;
    case BackLine:         DoBackLine(ViewFile, BlockBuffer, BufferPos); break;
    case NextScreen:       DoNextScreen(ViewFile, BlockBuffer, BufferPos); break;
    case BackScreen:       DoBackScreen(ViewFile, BlockBuffer, BufferPos); break;
    case ScrollNext:       DoScrollNext(ViewFile, BlockBuffer, BufferPos); break;
    case ScrollBack:       DoScrollBack(ViewFile, BlockBuffer, BufferPos); break;
    case Help:             DoHelp(ViewFile, BlockBuffer, BufferPos); break;
    case NewFile:          DoNewFile(ViewFile, BlockBuffer, BufferPos); break;
    case NextFile:         DoNextFile(ViewFile, BlockBuffer, BufferPos); break;
    case BeginFile:        DoBeginFile(ViewFile, BlockBuffer, BufferPos); break;
    case EndFile:          DoEndFile(ViewFile, BlockBuffer, BufferPos); break;
    case DirectoryOfFiles: DoDirectory(ViewFile, BlockBuffer, BufferPos); break;
    case MoveLeft:         DoMoveLeft(ViewFile, BlockBuffer, BufferPos); break;
    case MoveRight:        DoMoveRight(ViewFile, BlockBuffer, BufferPos); break;
    case SearchForward:    DoSearchForward(ViewFile, BlockBuffer, BufferPos); break;
    case SearchBack:       DoSearchBack(ViewFile, BlockBuffer, BufferPos); break;
    default:               Beep(); break;  // BadKey and every code without a command
    }
    // clang-format on
}

int MainSequence() {
    if (ArgCount == 0) {
        ShowUsage();
        return 0;
    }
    StartUp(ViewFile, BlockBuffer, BufferPos);
    // No file opened: the "Cannot Open " lines said why, the terminal was
    // never prepared, and the run failed.
    if (Files.FileList == nullptr)
        return NoFileStatus;

    for (;;) {
        const Command CurrentCommand = GetCommand();
        if (CurrentCommand == Quit)
            break;
        StartScanWatch();
        Dispatch(CurrentCommand);
    }

    CloseFile(ViewFile);
    GotoXY(1, StatusRow);
    ClearEOL();
    GotoXY(1, LastTextRow);
    ResetScreen();
    ResetKeyboard();
    WriteLn();
    return 0;
}

const char* ProgramVersionText() {
    return VersionText;
}

const char* ProgramCopyrightNotice() {
    return CopyrightNotice;
}

const char* ProgramUsageText() {
    return UsageText;
}

int RunProgram() {
    CmdEnvStartUp();
    DirectoryStartUp();
    TerminalStartUp();
    return MainSequence();
}
