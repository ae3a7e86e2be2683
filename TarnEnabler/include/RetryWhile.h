// Retrying an operation while its answer is transient. The enabler and every transporter plug-in retry bus
// transactions through this one loop; each family names its own transient statuses, tries and wait.
#pragma once

#include "MacTypes.h"
#include "UTimer.h"

namespace VelmorTarn {

// Calls op() up to `tries` times while transient(status) holds, waiting waitMs (UTimer::Wait, the platform
// clock) between two calls; returns the last status.
template <class Op, class Transient>
OSStatus RetryWhile(UInt32 tries, UInt32 waitMs, Transient&& transient, Op&& op) {
    OSStatus status = op();
    for (UInt32 done = 1; done < tries && transient(status); ++done) {
        UTimer::Wait(waitMs);
        status = op();
    }
    return status;
}

}  // namespace VelmorTarn
