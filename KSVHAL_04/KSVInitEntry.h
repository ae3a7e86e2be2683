// The entries of a KSV device's init entry table: an 8-byte header (type, 24-bit data length, load address)
// followed by the data. The load address is the target register area's offset in the private register window,
// the low 32 bits of (its device address - 0xFFFF_E000_0000).
#pragma once

#include "CPrivateSpace.h"
#include "KSVRegisterRecords.h"
#include "MacTypes.h"

// Entry types.
enum : UInt8 {
    KSV_INIT_ENTRY_TYPE_VTR = 0x00,
    KSV_INIT_ENTRY_TYPE_ISP = 0x01,
    KSV_INIT_ENTRY_TYPE_SYNC_SOURCE = 0x02,
    KSV_INIT_ENTRY_TYPE_SYNC_GROUP_SOURCE = 0x03,
    KSV_INIT_ENTRY_TYPE_SYNC_OUTPUT_MODULE = 0x04,
    KSV_INIT_ENTRY_TYPE_RAW = 0x80,  // n bytes exactly as they stand in the registers; also the end entry
};

struct KSV_CONFIGURATION_SPACE_INIT_ENTRY_HDR {
    static constexpr UInt32 kBytes = 8;

    UInt8 type = 0;
    UInt32 length = 0;  // data bytes after the header, 24 bits
    UInt32 loadAddress = 0;

    static constexpr UInt32 LoadAddressOf(UInt64 deviceAddress) {
        return static_cast<UInt32>(deviceAddress - CPrivateSpace::PRIVATE_SPACE_START_ABS_ADDRESS);
    }

    void PACK_DATA(UInt8* out) const {
        QuadletToBusBytes((UInt32{type} << 24) | (length & 0x00FFFFFF), out);
        QuadletToBusBytes(loadAddress, out + 4);
    }
};
