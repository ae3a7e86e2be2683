/*
 * Absolute time is the microsecond clock times 1000: 5 reads as 5000.
 */
#include "DriverServices.h"

#include "PlatformClock.h"

UInt64 mach_absolute_time() { return platform::Clock::nowUs() * 1000; }

Nanoseconds AbsoluteToNanoseconds(AbsoluteTime absoluteTime) { return absoluteTime; }
