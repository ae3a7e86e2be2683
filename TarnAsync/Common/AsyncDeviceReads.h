// Reads of a device's descriptor, tables and nickname that ride out what a node answers while it is busy or the
// bus is resetting: each read is tried up to five times, 50 ms apart, after a bus reset, a time-out, a busy
// answer or a conflict. Quadlets arrive in host order.
#pragma once

#include "MacTypes.h"

namespace tarnasync {

class C1394Device;

// 0, E_FAIL, or E_INVALIDARG for a null device.
SInt32 ReadQuadletWithRetry(C1394Device* device, UInt64 address, UInt32* value);
// count: bytes asked in, bytes read out (the count asked is restored for every try).
SInt32 ReadBlockWithRetryBody(C1394Device* device, UInt64 address, UInt32* count, void* buffer);
// Reads count bytes in consecutive pieces of at most pieceSize bytes; a piece that comes back short ends the read
// (successfully). count holds the bytes read on return.
SInt32 ReadBlockWithRetry(C1394Device* device, UInt32 pieceSize, UInt64 address, UInt32* count, void* buffer);

}  // namespace tarnasync
