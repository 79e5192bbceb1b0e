#include "CoreTest.h"

#include <cstdio>
#include <vector>

#include "dos/CmdEnv.h"
#include "dos/Directory.h"
#include "platform/host/HostDos.h"

void CoreTest::SetUp() {
    Folder.emplace("core");
    ASSERT_TRUE(Folder->Enter());
    TestTerminal::Reset();
    ResetWindow();
    SawScanStopped = false;
    ResetFileList();
    CmdEnvReset();
    DirectoryStartUp();
}

void CoreTest::TearDown() {
    if (ViewFile.IsOpen)
        CloseFile(ViewFile);
    ResetFileList();
    EXPECT_TRUE(Folder->Remove());
    Folder.reset();
}

void CoreTest::MakeFile(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(WriteFile(name, bytes)) << name;
}

void CoreTest::StartOn(const std::vector<std::string>& names) {
    std::vector<std::string> copies = names;
    std::vector<char*> words;
    for (std::string& name : copies)
        words.push_back(name.data());
    words.push_back(nullptr);
    HostDosSetArguments(int(names.size()), words.data());
    CmdEnvStartUp();
    StartUp(ViewFile, BlockBuffer, BufferPos);
    if (Files.FileList != nullptr)
        ExpectInvariants();
}

void CoreTest::Run(void (*handler)(FileRecord&, BlockData&, uint16_t&)) {
    StartScanWatch();  // as the command loop does before each command
    handler(ViewFile, BlockBuffer, BufferPos);
    ExpectInvariants();
}

void CoreTest::ExpectInvariants() {
    EXPECT_GE(BufferPos, 1);
    EXPECT_LE(BufferPos, Window.BytesInBuffer + 1);
    EXPECT_GE(Window.BlockNumber, 1u);
    EXPECT_LE(Window.BlockNumber, Window.LastBlock);
    EXPECT_LE(Page.LinesShown, 24);
    // Only the last page has fewer rows, or, once a key has stopped a scan,
    // a page that ended before a line too long to read, and the pages moved
    // to from there by lines.
    if (Watch.ScanStopped)
        SawScanStopped = true;
    if (!Page.AtEnd && !SawScanStopped) {
        EXPECT_EQ(Page.LinesShown, 24);
    }
    EXPECT_EQ(Page.ShiftColumns % 8, 0);
    EXPECT_EQ(TestTerminal::LineFeedsOnStatusRow(), 0);
    EXPECT_TRUE(ViewFile.IsOpen);
}

std::string ScreenRow(int row) {
    return TestTerminal::Text(row);
}

std::string StatusFor(const std::string& name, int figure) {
    char digits[8];
    snprintf(digits, sizeof digits, "%3d", figure);
    return "-- Looking at: " + name + "  " + digits + "% --";
}
