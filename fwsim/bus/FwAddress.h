// Node ids, 48-bit node offsets and link speeds of an IEEE 1394 bus, and the CSR addresses the simulator
// answers on every node.
#pragma once

#include <optional>

#include "MacTypes.h"

namespace fwsim {

// A node id is the 10-bit bus id above the 6-bit physical id; 0x3FF names the local bus.
using NodeId = UInt16;
constexpr UInt16 kLocalBusId = 0x3FF;
constexpr NodeId nodeIdOf(UInt8 physicalId) { return static_cast<NodeId>((kLocalBusId << 6) | (physicalId & 0x3F)); }
constexpr UInt8 physicalIdOf(NodeId id) { return static_cast<UInt8>(id & 0x3F); }
constexpr UInt16 busIdOf(NodeId id) { return static_cast<UInt16>(id >> 6); }

// Offsets inside one node's 48-bit address space.
constexpr UInt64 kOffsetMask = 0xFFFF'FFFF'FFFFull;

// IEEE 1394 CSR architecture: registers of the serial-bus and of the configuration ROM.
constexpr UInt64 kCsrSpaceBase = 0xFFFF'F000'0000ull;
constexpr UInt64 kBusManagerIdOffset = 0xFFFF'F000'021Cull;
constexpr UInt64 kBandwidthAvailableOffset = 0xFFFF'F000'0220ull;
constexpr UInt64 kChannelsAvailableHiOffset = 0xFFFF'F000'0224ull;
constexpr UInt64 kChannelsAvailableLoOffset = 0xFFFF'F000'0228ull;
constexpr UInt64 kConfigRomOffset = 0xFFFF'F000'0400ull;
// IEEE 1212 leaves 1 KB for the configuration ROM.
constexpr UInt32 kConfigRomMaxBytes = 0x400;

// Link speeds as the self-ID packet and IOFireWireLib code them.
enum class Speed : UInt8 { S100 = 0, S200 = 1, S400 = 2, S800 = 3 };

constexpr UInt32 speedMbps(Speed speed) { return 100u << static_cast<UInt8>(speed); }
std::optional<Speed> speedFromMbps(UInt32 mbps);

// Largest block payload a node accepts, from the max_rec field of its bus-info block (2^(max_rec+1) bytes).
constexpr UInt32 maxRecBytes(UInt32 maxRec) { return maxRec == 0 ? 4u : 2u << maxRec; }

}  // namespace fwsim
