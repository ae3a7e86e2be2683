// The 64-bit bus address of the FireWire layer (bits 63-48 the node id: 10-bit bus id, 6-bit physical id; bits
// 47-0 the offset in the node's address space) and its split into IOFireWireLib's three-field address.
#pragma once

#include "IOFireWireLib.h"

namespace fw1394 {

// The local bus id and the node id of physical id n on it.
constexpr UInt16 kLocalBusNodeBase = 0xFFC0;
constexpr UInt16 LocalNodeID(UInt16 physicalID) { return static_cast<UInt16>(kLocalBusNodeBase | (physicalID & 0x3F)); }

constexpr UInt64 BusAddress(UInt16 nodeID, UInt64 offset) {
    return (UInt64{nodeID} << 48) | (offset & 0x0000'FFFF'FFFF'FFFFull);
}

// Absolute: the node id comes from the address.
constexpr FWAddress AbsoluteFWAddress(UInt64 address) {
    return FWAddress{static_cast<UInt16>(address >> 48), static_cast<UInt16>(address >> 32),
                     static_cast<UInt32>(address)};
}

// Node-relative: the node id field is 0, the device object names the node.
constexpr FWAddress RelativeFWAddress(UInt64 address) {
    return FWAddress{0, static_cast<UInt16>(address >> 32), static_cast<UInt32>(address)};
}

constexpr UInt64 BusAddressOf(const FWAddress& address) {
    return (UInt64{address.nodeID} << 48) | (UInt64{address.addressHi} << 32) | address.addressLo;
}

}  // namespace fw1394
