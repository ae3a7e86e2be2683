// How the generic transporter retries a bus transaction. A KSV device sits behind a node controller that may
// be busy with its own traffic, and a transaction can be lost to a bus reset or a missing response; all three
// usually clear within a few milliseconds, so the transporter tries for a while before giving up.
#pragma once

#include "MacErrors.h"
#include "RetryWhile.h"
#include "UTimer.h"

namespace ksvhal {

// Up to 20 attempts, 3 ms apart.
constexpr UInt32 kRetryAttempts = 20;
constexpr UInt32 kRetryWaitMs = 3;

// Busy (ack_busy), no response in time, and a transaction lost to a bus reset.
constexpr OSStatus kTransientStatuses[] = {kFWBusyErr, kIOReturnTimeout, kIOFireWireBusReset};

constexpr bool IsTransient(OSStatus status) {
    for (OSStatus transient : kTransientStatuses)
        if (status == transient) return true;
    return false;
}

// A register transaction: up to 20 attempts while the answer is transient. Every transient answer is
// followed by a wait, the last one included, so a caller that gives up has left the bus its full time.
template <class Op>
OSStatus RetryRegisterOperation(Op&& op) {
    const OSStatus status = VelmorTarn::RetryWhile(kRetryAttempts, kRetryWaitMs, IsTransient, op);
    if (IsTransient(status)) UTimer::Wait(kRetryWaitMs);
    return status;
}

// One piece of a block transfer. Only a single quadlet is repeated: a larger piece that failed is moved again
// in quadlets by the caller, so repeating it here would only cost time.
template <class Op>
OSStatus RetryBlockPiece(UInt32 askedBytes, Op&& op) {
    return VelmorTarn::RetryWhile(askedBytes == 4 ? kRetryAttempts : 1, kRetryWaitMs, IsTransient, op);
}

}  // namespace ksvhal
