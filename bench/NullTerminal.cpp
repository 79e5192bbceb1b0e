// A terminal layer that draws nothing: the eighteen terminal operations and
// the machine services the core calls besides them, each doing no more than
// the core needs. The benchmarks measure the core's own work over the host's
// file I/O, without the cost of any screen.

#include <time.h>

#include "core/Terminal.h"
#include "platform/Clock.h"
#include "platform/Dos.h"

void TerminalStartUp() {}

void InitScreen() {}
void ResetScreen() {}
void ClearScreen() {}
void GotoXY(uint16_t, uint16_t) {}
void ClearEOL() {}
void InsertLine() {}
void SaveCursor() {}
void RestoreCursor() {}
void WriteChar(uint8_t) {}
void WriteGlyph(uint32_t) {}
void WriteLn() {}
void WriteString(const char*, size_t) {}
void WriteMarked(const char*, size_t) {}
void WriteMarkedGlyph(uint32_t) {}

void InitKeyboard() {}
void ResetKeyboard() {}

// The benchmarks call the command handlers themselves and never wait for a
// key; should anything ask, the answer ends the run.
KeyCode ReadKey() {
    return 'Q';
}

uint32_t TypedCharacter() {
    return 0;
}
Command GetCommand() {
    return Quit;
}
void ShowHelp() {}

// No key is ever waiting: a long scan runs to its end, so that the figures
// are of the whole of it.
uint8_t DosInputStatus() {
    return 0;
}
uint8_t DosDirectConsoleInput() {
    return 'Q';
}
void DosDirectConsoleOutput(uint8_t) {}

void WaitMilliseconds(uint16_t) {}

// The real clock, so that the watch over long scans costs what it costs in
// the programs.
uint32_t ClockMilliseconds() {
    struct timespec now = {0, 0};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint32_t(uint64_t(now.tv_sec) * 1000u + uint64_t(now.tv_nsec) / 1000000u);
}
