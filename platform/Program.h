// The program proper, as the platform's start-up code calls it.
#pragma once

// Runs the module start-ups and the viewer's main sequence; returns the exit
// status.
int RunProgram();

// The texts of the usage screen, for a platform that tells them in its own
// way as well: the version text (ending in two blanks), the copyright notice
// and the usage line.
const char* ProgramVersionText();
const char* ProgramCopyrightNotice();
const char* ProgramUsageText();
