// KSV register conventions: every register is a big-endian quadlet on the device, read and written as the
// number (b0 << 24) | (b1 << 16) | (b2 << 8) | b3 of its bytes in device order. Each register has a record type
// named after its area and register; assigning a host quadlet to a record keeps the register's defined fields
// and sets every reserved bit to zero.
#pragma once

#include "MacTypes.h"

namespace ksvhal {

constexpr UInt32 LoadQuadlet(const UInt8* bytes) {
    return (UInt32{bytes[0]} << 24) | (UInt32{bytes[1]} << 16) | (UInt32{bytes[2]} << 8) | UInt32{bytes[3]};
}

constexpr void StoreQuadlet(UInt8* bytes, UInt32 value) {
    bytes[0] = static_cast<UInt8>(value >> 24);
    bytes[1] = static_cast<UInt8>(value >> 16);
    bytes[2] = static_cast<UInt8>(value >> 8);
    bytes[3] = static_cast<UInt8>(value);
}

// A register record whose defined bits are `Mask`.
template <UInt32 Mask>
struct MaskedRegister {
    UInt32 value = 0;
    MaskedRegister& operator=(UInt32 quadlet) {
        value = quadlet & Mask;
        return *this;
    }
};

}  // namespace ksvhal

// The comm area's registers.
using COMM_TRANSMISSION_MODE_REGISTER = ksvhal::MaskedRegister<0x1>;
using COMM_TRANSMISSION_MODES_SUPPORTED_REGISTER = ksvhal::MaskedRegister<0x3>;
using COMM_MAX_TX_SYT_OFFSET_REGISTER = ksvhal::MaskedRegister<0xFFFF>;
using COMM_MAX_RX_SYT_OFFSET_REGISTER = ksvhal::MaskedRegister<0xFFFF>;
using COMM_RX_TARGET_PHASE_REGISTER = ksvhal::MaskedRegister<0xFF>;
using COMM_RX_PHASE_TOL_REGISTER = ksvhal::MaskedRegister<0xFF>;
