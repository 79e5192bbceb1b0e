// The entry of the C++ program on MS-DOS, called by the start-up routine
// (Start.S) once the stack is set and bss is cleared.

#include "platform/Program.h"
#include "platform/msdos/MsDos.h"
#include "platform/msdos/MsDosHeap.h"

// Laid out by the linker script: the end of bss and the bottom of the stack.
extern "C" uint8_t ComHeapStart[];
extern "C" uint8_t ComHeapEnd[];

// In Start.S: the Ctrl-C and critical-error handlers.
extern "C" void ComIgnoreBreak();
extern "C" void ComFailCriticalError();

namespace {

// INT 21h, AH = 30h: the DOS version, major in AL.
uint8_t DosMajorVersion() {
    Registers r{MakeWord(0x30, 0), 0, 0, 0};
    Interrupt<0x21>(r);
    return static_cast<uint8_t>(r.ax);
}

// INT 21h, AH = 25h: sets an interrupt vector to DS:DX.
void SetVector(uint8_t vector, void (*handler)()) {
    Registers r{MakeWord(0x25, vector), 0, 0, Near(reinterpret_cast<const void*>(handler))};
    Interrupt<0x21>(r);
}

}  // namespace

extern "C" int ComMain() {
    MsDosServicesStartUp();
    MsDosHeapStartUp(ComHeapStart, static_cast<size_t>(ComHeapEnd - ComHeapStart));
    // Ctrl-C does not end the program halfway through a screen; keys come
    // from the BIOS, where Ctrl-C is a command like any other.
    SetVector(0x23, ComIgnoreBreak);
    // A drive that is not ready fails the call instead of asking the user
    // (failing exists from DOS 3.0 on; DOS 2 keeps its own handler).
    if (DosMajorVersion() >= 3) {
        SetVector(0x24, ComFailCriticalError);
    }
    // VUER.COM ends with errorlevel 0 on every path, as it always has.
    RunProgram();
    return 0;
}
