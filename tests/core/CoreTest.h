// A fixture for the viewer core: a scratch folder of files made by the test,
// the command line given to the program, and the core run against the test
// terminal.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/FileList.h"
#include "core/Handlers.h"
#include "core/Window.h"
#include "dos/CmdEnv.h"
#include "platform/host/posixdos/HostDos.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestTerminal.h"
#include "tests/support/WindowInvariants.h"

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Makes a file in the scratch folder, the current directory of the test.
    // The name is taken from there, so it may be longer than a path from the
    // top of the tree can be.
    void MakeFile(const std::string& name, const std::string& bytes);

    // Starts the core on these command-line names: the table is filled, the
    // first file that opens is shown.
    void StartOn(const std::vector<std::string>& names);

    // Runs one command handler on the core's handler arguments, then checks
    // the window's invariants.
    void Run(void (*handler)(FileRecord&, BlockData&, uint16_t&));

    // The window's invariants, which hold between any two commands.
    void ExpectInvariants();

    // The handler arguments, owned here as the command loop owns them in the
    // program.
    FileRecord ViewFile = {};
    BlockData BlockBuffer = {};
    uint16_t BufferPos = 0;

    // The scratch folder, the current directory while the test runs: a new
    // one at each SetUp (a test may call TearDown and SetUp to start over).
    std::optional<ScratchFolder> Folder;
    bool SawScanStopped = false;
};

// The row of the screen as text, trailing blanks dropped.
std::string ScreenRow(int row);

// The framed status text of a file shown at a figure.
std::string StatusFor(const std::string& name, int figure);
