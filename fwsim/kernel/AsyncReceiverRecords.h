// The user-client wire format of the asynchronous receiver service "VelmorKSVAsync": selectors and the packed
// little-endian records its calls carry. Pointers in the records are 32-bit references mapped on the connection.
#pragma once

#include "MacTypes.h"

namespace fwsim::asyncreceiver {

enum Selector : UInt32 {
    kOpen = 0,
    kClose = 1,
    kCreateReceiver = 2,        // structure in (creation input), structure out (creation output)
    kDisposeReceiver = 3,       // scalar: receiver
    kDisposeReceiverAll = 4,
    kActivateReceiver = 5,      // scalar: receiver
    kDeactivateReceiver = 6,    // scalar: receiver
    kGetReceivedData = 7,       // scalars: receiver, entry index; structure out: one buffer entry
    kResetReceiver = 8,         // scalar: receiver
};
constexpr UInt32 kSelectorCount = 9;

// Creation input: buffer size in bytes, number of buffers, the report callback, its refcon.
constexpr UInt32 kCreateInputSize = 16;
constexpr UInt32 kCreateSizeAt = 0;
constexpr UInt32 kCreateCountAt = 4;
constexpr UInt32 kCreateCallbackAt = 8;
constexpr UInt32 kCreateRefconAt = 12;

// Creation output: the receiver's address (node id 16 bits, offset high 16 bits, offset low 32 bits), then the
// receiver's handle.
constexpr UInt32 kCreateOutputSize = 12;
constexpr UInt32 kAddressNodeIdAt = 0;
constexpr UInt32 kAddressHiAt = 2;
constexpr UInt32 kAddressLoAt = 4;
constexpr UInt32 kReceiverAt = 8;

// One received write request. Words 0 and 2 carry the bus generation of the write and the write's transaction
// code (0 quadlet, 1 block); the data area is laid out like the receiver's space, so the bytes stand at their
// offset.
constexpr UInt32 kEntrySize = 1044;
constexpr UInt32 kEntryGenerationAt = 0;
constexpr UInt32 kEntrySourceAt = 4;
constexpr UInt32 kEntryTransactionCodeAt = 8;
constexpr UInt32 kEntryOffsetAt = 12;
constexpr UInt32 kEntryLengthAt = 16;
constexpr UInt32 kEntryDataAt = 20;
constexpr UInt32 kEntryDataSize = 1024;

}  // namespace fwsim::asyncreceiver
