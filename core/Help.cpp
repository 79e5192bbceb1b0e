// The help command: the terminal layer's help screen with the version on the
// status row, until any key; then the page that was there before.

#include "core/Handlers.h"
#include "core/Notice.h"
#include "core/Render.h"
#include "core/Status.h"
#include "core/Terminal.h"

void DoHelp(FileRecord& ViewFile, BlockData& BlockBuffer, uint16_t& BufferPos) {
    ClearScreen();
    ShowHelp();  // rows 1 to 20; the cursor ends at column 1 of row 22
    WriteString("Press Any Key to Continue.");
    String80 version = MakeText(VersionText);
    Append(version, CopyrightNotice);
    ShowMessage(version);
    GotoXY(1, LastTextRow);
    ReadKey();  // any key only ends the help
    RedrawPage(ViewFile, BlockBuffer, BufferPos);
}
