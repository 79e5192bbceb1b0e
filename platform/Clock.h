// Waiting for a while, for the pause between the lines of a continuous scroll.
#pragma once

#include <stdint.h>

// Waits about ms milliseconds (MS-DOS: by the BIOS timer tick; the host
// brings the real terminal up to date first, then sleeps).
void WaitMilliseconds(uint16_t ms);
