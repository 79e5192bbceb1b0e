// The clock of the emulated machines: the host's monotonic clock.

#include <time.h>

#include "platform/Clock.h"

uint32_t ClockMilliseconds() {
    struct timespec now = {0, 0};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}
