// The program proper, as the platform's start-up code calls it.
#pragma once

// Runs the module start-ups and the viewer's main sequence; returns the exit
// status.
int RunProgram();
