// Waiting for a while, for the pause between the lines of a continuous scroll,
// and reading a clock, for the watch over long scans of the viewed file.
#pragma once

#include <stdint.h>

// Waits about ms milliseconds (MS-DOS: by the BIOS timer tick; the host
// brings the real terminal up to date first, then sleeps).
void WaitMilliseconds(uint16_t ms);

// A count of milliseconds (MS-DOS: the BIOS timer tick count at 0040h:006Ch,
// in steps of about 55 ms). Only the difference of two readings means
// anything; across the count's wrap (or, on MS-DOS, midnight, where the tick
// count starts again) a difference merely comes out too large.
uint32_t ClockMilliseconds();
