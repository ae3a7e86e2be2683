#include "UTimer.h"

#include "PlatformClock.h"

int UTimer::Wait(UInt32 ms) {
    // The microsecond count is a 32-bit product, as the sleep call takes it.
    const UInt32 us = ms * 1000u;
    platform::Clock::sleepUs(us);
    return 0;
}

UInt64 UTimer::GetMilliseconds() { return 0; }
