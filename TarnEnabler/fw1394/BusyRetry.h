// Retrying an operation while its answer is transient. The FireWire layer's busy retry: a node that answered
// busy (ack_busy, -4162) had no room for the request, and a transaction lost to a bus reset (0xE0008014) can be
// sent again in the new generation; both usually clear within a few milliseconds.
#pragma once

#include "MacErrors.h"
#include "RetryWhile.h"

namespace fw1394 {

constexpr UInt32 kBusyTries = 5;
constexpr UInt32 kBusyRetryWaitMs = 3;

constexpr bool IsBusyStatus(OSStatus status) { return status == kFWBusyErr || status == kIOFireWireBusReset; }

using VelmorTarn::RetryWhile;

// The busy retry: up to 5 tries, 3 ms apart, while the answer is -4162 or 0xE0008014.
template <class Op>
OSStatus RetryWhileBusy(Op&& op) {
    return RetryWhile(kBusyTries, kBusyRetryWaitMs, IsBusyStatus, op);
}

}  // namespace fw1394
