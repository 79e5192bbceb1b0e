/*
 * Turns a typed pattern into a paged listing of the names that match. DoDirectory completes the
 * pattern, starts the shared Listing counts afresh and passes each match to ListName, which wraps
 * and pauses by those counts. Whether or not anything matched, one key ends the listing and the
 * viewed page is redrawn.
 */
#include "core/Browser.h"

#include "core/Handlers.h"
#include "core/Prompt.h"
#include "core/Render.h"
#include "core/Status.h"
#include "core/Terminal.h"
#include "dos/Directory.h"

ListingState Listing;

void CompletePattern(char (&pattern)[TextSize]) {
    size_t length = TextLength(pattern, TextSize);
    char last = length > 0 ? pattern[length - 1] : '\0';
    bool endsInPlace = last == ':' || last == '\\' || last == '/';
    // At length 75 the added characters and the NUL take indexes 75 to 78. "C:" becomes "C:*.*".
    if (length == 0 || (endsInPlace && length <= 75)) {
        pattern[length] = '*';
        pattern[length + 1] = '.';
        pattern[length + 2] = '*';
        pattern[length + 3] = '\0';
    }
}

void ListName(const char* name, size_t size) {
    // Tested with a name in hand, so no pause follows the last one. The column count is kept, and
    // the row goes on.
    if (Listing.DirRowCount == LastTextRow) {
        ShowMessage("Press Any Key for More");
        ReadKey();
        Listing.DirRowCount = 0;
    }
    if (Listing.DirColCount == DirNamesPerRow) {
        WriteLn();
        ++Listing.DirRowCount;
        Listing.DirColCount = 0;
    }
    size_t length = TextLength(name, size);
    for (size_t i = 0; i < length; ++i)
        WriteChar(uint8_t(name[i]));
    // A 12-character name gets 4 spaces, one of 16 or more none.
    for (size_t i = length; i < DirColumnWidth; ++i)
        WriteChar(' ');
    ++Listing.DirColCount;
}

void DoDirectory(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    char pattern[TextSize];
    ReadAnswer("Directory Specification: ", pattern);
    CompletePattern(pattern);

    ClearScreen();
    Listing.DirRowCount = 1;
    Listing.DirColCount = 0;
    char name[DirectoryNameSize];
    if (FindFirst(pattern, name)) {
        ListName(name, sizeof name);
        while (FindNext(pattern, name))
            ListName(name, sizeof name);
        ShowMessage("Press Any Key to Continue");
    } else {
        ShowMessage("No File(s) Meet Specification.  Press Any Key to Continue");
    }
    ReadKey();
    RedrawPage(ViewFile, BlockBuffer, BufferPos);
}
