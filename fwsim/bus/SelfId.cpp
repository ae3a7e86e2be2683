/*
 * Packs self-ID fields into a quadlet and back; packet and decode must keep the same shifts. Power
 * class and more-packets are sent as 0 and ignored by decode.
 */
#include "fwsim/bus/SelfId.h"

namespace fwsim {

UInt32 SelfId::packet() const {
    // Physical id 1 with the other fields at their defaults gives 0x817F8054.
    UInt32 q = 0x80000000u | (UInt32{physicalId & 0x3Fu} << 24) | (UInt32{gapCount & 0x3Fu} << 16) |
               (UInt32{static_cast<UInt8>(speed)} << 14);
    if (linkActive) q |= 1u << 22;
    if (contender) q |= 1u << 11;
    for (int p = 0; p < 3; ++p) q |= UInt32{static_cast<UInt8>(ports[p])} << (6 - 2 * p);
    return q;
}

SelfId SelfId::decode(UInt32 q) {
    SelfId s;
    s.physicalId = static_cast<UInt8>((q >> 24) & 0x3F);
    s.linkActive = (q >> 22) & 1;
    s.gapCount = static_cast<UInt8>((q >> 16) & 0x3F);
    s.speed = static_cast<Speed>((q >> 14) & 3);
    s.contender = (q >> 11) & 1;
    for (int p = 0; p < 3; ++p) s.ports[p] = static_cast<PortState>((q >> (6 - 2 * p)) & 3);
    return s;
}

}  // namespace fwsim
