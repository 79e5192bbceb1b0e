// The program proper, as the platform's start-up code calls it.
#pragma once

// Runs the start-up of each module that has one (CmdEnvStartUp,
// DirectoryStartUp, then the terminal layer's TerminalStartUp) and then the
// viewer's main sequence (MainSequence in core/Main.cpp: the usage screen, or
// the first file, the command loop and the quit); returns the exit status: 0,
// or 1 when no named file could be opened.
int RunProgram();

// Has the viewer read its files as UTF-8 (each valid sequence one character
// of one column) instead of byte by byte; for a platform whose options ask
// for it, before RunProgram.
void ReadTextAsUtf8();

// The texts of the usage screen, for a platform that tells them in its own
// way as well: the version text (ending in two blanks), the copyright notice
// and the usage line.
const char* ProgramVersionText();
const char* ProgramCopyrightNotice();
const char* ProgramUsageText();
