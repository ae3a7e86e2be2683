// Register offsets of a Tarn device, from the start of the space that holds them (see CTransporter.h for the
// address map that places the spaces).
#pragma once

#include "MacTypes.h"

namespace transporter_registers {

// In the core space.
constexpr UInt64 kCoreSpaceVersion = 0x00C0FFC0;

// In the Tarn space.
constexpr UInt64 kEnablerAddress = 0x00;          // 64 bits
constexpr UInt64 kBandwidthRequest = 12;          // + 4 n
constexpr UInt64 kChannelRequest = 14;            // + 4 n
constexpr UInt64 kSerialPortDataAddress = 0x20;   // 64 bits: the input-port address
constexpr UInt64 kSerialPortDataOut = 0x28;
constexpr UInt64 kIdentify = 0x100;

}  // namespace transporter_registers
