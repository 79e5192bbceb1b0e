/*
 * Each test starts in a new scratch folder with the core's shared state reset, so nothing carries
 * over from the test before. StartOn opens the first file into the fixture's record, block and
 * position, and Run then passes those same three to each handler. Both check the window's
 * invariants afterwards, so a breach shows up at the command that caused it.
 */
#include "CoreTest.h"

#include "core/Search.h"

#include <cstdio>
#include <vector>

#include "core/Utf8.h"
#include "dos/CmdEnv.h"
#include "dos/Directory.h"
#include "platform/host/posixdos/HostDos.h"

void CoreTest::SetUp() {
    Folder.emplace("core");
    ASSERT_TRUE(Folder->Enter());
    TestTerminal::Reset();
    ResetWindow();
    ResetSearch();
    Utf8Text = false;  // the default reading, unless a test chooses UTF-8
    SawScanStopped = false;
    ResetFileList();
    CmdEnvReset();
    DirectoryStartUp();
}

void CoreTest::TearDown() {
    EXPECT_EQ(TestTerminal::MovesOffTheScreen(), 0) << "the cursor was sent off the screen";
    if (ViewFile.IsOpen)
        CloseFile(ViewFile);
    ResetFileList();
    EXPECT_TRUE(Folder->Remove());
    Folder.reset();
}

void CoreTest::MakeFile(const std::string& name, const std::string& bytes) {
    // A failed write ends only this function; the test goes on, marked as failed.
    ASSERT_TRUE(WriteFile(name, bytes)) << name;
}

void CoreTest::StartOn(const std::vector<std::string>& names) {
    std::vector<std::string> copies = names;
    std::vector<char*> words;
    for (std::string& name : copies)
        words.push_back(name.data());
    // The list ends in a null pointer as argv does, and the count passed on leaves it out.
    words.push_back(nullptr);
    HostDosSetArguments(int(names.size()), words.data());
    CmdEnvStartUp();
    StartUp(ViewFile, BlockBuffer, BufferPos);
    // When no name opens, the list is empty and no page is there to check.
    if (Files.FileList != nullptr)
        ExpectInvariants();
}

void CoreTest::Run(void (*handler)(FileRecord&, BlockData&, uint16_t&)) {
    StartScanWatch();  // as the command loop does before each command
    handler(ViewFile, BlockBuffer, BufferPos);
    ExpectInvariants();
}

void CoreTest::ExpectInvariants() {
    // Once a key has stopped a scan in this test, short pages may follow.
    if (Watch.ScanStopped)
        SawScanStopped = true;
    const char* broken =
        BrokenInvariant(ViewFile, BufferPos,
                        SawScanStopped ? ShortPage::AlsoAfterStoppedScan : ShortPage::OnlyAtEnd);
    EXPECT_TRUE(broken == nullptr)
        << "broken invariant: " << broken << " (" << WindowFigures(BufferPos) << ")";
}

std::string ScreenRow(int row) {
    return TestTerminal::Text(row);
}

std::string StatusFor(const std::string& name, int figure) {
    char digits[8];
    // Padded to three places: 61 leaves three blanks after the name, 100 leaves two.
    snprintf(digits, sizeof digits, "%3d", figure);
    return "-- Looking at: " + name + "  " + digits + "% --";
}
