// vuer-z100 on the host: the emulated Z-100 shown on the real terminal.
#include "platform/Program.h"
#include "platform/host/HostOptions.h"
#include "platform/host/posixdos/HostDos.h"
#include "platform/host/posixdos/HostFiles.h"
#include "platform/host/terminal/HostTerminal.h"
#include "platform/host/z100/EmulatedZ100.h"

int main(int argc, char** argv) {
    int count = argc - 1;
    char** words = argv + 1;
    int status = 0;
    HostChoices choices;
    if (HostAnswerOptions(argc > 0 ? argv[0] : nullptr, "vuer-z100", count, words, choices, status))
        return status;
    if (choices.Utf8)
        ReadTextAsUtf8();
    HostDosAllowStandardInput();
    HostDosSetArguments(count, words);
    HostDosSetAttend(HostTerminalActOnSignals);
    HostFilesSetTell(HostTerminalTell);
    HostTerminalAttach(Z100Paint, "vuer-z100");
    status = RunProgram();
    // The lines the program leaves (the usage, the "Cannot Open " lines)
    // that cannot be written are a failure too.
    if (!HostTerminalEnd())
        status = 1;
    return status;
}
