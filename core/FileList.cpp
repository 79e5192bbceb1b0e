/*
 * Keeps the named files as a singly linked list of heap entries, in naming order. MakeEntry
 * allocates an entry and LinkAtEnd attaches it; BuildFileList does both for the arguments, but
 * returns the head without storing it in Files. RemoveEntry and ResetFileList free entries, so
 * pointers to them kept elsewhere become stale.
 */
#include "core/FileList.h"

#include "dos/CmdEnv.h"

FileListState Files;

void ResetFileList() {
    while (Files.FileList != nullptr) {
        FileEntry* next = Files.FileList->next;
        HeapFree(Files.FileList);
        Files.FileList = next;
    }
    Files.CurrentEntry = nullptr;
}

FileEntry* MakeEntry(const char* name, size_t size) {
    FileEntry* entry = static_cast<FileEntry*>(HeapAllocate(sizeof(FileEntry)));
    if (entry == nullptr)
        return nullptr;
    size_t length = TextLength(name, size);
    // A name of EntryNameSize or more characters fills the array and leaves no NUL, by which
    // OpenEntryFile later knows it was cut.
    if (length > EntryNameSize)
        length = EntryNameSize;
    for (size_t i = 0; i < EntryNameSize; ++i)
        entry->name[i] = i < length ? name[i] : '\0';
    entry->savedBlock = 1;
    entry->savedPos = 1;
    entry->savedAtTop = true;
    entry->next = nullptr;
    return entry;
}

FileEntry* BuildFileList() {
    FileEntry* first = nullptr;
    for (uint16_t slot = 1; slot <= ArgCount; ++slot) {
        const char* argument = ArgTable[slot];
        FileEntry* entry = MakeEntry(argument, TextLength(argument, SIZE_MAX));
        if (entry != nullptr)
            LinkAtEnd(first, entry);
    }
    return first;
}

void LinkAtEnd(FileEntry*& first, FileEntry* entry) {
    FileEntry** link = &first;
    while (*link != nullptr)
        link = &(*link)->next;
    *link = entry;
}

void RemoveEntry(FileEntry* entry) {
    // Walking the links themselves lets the first entry be unlinked like the others. The entry
    // must not be null; one that is not in the list is still freed.
    FileEntry** link = &Files.FileList;
    while (*link != nullptr && *link != entry)
        link = &(*link)->next;
    if (*link == entry)
        *link = entry->next;
    if (Files.CurrentEntry == entry)
        Files.CurrentEntry = nullptr;
    HeapFree(entry);
}

String80 CannotOpenMessage(const char* name, size_t size) {
    String80 message = MakeText(CannotOpenText);
    Append(message, name, size);
    return message;
}

void OpenEntryFile(FileRecord& file, const char (&name)[EntryNameSize]) {
    if (TextLength(name, EntryNameSize) == EntryNameSize) {
        file.IsOpen = false;  // too long to be a name: its first part is not it
        return;
    }
    OpenFile(file, name);
}
