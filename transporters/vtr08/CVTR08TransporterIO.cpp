// CVTR08Transporter: register access retried while the bus is busy, and block transfers in chunks the device
// takes.
#include "C1394Device.h"
#include "CVTR08Transporter.h"
#include "MacErrors.h"
#include "RetryWhile.h"

namespace {

// A busy answer means the node's link had no room for the request, and a transaction lost to a bus reset can be
// sent again; both usually clear within a few milliseconds, so retry a handful of times before giving up.
constexpr UInt32 kBusyTries = 5;
constexpr UInt32 kBusyRetryWaitMs = 3;

bool isBusy(OSStatus status) { return status == kFWBusyErr || status == kIOFireWireBusReset; }

template <class Op>
OSStatus retryWhileBusy(Op&& op) {
    return VelmorTarn::RetryWhile(kBusyTries, kBusyRetryWaitMs, isBusy, op);
}

// Moves a block in chunks of at most `limit` bytes through the body; a chunk that moves nothing or more than
// asked ends the transfer with `shortStatus`. size holds the bytes moved on return.
template <class Body, class Data>
OSStatus chunked(UInt64 address, UInt32* size, Data* data, UInt32 limit, OSStatus shortStatus, Body&& body) {
    if (size == nullptr) return paramErr;
    const UInt32 requested = *size;
    UInt32 done = 0;
    OSStatus status = noErr;
    while (done < requested) {
        const UInt32 ask = std::min(requested - done, limit);
        UInt32 moved = ask;
        status = body(address + done, &moved, data + done);
        if (status != noErr) break;
        if (moved == 0 || moved > ask) {
            status = shortStatus;
            break;
        }
        done += moved;
    }
    *size = done;
    return status;
}

}  // namespace

OSStatus CVTR08Transporter::ReadQuadletWithRetry(UInt64 address, UInt32* value) const {
    return retryWhileBusy([&] { return m_device.ReadQuadlet(address, value, nullptr); });
}

OSStatus CVTR08Transporter::WriteQuadletWithRetry(UInt64 address, UInt32 value) const {
    return retryWhileBusy([&] { return m_device.WriteQuadlet(address, value, nullptr); });
}

OSStatus CVTR08Transporter::CompareAndSwapWithRetry(UInt64 address, UInt32 expected, UInt32 replacement,
                                                    UInt32* previous) const {
    return retryWhileBusy([&] { return m_device.CompareAndSwap(address, expected, replacement, previous, nullptr); });
}

OSStatus CVTR08Transporter::CompareAndSwapWithRetry(UInt64 address, UInt64 expected, UInt64 replacement,
                                                    UInt64* previous) const {
    return retryWhileBusy([&] { return m_device.CompareAndSwap(address, expected, replacement, previous, nullptr); });
}

OSStatus CVTR08Transporter::ReadBlockWithRetryBody(UInt64 address, UInt32* size, UInt8* buffer) const {
    const UInt32 requested = *size;
    return retryWhileBusy([&] {
        *size = requested;
        return m_device.ReadBlock(address, size, buffer, nullptr);
    });
}

OSStatus CVTR08Transporter::WriteBlockWithRetryBody(UInt64 address, UInt32* size, const UInt8* data) const {
    const UInt32 requested = *size;
    return retryWhileBusy([&] {
        *size = requested;
        return m_device.WriteBlock(address, size, data, nullptr);
    });
}

OSStatus CVTR08Transporter::ReadBytes(UInt64 address, UInt8* buffer, UInt32 count) const {
    UInt32 size = count;
    if (OSStatus status = ReadBlockWithRetry(address, &size, buffer); status != noErr) return status;
    return size == count ? OSStatus{noErr} : readErr;
}

OSStatus CVTR08Transporter::WriteBytes(UInt64 address, const UInt8* data, UInt32 count) const {
    UInt32 size = count;
    if (OSStatus status = WriteBlockWithRetry(address, &size, data); status != noErr) return status;
    return size == count ? OSStatus{noErr} : writErr;
}

OSStatus CVTR08Transporter::ReadBlockWithRetry(UInt64 address, UInt32* size, UInt8* buffer) const {
    return chunked(address, size, buffer, MaxPayload(), readErr, [this](UInt64 a, UInt32* s, UInt8* b) {
        return ReadBlockWithRetryBody(a, s, b);
    });
}

OSStatus CVTR08Transporter::WriteBlockWithRetry(UInt64 address, UInt32* size, const UInt8* data) const {
    return chunked(address, size, data, MaxPayload(), writErr, [this](UInt64 a, UInt32* s, const UInt8* d) {
        return WriteBlockWithRetryBody(a, s, d);
    });
}
