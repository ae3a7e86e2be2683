/*
 * Reads quadlets and blocks from a device, repeating a read while its status is a passing one and
 * reducing the outcome to S_OK or E_FAIL. Both single reads go through WithRetry, and the
 * piecewise read builds on the single block read, so each piece gets its own set of tries.
 */
#include "AsyncDeviceReads.h"

#include "C1394Device.h"
#include "FireWireStatus.h"
#include "TarnAsyncInterfaces.h"
#include "UTimer.h"

namespace tarnasync {

namespace {

// A node that is busy or resetting usually answers again within a few tens of milliseconds.
constexpr int kReadAttempts = 5;
constexpr UInt32 kReadRetryWaitMs = 50;

bool IsPassing(IOReturn result) {
    return result == kBusResetStatus || result == kIOReturnTimeout || result == kFWBusyErr ||
           result == kIOFireWireBusReset;
}

// A status that is not passing ends the loop at once. A node that stays busy costs 5 x 50 = 250 ms
// of waiting before E_FAIL.
template <class Read>
SInt32 WithRetry(Read read) {
    IOReturn result = kIOReturnSuccess;
    for (int attempt = 1; attempt <= kReadAttempts; ++attempt) {
        result = read();
        if (!IsPassing(result)) break;
        UTimer::Wait(kReadRetryWaitMs);
    }
    return result == kIOReturnSuccess ? S_OK : E_FAIL;
}

}  // namespace

SInt32 ReadQuadletWithRetry(C1394Device* device, UInt64 address, UInt32* value) {
    if (device == nullptr) return E_INVALIDARG;
    return WithRetry([&] { return device->ReadQuadlet(address, value, nullptr); });
}

SInt32 ReadBlockWithRetryBody(C1394Device* device, UInt64 address, UInt32* count, void* buffer) {
    if (device == nullptr) return E_INVALIDARG;
    const UInt32 asked = *count;
    return WithRetry([&] {
        *count = asked;
        return device->ReadBlock(address, count, buffer, nullptr);
    });
}

SInt32 ReadBlockWithRetry(C1394Device* device, UInt32 pieceSize, UInt64 address, UInt32* count, void* buffer) {
    if (device == nullptr) return E_INVALIDARG;
    const UInt32 total = *count;
    // A piece size of 0 would never advance the loop, so it falls back to quadlets.
    const UInt32 piece = pieceSize == 0 ? 4 : pieceSize;
    auto* at = static_cast<UInt8*>(buffer);
    UInt32 done = 0;
    while (done < total) {
        // Ten bytes in pieces of 4 are asked for as 4, 4 and 2.
        const UInt32 asked = total - done < piece ? total - done : piece;
        UInt32 moved = asked;
        if (ReadBlockWithRetryBody(device, address + done, &moved, at + done) != S_OK) {
            *count = done;
            // The count then covers the complete pieces before the failed one.
            return E_FAIL;
        }
        done += moved < asked ? moved : asked;
        if (moved < asked) break;
    }
    *count = done;
    return S_OK;
}

}  // namespace tarnasync
