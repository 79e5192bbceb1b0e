// The Zenith Z-100 monitor ROM service that vuer-z100 uses.
#pragma once

#include <stdint.h>

// Far call FE01h:0019h, AL = ch: outputs one byte to the console, which
// interprets the Heath/Zenith escape sequences.
void MonitorOutputChar(uint8_t ch);
