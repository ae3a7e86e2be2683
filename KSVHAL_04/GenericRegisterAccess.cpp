// CGenericTransporter: the nine register operations through which every transaction with a KSV device runs.
// Transient answers are retried by the rule of KSVRetryRule.h; a block piece the device refuses is moved
// again in quadlets, each with the full retry.
#include <algorithm>

#include "CGenericTransporter.h"
#include "KSVRetryRule.h"
#include "KSVStatus.h"

namespace {

// Pieces of the short block read.
constexpr UInt32 kSmallPieceBytes = 48;
// Fallback piece size, and also the mark that the fallback is in use: MoveBlock tells by unit ==
// kQuadletBytes that nothing smaller is left to try.
constexpr UInt32 kQuadletBytes = 4;

}  // namespace

// body(address, &n, offsetIntoCallerBuffer) moves one piece.
template <class Body>
OSStatus CGenericTransporter::MoveBlock(UInt64 address, UInt32* size, UInt32 unit, OSStatus countError,
                                        Body&& body) {
    // On entry *size is the number of bytes wanted, on return the number moved, also after a
    // failure. A size of 0 returns 0 without calling body.
    UInt32 remaining = *size;
    UInt32 done = 0;
    OSStatus status = 0;
    while (remaining != 0) {
        UInt32 chunk = std::min(unit, remaining);
        UInt32 moved = chunk;
        status = body(address, &moved, done);
        if (status != 0) {
            // The first refusal lowers unit for the rest of the transfer, not just for this piece.
            // With 100 bytes in pieces of 48, a refusal at offset 48 moves the last 52 bytes as 13
            // quadlets. A refused quadlet ends the transfer with its own status.
            if (unit == kQuadletBytes) break;
            unit = kQuadletBytes;
            chunk = std::min(unit, remaining);
            moved = chunk;
            status = body(address, &moved, done);
            if (status != 0) break;
        }
        // A count of 0 would loop forever, and one above chunk could wrap the unsigned remaining,
        // so both end the transfer before the totals change.
        if (moved == 0 || moved > chunk) {
            status = countError;
            break;
        }
        // Advances by the count reported, not the count asked for: if 48 bytes were asked and 32
        // moved, the next piece starts 32 bytes on.
        address += moved;
        remaining -= moved;
        done += moved;
    }
    *size = done;
    return status;
}

OSStatus CGenericTransporter::ReadQuadletWithRetry(UInt64 address, UInt32* value) const {
    return ksvhal::RetryRegisterOperation([&] { return m_device.ReadQuadlet(address, value, nullptr); });
}

OSStatus CGenericTransporter::WriteQuadletWithRetry(UInt64 address, UInt32 value) const {
    return ksvhal::RetryRegisterOperation([&] { return m_device.WriteQuadlet(address, value, nullptr); });
}

OSStatus CGenericTransporter::CompareAndSwapWithRetry(UInt64 address, UInt32 expected, UInt32 replacement,
                                                      UInt32* previous) const {
    return ksvhal::RetryRegisterOperation(
        [&] { return m_device.CompareAndSwap(address, expected, replacement, previous, nullptr); });
}

// The pointer type of previous picks between the two overloads, as integer arguments alone would
// convert either way.
OSStatus CGenericTransporter::CompareAndSwapWithRetry(UInt64 address, UInt64 expected, UInt64 replacement,
                                                      UInt64* previous) const {
    return ksvhal::RetryRegisterOperation(
        [&] { return m_device.CompareAndSwap(address, expected, replacement, previous, nullptr); });
}

OSStatus CGenericTransporter::ReadBlockWithRetryBody(UInt64 address, UInt32* size, UInt8* buffer) const {
    // The call gets size as its in-and-out count, so the wanted length is kept here and put back
    // before each attempt; otherwise a retry could ask for what the last attempt left there.
    const UInt32 asked = *size;
    return ksvhal::RetryBlockPiece(asked, [&] {
        *size = asked;
        return m_device.ReadBlock(address, size, buffer, nullptr);
    });
}

OSStatus CGenericTransporter::WriteBlockWithRetryBody(UInt64 address, UInt32* size, const UInt8* data) const {
    const UInt32 asked = *size;
    return ksvhal::RetryBlockPiece(asked, [&] {
        *size = asked;
        return m_device.WriteBlock(address, size, data, nullptr);
    });
}

OSStatus CGenericTransporter::ReadBlockWithRetry(UInt64 address, UInt32* size, UInt8* buffer) const {
    return MoveBlock(address, size, m_configROM.bytesPerBlockRead, ksvhal::kReadCountError,
                     [&](UInt64 at, UInt32* n, UInt32 done) { return ReadBlockWithRetryBody(at, n, buffer + done); });
}

// Same as ReadBlockWithRetry but with a fixed piece size instead of the device's: 100 bytes go as
// 48, 48 and 4.
OSStatus CGenericTransporter::ReadBlockWithRetryS(UInt64 address, UInt32* size, UInt8* buffer) const {
    return MoveBlock(address, size, kSmallPieceBytes, ksvhal::kReadCountError,
                     [&](UInt64 at, UInt32* n, UInt32 done) { return ReadBlockWithRetryBody(at, n, buffer + done); });
}

// Pieces are written in address order, so after a failure the first *size bytes have been written
// and stay so.
OSStatus CGenericTransporter::WriteBlockWithRetry(UInt64 address, UInt32* size, const UInt8* data) const {
    return MoveBlock(address, size, m_configROM.bytesPerBlockRead, ksvhal::kWriteCountError,
                     [&](UInt64 at, UInt32* n, UInt32 done) { return WriteBlockWithRetryBody(at, n, data + done); });
}
