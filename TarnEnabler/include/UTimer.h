// Millisecond waits for the enabler and the transporter plug-ins. Waits go through the platform clock, so they
// sleep in real time and advance the clock at once in virtual time.
#pragma once

#include "MacTypes.h"

class UTimer {
public:
    // Sleeps ms milliseconds (the microsecond count is formed in 32 bits, as the sleep call takes it) and returns
    // the sleep call's result, 0.
    static int Wait(UInt32 ms);
    // Always 0: a loop that measures elapsed time with it sees no time pass and must end on its other conditions.
    static UInt64 GetMilliseconds();
};
