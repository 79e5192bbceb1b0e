// The file list: one entry per file the user has named, each remembering
// where its file was being viewed.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "core/Text.h"
#include "core/Window.h"

// An entry's name holds up to LongestFileName characters and its NUL; a
// name that fills the array was longer and names no file that can open.
constexpr size_t EntryNameSize = LongestFileName + 1;

struct FileEntry {
    char name[EntryNameSize];  // NUL-terminated, or cut when it fills the array
    BlockIndex savedBlock;     // the block that holds the page's top line
    uint16_t savedPos;         // the top line's first character in that block
    bool savedAtTop;
    FileEntry* next;
};

// The file list: its first entry, null when the list is empty (entries are
// kept in the order they were named), and the entry of the viewed file.
struct FileListState {
    FileEntry* FileList;
    FileEntry* CurrentEntry;
};
extern FileListState Files;

// Empties the list (freeing its entries) for a fresh start.
void ResetFileList();

// A new entry for the name (at most EntryNameSize characters kept),
// describing the first screen of its file; not yet linked. Null when no
// memory is left.
FileEntry* MakeEntry(const char* name, size_t size);

// The list made from the command-line arguments, in their order. A name for
// which no memory is left is passed over.
FileEntry* BuildFileList();

// Links an entry at the end of the list that starts at first.
void LinkAtEnd(FileEntry*& first, FileEntry* entry);

// Takes an entry out of the file list and frees it.
void RemoveEntry(FileEntry* entry);

// How a name that does not open is reported: "Cannot Open " and the name
// (an array of size characters).
constexpr char CannotOpenText[] = "Cannot Open ";
String80 CannotOpenMessage(const char* name, size_t size);

// Opens the file of an entry's name; a name that was cut opens nothing.
void OpenEntryFile(FileRecord& file, const char (&name)[EntryNameSize]);
