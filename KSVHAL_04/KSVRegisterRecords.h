// KSV register conventions: every register is a big-endian quadlet on the device, read and written through
// ByteOrder.h's QuadletFromBusBytes / QuadletToBusBytes. Each register has a record type named after its area
// and register; assigning a host quadlet to a record keeps the register's defined fields and drops every
// reserved bit, and PACK_QUAD gives the quadlet back with the reserved bits zero.
#pragma once

#include "ByteOrder.h"
#include "MacTypes.h"

// The upper half-word that the ISP and VTR registers share: three single flags (bits 31, 30, 29), a 5-bit
// field (28-24) and an 8-bit field (23-16). The host never changes it: it is unpacked with its register and
// written back unchanged whenever the register is rewritten.
struct KSV_PLUG_ATTRIBUTE {
    bool flag1 = false;
    bool flag2 = false;
    bool flag3 = false;
    UInt8 field5 = 0;
    UInt8 field8 = 0;

    // From the whole register value.
    KSV_PLUG_ATTRIBUTE& operator=(UInt32 quadlet) {
        flag1 = (quadlet >> 31) & 1;
        flag2 = (quadlet >> 30) & 1;
        flag3 = (quadlet >> 29) & 1;
        field5 = static_cast<UInt8>((quadlet >> 24) & 0x1F);
        field8 = static_cast<UInt8>(quadlet >> 16);
        return *this;
    }
    // The attribute bits in place (31-16).
    UInt32 PACK_QUAD() const {
        return (UInt32{flag1} << 31) | (UInt32{flag2} << 30) | (UInt32{flag3} << 29) | (UInt32{field5} << 24) |
               (UInt32{field8} << 16);
    }
};

namespace ksvhal {

// A register record whose defined bits are `Mask`.
template <UInt32 Mask>
struct MaskedRegister {
    UInt32 value = 0;
    MaskedRegister& operator=(UInt32 quadlet) {
        value = quadlet & Mask;
        return *this;
    }
    UInt32 PACK_QUAD() const { return value; }
};

// A register record with the plug attribute in bits 31-16 and its own fields in `Mask` (within bits 15-0).
template <UInt32 Mask>
struct AttributedRegister {
    static_assert((Mask & 0xFFFF0000u) == 0, "the upper half belongs to the plug attribute");
    KSV_PLUG_ATTRIBUTE attribute;
    UInt32 value = 0;
    AttributedRegister& operator=(UInt32 quadlet) {
        attribute = quadlet;
        value = quadlet & Mask;
        return *this;
    }
    UInt32 PACK_QUAD() const { return attribute.PACK_QUAD() | value; }
};

}  // namespace ksvhal

// The comm area's registers.
using COMM_TRANSMISSION_MODE_REGISTER = ksvhal::MaskedRegister<0x1>;
using COMM_TRANSMISSION_MODES_SUPPORTED_REGISTER = ksvhal::MaskedRegister<0x3>;
using COMM_MAX_TX_SYT_OFFSET_REGISTER = ksvhal::MaskedRegister<0xFFFF>;
using COMM_MAX_RX_SYT_OFFSET_REGISTER = ksvhal::MaskedRegister<0xFFFF>;
using COMM_RX_TARGET_PHASE_REGISTER = ksvhal::MaskedRegister<0xFF>;
using COMM_RX_PHASE_TOL_REGISTER = ksvhal::MaskedRegister<0xFF>;
