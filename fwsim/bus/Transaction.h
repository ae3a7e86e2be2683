// One asynchronous transaction on the bus: the request a node sends and the response it gets back. Quadlet and
// lock values are host numbers of the big-endian bus quadlets (octlets for 64-bit locks); block data are the
// bytes as they lie on the bus.
#pragma once

#include <vector>

#include "MacErrors.h"
#include "fwsim/bus/FwAddress.h"

namespace fwsim {

enum class TxKind : UInt8 { ReadQuadlet, ReadBlock, WriteQuadlet, WriteBlock, Lock32, Lock64 };

const char* txKindName(TxKind kind);

struct Request {
    TxKind kind = TxKind::ReadQuadlet;
    NodeId source = 0;
    NodeId destination = 0;
    UInt64 offset = 0;         // 48-bit offset in the destination's address space
    UInt32 generation = 0;     // checked only when failOnReset is set
    bool failOnReset = false;
    UInt32 quadlet = 0;        // WriteQuadlet value
    std::vector<UInt8> data;   // WriteBlock bytes
    UInt32 length = 0;         // ReadBlock byte count
    UInt64 expected = 0;       // Lock32 / Lock64 compare value
    UInt64 replacement = 0;    // Lock32 / Lock64 swap value

    static Request readQuadlet(NodeId to, UInt64 offset);
    static Request readBlock(NodeId to, UInt64 offset, UInt32 length);
    static Request writeQuadlet(NodeId to, UInt64 offset, UInt32 value);
    static Request writeBlock(NodeId to, UInt64 offset, std::vector<UInt8> bytes);
    static Request lock32(NodeId to, UInt64 offset, UInt32 expected, UInt32 replacement);
    static Request lock64(NodeId to, UInt64 offset, UInt64 expected, UInt64 replacement);
    Request& from(NodeId requester) { source = requester; return *this; }
    Request& inGeneration(UInt32 gen) { generation = gen; failOnReset = true; return *this; }
};

struct Response {
    IOReturn status = kIOReturnSuccess;
    UInt32 quadlet = 0;        // ReadQuadlet value
    std::vector<UInt8> data;   // ReadBlock bytes
    UInt32 transferred = 0;    // bytes moved by a block transfer
    UInt64 old = 0;            // lock: the value found; the swap happened exactly when old == expected

    static Response failure(IOReturn status) { Response r; r.status = status; return r; }
};

// Big-endian packing of bus quadlets and octlets.
UInt32 loadBig32(const UInt8* bytes);
UInt64 loadBig64(const UInt8* bytes);
void storeBig32(UInt8* bytes, UInt32 value);
void storeBig64(UInt8* bytes, UInt64 value);

}  // namespace fwsim
