/*
 * Builds requests and converts between host numbers and big-endian bus bytes. The other factories
 * start from readQuadlet, which sets destination and offset, then replace the kind and fill the
 * fields that kind uses. The rest keep their defaults, so source is 0 and no generation is checked
 * until from and inGeneration are called.
 */
#include "fwsim/bus/Transaction.h"

namespace fwsim {

const char* txKindName(TxKind kind) {
    switch (kind) {
        case TxKind::ReadQuadlet: return "readQuadlet";
        case TxKind::ReadBlock: return "readBlock";
        case TxKind::WriteQuadlet: return "writeQuadlet";
        case TxKind::WriteBlock: return "writeBlock";
        case TxKind::Lock32: return "lock";
        case TxKind::Lock64: return "lock64";
    }
    // Reached only by a value outside the enumerators. Without a default case, compilers can warn
    // about a kind left out above.
    return "?";
}

Request Request::readQuadlet(NodeId to, UInt64 offset) {
    Request r;
    r.kind = TxKind::ReadQuadlet;
    r.destination = to;
    r.offset = offset;
    return r;
}

Request Request::readBlock(NodeId to, UInt64 offset, UInt32 length) {
    Request r = readQuadlet(to, offset);
    r.kind = TxKind::ReadBlock;
    r.length = length;
    return r;
}

Request Request::writeQuadlet(NodeId to, UInt64 offset, UInt32 value) {
    Request r = readQuadlet(to, offset);
    r.kind = TxKind::WriteQuadlet;
    r.quadlet = value;
    return r;
}

Request Request::writeBlock(NodeId to, UInt64 offset, std::vector<UInt8> bytes) {
    Request r = readQuadlet(to, offset);
    r.kind = TxKind::WriteBlock;
    r.data = std::move(bytes);
    return r;
}

Request Request::lock32(NodeId to, UInt64 offset, UInt32 expected, UInt32 replacement) {
    Request r = readQuadlet(to, offset);
    r.kind = TxKind::Lock32;
    r.expected = expected;
    r.replacement = replacement;
    return r;
}

Request Request::lock64(NodeId to, UInt64 offset, UInt64 expected, UInt64 replacement) {
    Request r = readQuadlet(to, offset);
    r.kind = TxKind::Lock64;
    r.expected = expected;
    r.replacement = replacement;
    return r;
}

UInt32 loadBig32(const UInt8* b) {
    // Widened before shifting: a UInt8 would promote to signed int, and a first byte of 0x80 or
    // more would run into the sign bit.
    return (UInt32{b[0]} << 24) | (UInt32{b[1]} << 16) | (UInt32{b[2]} << 8) | UInt32{b[3]};
}

// The high quadlet comes first: 00 00 00 01 00 00 00 02 gives 0x0000000100000002.
UInt64 loadBig64(const UInt8* b) { return (UInt64{loadBig32(b)} << 32) | loadBig32(b + 4); }

void storeBig32(UInt8* b, UInt32 v) {
    b[0] = static_cast<UInt8>(v >> 24);
    b[1] = static_cast<UInt8>(v >> 16);
    b[2] = static_cast<UInt8>(v >> 8);
    b[3] = static_cast<UInt8>(v);
}

void storeBig64(UInt8* b, UInt64 v) {
    storeBig32(b, static_cast<UInt32>(v >> 32));
    storeBig32(b + 4, static_cast<UInt32>(v));
}

}  // namespace fwsim
