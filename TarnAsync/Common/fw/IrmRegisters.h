// IEEE 1394 serial-bus registers of the isochronous resource manager (IRM), in the IRM node's CSR space.
#pragma once

#include "MacTypes.h"

namespace tarnasync {

// Offsets in the low 32 bits of the address; the high 16 bits of the offset are 0xFFFF.
constexpr UInt32 kBusManagerIdOffset = 0xF000'021C;       // physical id of the bus manager in its low bits
constexpr UInt32 kBandwidthAvailableOffset = 0xF000'0220;  // allocation units still free
constexpr UInt32 kChannelsAvailableHiOffset = 0xF000'0224;  // channels 0-31, channel 0 the most significant bit
constexpr UInt32 kChannelsAvailableLoOffset = 0xF000'0228;  // channels 32-63; a set bit means free
constexpr UInt32 kBroadcastChannelOffset = 0xF000'0234;     // bit 31 set when the register is implemented

constexpr UInt32 kChannelCount = 64;
constexpr UInt32 kBroadcastChannelValid = 0x8000'0000;

// The register's bit of a channel within its register.
constexpr UInt32 ChannelBit(UInt32 channel) { return 0x8000'0000u >> (channel % 32); }
constexpr UInt32 ChannelRegister(UInt32 channel) {
    return channel < 32 ? kChannelsAvailableHiOffset : kChannelsAvailableLoOffset;
}

// The absolute address of a register on the IRM of the local bus: node id 0xFFC0 | node number, offset high
// 0xFFFF.
constexpr UInt64 IRMRegisterAddress(UInt16 irmNodeNumber, UInt32 offset) {
    const UInt64 high = (UInt64{irmNodeNumber} << 16) | 0xFFC0'FFFFull;
    return (high << 32) | offset;
}

}  // namespace tarnasync
