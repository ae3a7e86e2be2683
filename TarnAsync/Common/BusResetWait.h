// Waiting out a bus reset: the library asks the bus again while it answers the bus-reset status.
#pragma once

#include "CTarnAsync.h"
#include "FireWireStatus.h"
#include "UTimer.h"

namespace tarnasync {

// While a bus answers "bus reset" it is asked again after this pause.
constexpr UInt32 kBusResetRetryWaitMs = 20;

// Calls `ask` until it answers something other than the bus-reset status, kBusResetRetryWaitMs apart, for at most
// CTarnAsync::kBusResetWaitLimitMs; sawReset (when given) tells whether it had to wait. A bus still resetting at
// the limit gives E_FAIL.
template <class Ask>
IOReturn WhileBusResets(Ask ask, bool* sawReset = nullptr) {
    IOReturn result = ask();
    for (UInt32 waited = 0; result == kBusResetStatus; waited += kBusResetRetryWaitMs) {
        if (waited >= CTarnAsync::kBusResetWaitLimitMs) return E_FAIL;
        if (sawReset != nullptr) *sawReset = true;
        UTimer::Wait(kBusResetRetryWaitMs);
        result = ask();
    }
    return result;
}

}  // namespace tarnasync
