// The library's clock and waits, on the platform clock (virtual time in tests).
#pragma once

#include "MacTypes.h"

namespace tarnasync {

class UTimer {
public:
    static UInt64 GetMilliseconds();
    static UInt64 GetMicroseconds();
    // Sleep until the time has passed; 0 returns at once. A wait never spins: retry and settling delays of up to
    // a second would otherwise keep a processor busy for their whole length.
    static void Wait(UInt32 milliseconds);
    static void Wait(UInt64 microseconds);
};

}  // namespace tarnasync
