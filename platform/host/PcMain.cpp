// vuer-ibm on Linux: the program runs on the emulated IBM PC, whose screen
// the host terminal shows.

#include "platform/Program.h"
#include "platform/host/HostOptions.h"
#include "platform/host/pc/EmulatedPc.h"
#include "platform/host/posixdos/HostDos.h"
#include "platform/host/posixdos/HostFiles.h"
#include "platform/host/terminal/HostTerminal.h"

int main(int argc, char** argv) {
    int count = argc - 1;
    char** words = argv + 1;
    int status = 0;
    HostChoices choices;
    if (HostAnswerOptions(argc > 0 ? argv[0] : nullptr, "vuer-ibm", count, words, choices, status))
        return status;
    if (choices.Utf8)
        ReadTextAsUtf8();
    HostDosAllowStandardInput();
    HostDosSetArguments(count, words);
    HostDosSetAttend(HostTerminalActOnSignals);
    HostFilesSetTell(HostTerminalTell);
    EmulatedPcStartUp();
    EmulatedPcAttachHost("vuer-ibm");
    status = RunProgram();
    // The lines the program leaves (the usage, the "Cannot Open " lines)
    // that cannot be written are a failure too.
    if (!HostTerminalEnd())
        status = 1;
    return status;
}
