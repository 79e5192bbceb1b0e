// vuer-z100 on the host: the emulated Z-100 shown on the real terminal.
#include "platform/Program.h"
#include "platform/host/EmulatedZ100.h"
#include "platform/host/HostDos.h"
#include "platform/host/HostTerminal.h"

int main(int argc, char** argv) {
    HostDosSetArguments(argc - 1, argv + 1);
    HostTerminalAttach(Z100Paint, "vuer-z100");
    const int status = RunProgram();
    HostTerminalEnd();
    return status;
}
