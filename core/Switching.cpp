// The start-up that opens the first file, and switching to another file of
// the list or to a typed name. Each entry keeps the place where its file was
// left, so a file entered again shows the same screen.

#include "core/FileList.h"
#include "core/Handlers.h"
#include "core/Prompt.h"
#include "core/Render.h"
#include "core/Status.h"
#include "core/Terminal.h"

void StartUp(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    Files.FileList = BuildFileList();
    bool opened = false;
    while (Files.FileList != nullptr && !opened) {
        Files.CurrentEntry = Files.FileList;
        OpenEntryFile(ViewFile, Files.CurrentEntry->name);
        if (ViewFile.IsOpen) {
            opened = true;
        } else {
            WriteString(CannotOpenText);
            WriteString(Files.CurrentEntry->name, TextLength(Files.CurrentEntry->name, TextSize));
            WriteLn();
            RemoveEntry(Files.CurrentEntry);
        }
    }
    if (Files.FileList == nullptr)
        return;
    Page.OutColumn = 0;
    Page.ShiftColumns = 0;
    Page.LinesShown = 0;
    InitScreen();
    MeasureFile(ViewFile);
    InitKeyboard();
    RestoreView(ViewFile, BlockBuffer, BufferPos);
}

// Remembers where the viewed file's page stands, in its entry.
// A page at the top of the file starts at its first byte. Otherwise the top
// line is searched for; it follows an answer typed at a prompt, so the watch
// over long scans starts over for it, and should a key stop it, the place
// kept is where the window stands, the start of a line below the top line.
static void SaveView(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    Files.CurrentEntry->savedAtTop = Page.AtTop;
    if (Page.AtTop) {
        Files.CurrentEntry->savedBlock = 1;
        Files.CurrentEntry->savedPos = 1;
        return;
    }
    StartScanWatch();
    BackToPageTop(ViewFile, BlockBuffer, BufferPos);
    Files.CurrentEntry->savedBlock = Window.BlockNumber;
    Files.CurrentEntry->savedPos = BufferPos;
}

// Leaves the viewed file for the file just opened in next, whose entry is entry.
static void SwitchTo(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos,
                     FileEntry* entry, const FileRecord& next) {
    SaveView(ViewFile, BlockBuffer, BufferPos);
    Files.CurrentEntry = entry;
    CloseFile(ViewFile);
    ViewFile = next;
    MeasureFile(ViewFile);
    RestoreView(ViewFile, BlockBuffer, BufferPos);
}

void DoNextFile(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    if (Files.CurrentEntry == Files.FileList && Files.CurrentEntry->next == nullptr) {
        ShowMessage("No Next File");
        Beep();
        return;
    }

    // Offer the following entries in turn, wrapping from the last to the
    // first, until one is accepted.
    FileEntry* candidate = Files.CurrentEntry;
    KeyCode answer = 0;
    while (answer != 'Y' && answer != 'y' && answer != KeyEnter) {
        candidate = candidate->next != nullptr ? candidate->next : Files.FileList;
        String80 offer = MakeText("Next File: ");
        Append(offer, candidate->name);
        Append(offer, "   (Y/N)");
        ShowMessage(offer);
        answer = ReadKey();
    }

    FileRecord next;
    OpenEntryFile(next, candidate->name);
    if (!next.IsOpen) {
        if (candidate == Files.CurrentEntry) {
            // The viewed file itself has become unreadable: it stays viewed
            // and stays in the list.
            ShowMessage(CannotOpenMessage(candidate->name, EntryNameSize));
            Beep();
            return;
        }
        String80 message = CannotOpenMessage(candidate->name, EntryNameSize);
        Append(message, ".  Removing from File List.");
        ShowMessage(message);
        Beep();
        RemoveEntry(candidate);
        return;
    }
    SwitchTo(ViewFile, BlockBuffer, BufferPos, candidate, next);
}

void DoNewFile(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    char answer[TextSize];
    ReadAnswer("New File: ", answer);

    FileRecord next;
    OpenFile(next, answer);
    // Listed as the file I/O names it: "-" is standard input's "(stdin)".
    FileEntry* entry = next.IsOpen ? MakeEntry(ListedName(answer), TextSize) : nullptr;
    if (entry == nullptr) {
        if (next.IsOpen)
            CloseFile(next);  // no memory left for its entry
        ShowMessage(CannotOpenMessage(answer, TextSize));
        Beep();
        return;
    }

    LinkAtEnd(Files.FileList, entry);
    SwitchTo(ViewFile, BlockBuffer, BufferPos, entry, next);
}
