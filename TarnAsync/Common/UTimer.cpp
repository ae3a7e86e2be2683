/*
 * Reads the platform clock in microseconds, rounding milliseconds down (1999 becomes 1), and
 * passes nonzero waits on to its sleep calls.
 */
#include "UTimer.h"

#include "PlatformClock.h"

namespace tarnasync {

UInt64 UTimer::GetMilliseconds() { return platform::Clock::nowUs() / 1000; }

UInt64 UTimer::GetMicroseconds() { return platform::Clock::nowUs(); }

void UTimer::Wait(UInt32 milliseconds) {
    if (milliseconds != 0) platform::Clock::sleepMs(milliseconds);
}

// The argument's type picks the unit: UInt32 means milliseconds, UInt64 microseconds.
void UTimer::Wait(UInt64 microseconds) {
    if (microseconds != 0) platform::Clock::sleepUs(microseconds);
}

}  // namespace tarnasync
