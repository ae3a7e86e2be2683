// KSV register conventions: every register is a big-endian quadlet on the device, read and written through
// ByteOrder.h's QuadletFromBusBytes / QuadletToBusBytes. Each register has a record type named after its area
// and register; assigning a host quadlet to a record keeps the register's defined fields and sets every
// reserved bit to zero.
#pragma once

#include "ByteOrder.h"
#include "MacTypes.h"

namespace ksvhal {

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
