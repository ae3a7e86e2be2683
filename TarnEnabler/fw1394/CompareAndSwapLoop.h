// The one read-compute-swap-compare loop of the enabler, for registers that several bus clients change (the
// isochronous resource registers, a device's claim registers). A lost swap is retried on a fresh read; the
// number of swaps is bounded, so a register that keeps changing under us ends in a busy answer instead of a
// live-lock, as the IEEE 1394 resource-allocation procedures of real stacks do.
#pragma once

#include "MacErrors.h"

namespace fw1394 {

constexpr UInt32 kCompareAndSwapTries = 5;

// What to do with the value read: swap it for `next`, or stop with `status` and swap nothing.
template <class Value>
struct CasStep {
    bool swap = false;
    Value next{};
    OSStatus status = noErr;

    static CasStep swapTo(Value value) { return CasStep{true, value, noErr}; }
    static CasStep finish(OSStatus result) { return CasStep{false, Value{}, result}; }
};

// read(Value& current) -> OSStatus; decide(Value current) -> CasStep<Value>;
// swap(Value expected, Value next, Value& found) -> OSStatus, found being the value the register held.
// Returns the first failing status of read or swap, the status of a finishing step, 0 when a swap took place,
// or 0xE00002D5 (busy) after `tries` lost swaps.
template <class Value, class Read, class Decide, class Swap>
OSStatus CompareAndSwapLoop(Read&& read, Decide&& decide, Swap&& swap, UInt32 tries = kCompareAndSwapTries) {
    for (UInt32 attempt = 0; attempt < tries; ++attempt) {
        Value current{};
        if (const OSStatus status = read(current); status != noErr) return status;
        const CasStep<Value> step = decide(current);
        if (!step.swap) return step.status;
        Value found{};
        if (const OSStatus status = swap(current, step.next, found); status != noErr) return status;
        if (found == current) return noErr;
    }
    return kIOReturnBusy;
}

}  // namespace fw1394
