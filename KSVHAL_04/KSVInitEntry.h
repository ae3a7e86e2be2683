// The init entry table a KSV device keeps in a bank of its configuration space and replays at power-up: a
// 20-byte bank data header, entries back to back, an end entry. An entry is an 8-byte header (type, 24-bit
// data length, load address) followed by the data. The load address is the target register area's offset in
// the private register window, the low 32 bits of (its device address - 0xFFFF_E000_0000). Every field is
// big-endian.
#pragma once

#include "ByteOrder.h"
#include "CPrivateSpace.h"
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

// The first quadlet of an entry header: the type and the data length (data bytes only).
struct KSV_CONFIGURATION_SPACE_INIT_ENTRY_TYPE {
    UInt8 type = 0;
    UInt32 length = 0;  // 24 bits

    void PACK_DATA(UInt8* out) const { QuadletToBusBytes((UInt32{type} << 24) | (length & 0x00FFFFFF), out); }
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
        KSV_CONFIGURATION_SPACE_INIT_ENTRY_TYPE{type, length}.PACK_DATA(out);
        QuadletToBusBytes(loadAddress, out + 4);
    }
};

// The end of a table: type 0x80, length 0, load address 0.
inline constexpr KSV_CONFIGURATION_SPACE_INIT_ENTRY_HDR kKSVInitEntryTableEnd{KSV_INIT_ENTRY_TYPE_RAW, 0, 0};

// The bank data header: four reserved quadlets (written 0) and the current plug layout's index.
struct KSV_CONFIGURATION_SPACE_BANK_DATA_HDR {
    static constexpr UInt32 kBytes = 20;

    UInt32 plugLayout = 0;

    void PACK_INIT_ENTRY_DATA(UInt8* out) const {
        for (UInt32 k = 0; k < 4; ++k) QuadletToBusBytes(0, out + 4 * k);
        QuadletToBusBytes(plugLayout, out + 16);
    }
};

class CGenericTransporter;

namespace ksvhal {

// The writer contract's one write: the record of `bytes` bytes at a writer's init entry address, with one block
// write. -50 and nothing written while the writer has no address (0); `length` is the byte count written.
OSStatus WriteInitEntryRecord(CGenericTransporter* t, UInt64 address, const UInt8* record, UInt32 bytes,
                              UInt32& length);

}  // namespace ksvhal

// A bank record of the configuration space: where the bank's area lies (from the space's start) and its size.
struct KSV_CONFIGURATION_SPACE_BANK_DATA_ENTRY_HDR {
    UInt32 BANK_DATA_OFFSET = 0;
    UInt32 BANK_DATA_SIZE = 0;
};
