// CHB7Transporter: every register access of the family, retried while the bus answers busy or reset, and block
// transfers cut to what the device takes in one request.
#include <algorithm>

#include "CHB7Transporter.h"
#include "HB7Status.h"
#include "RetryWhile.h"
#include "UTimer.h"

namespace {

// A busy answer (ack_busy) means the node's link had no room for the request, and a transaction lost to a bus
// reset can be sent again in the new generation; both clear within a few milliseconds.
constexpr UInt32 kAttempts = 5;
constexpr UInt32 kRetryWaitMs = 3;

bool IsTransient(OSStatus status) { return status == kFWBusyErr || status == kIOFireWireBusReset; }

// The family also pauses after a transient last answer, so the caller's next access does not hit the device
// before it had the same pause as between two attempts.
template <class Op>
OSStatus WithRetry(Op&& op) {
    const OSStatus status = VelmorTarn::RetryWhile(kAttempts, kRetryWaitMs, IsTransient, op);
    if (IsTransient(status)) UTimer::Wait(kRetryWaitMs);
    return status;
}

}  // namespace

OSStatus CHB7Transporter::ReadQuadletWithRetry(UInt64 address, UInt32* value) const {
    return WithRetry([&] { return m_device.ReadQuadlet(address, value, nullptr); });
}

OSStatus CHB7Transporter::WriteQuadletWithRetry(UInt64 address, UInt32 value) const {
    return WithRetry([&] { return m_device.WriteQuadlet(address, value, nullptr); });
}

OSStatus CHB7Transporter::ReadBlockWithRetryBody(UInt64 address, UInt32* size, UInt8* buffer) const {
    const UInt32 asked = *size;
    return WithRetry([&] {
        *size = asked;
        return m_device.ReadBlock(address, size, buffer, nullptr);
    });
}

OSStatus CHB7Transporter::WriteBlockWithRetryBody(UInt64 address, UInt32* size, const UInt8* buffer) const {
    const UInt32 asked = *size;
    return WithRetry([&] {
        *size = asked;
        return m_device.WriteBlock(address, size, buffer, nullptr);
    });
}

OSStatus CHB7Transporter::CompareAndSwapWithRetry(UInt64 address, UInt32 expected, UInt32 replacement,
                                                  UInt32* previous) const {
    return WithRetry([&] { return m_device.CompareAndSwap(address, expected, replacement, previous, nullptr); });
}

OSStatus CHB7Transporter::CompareAndSwapWithRetry(UInt64 address, UInt64 expected, UInt64 replacement,
                                                  UInt64* previous) const {
    return WithRetry([&] { return m_device.CompareAndSwap(address, expected, replacement, previous, nullptr); });
}

namespace {

// Moves *size bytes in chunks of at most `limit` through `body`; a chunk that moved nothing or more than asked
// ends the transfer with `countError`. *size returns the bytes moved.
template <class Body>
OSStatus Chunked(UInt64 address, UInt32* size, UInt32 limit, OSStatus countError, Body&& body) {
    const UInt32 total = *size;
    UInt32 moved = 0;
    OSStatus status = noErr;
    while (moved < total) {
        const UInt32 asked = std::min(total - moved, limit);
        UInt32 chunk = asked;
        status = body(address + moved, &chunk, moved);
        if (status != noErr) break;
        if (chunk == 0 || chunk > asked) {
            status = countError;
            break;
        }
        moved += chunk;
    }
    *size = moved;
    return status;
}

}  // namespace

OSStatus CHB7Transporter::ReadBlockWithRetry(UInt64 address, UInt32* size, UInt8* buffer) const {
    return Chunked(address, size, m_configROM.bytesPerBlockRead, hb7::kShortRead,
                   [&](UInt64 at, UInt32* chunk, UInt32 done) { return ReadBlockWithRetryBody(at, chunk, buffer + done); });
}

OSStatus CHB7Transporter::WriteBlockWithRetry(UInt64 address, UInt32* size, const UInt8* buffer) const {
    return Chunked(address, size, m_configROM.bytesPerBlockRead, hb7::kShortWrite,
                   [&](UInt64 at, UInt32* chunk, UInt32 done) { return WriteBlockWithRetryBody(at, chunk, buffer + done); });
}

OSStatus CHB7Transporter::ReadUInt16(UInt64 address, UInt16* value) const {
    UInt8 bytes[2] = {};
    UInt32 size = sizeof bytes;
    if (OSStatus status = ReadBlockWithRetry(address, &size, bytes); status != noErr) return status;
    if (size != sizeof bytes) return hb7::kShortRead;
    *value = static_cast<UInt16>((bytes[0] << 8) | bytes[1]);
    return noErr;
}

OSStatus CHB7Transporter::ReadUInt8(UInt64 address, UInt8* value) const {
    UInt32 size = 1;
    if (OSStatus status = ReadBlockWithRetry(address, &size, value); status != noErr) return status;
    return size == 1 ? noErr : hb7::kShortRead;
}

OSStatus CHB7Transporter::WriteUInt8(UInt64 address, UInt8 value) const {
    UInt32 size = 1;
    if (OSStatus status = WriteBlockWithRetry(address, &size, &value); status != noErr) return status;
    return size == 1 ? noErr : hb7::kShortWrite;
}

OSStatus CHB7Transporter::WriteUInt16(UInt64 address, UInt16 value) const {
    const UInt8 bytes[2] = {static_cast<UInt8>(value >> 8), static_cast<UInt8>(value)};
    UInt32 size = sizeof bytes;
    if (OSStatus status = WriteBlockWithRetry(address, &size, bytes); status != noErr) return status;
    return size == sizeof bytes ? noErr : hb7::kShortWrite;
}
