// vuer-ibm on Linux: the program runs on the emulated IBM PC, whose screen
// the host terminal shows.

#include "platform/Program.h"
#include "platform/host/EmulatedPc.h"
#include "platform/host/HostDos.h"
#include "platform/host/HostTerminal.h"

int main(int argc, char** argv) {
    HostDosSetArguments(argc - 1, argv + 1);
    EmulatedPcStartUp();
    EmulatedPcAttachHost("vuer-ibm");
    int status = RunProgram();
    HostTerminalEnd();
    return status;
}
