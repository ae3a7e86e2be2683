// The register blocks of a KSV device's sync space: sync sources (24 bytes), group sources (8 bytes and one
// quadlet per input) and sync output modules (12 bytes); every register a big-endian quadlet. A record keeps
// its register's defined bits; those that an init entry carries pack their data bytes of it.
#pragma once

#include "CGenericTransporter.h"
#include "KSVInitEntry.h"
#include "KSVRegisterRecords.h"
#include "MacTypes.h"

// Sync source registers. SFC and SUPP_SFC: bit k for the k-th rate of KSVRates.h, bit 7 any other rate.
struct SYNC_SRC_SFC_REGISTER : ksvhal::MaskedRegister<0xFF> {
    using MaskedRegister::operator=;
    // 00, then bits 6-0 (the other-rate bit is never packed).
    void PACK_INIT_ENTRY_DATA(UInt8* out) const {
        out[0] = 0;
        out[1] = static_cast<UInt8>(value & 0x7F);
    }
};
using SYNC_SRC_SUPPORTED_SFC = ksvhal::MaskedRegister<0xFF>;
struct SYNC_SRC_SYT_ISP_ID_REGISTER : ksvhal::MaskedRegister<0x7FFF> {
    using MaskedRegister::operator=;
    void PACK_INIT_ENTRY_DATA(UInt8* out) const {
        out[0] = static_cast<UInt8>(value >> 8);
        out[1] = static_cast<UInt8>(value);
    }
};
using SYNC_SRC_MODE_REGISTER = ksvhal::MaskedRegister<0x1>;
using SYNC_SRC_OUTPUT_DELAY_REGISTER = ksvhal::MaskedRegister<0x3FF>;

// Group source registers.
struct SYNC_GRPSRC_CURRENT_SEL_IX_REGISTER : ksvhal::MaskedRegister<0xFF> {
    using MaskedRegister::operator=;
    void PACK_INIT_ENTRY_DATA(UInt8* out) const { QuadletToBusBytes(value, out); }
};
using SYNC_GRPSRC_NUM_INPUTS_REGISTER = ksvhal::MaskedRegister<0xFF>;
using KSV_SYNC_GRPSRC_SRC_ID_REGISTER_ENTRY = ksvhal::MaskedRegister<0xFF>;

// Sync output module registers. GRPSRC_ID: bits 7-0 the group source, bit 31 a flag that is kept.
struct SYNC_OUT_GRPSRC_ID_REGISTER : ksvhal::MaskedRegister<0x800000FF> {
    using MaskedRegister::operator=;
    void PACK_INIT_ENTRY_DATA(UInt8* out) const { QuadletToBusBytes(value & 0xFF, out); }
};
using SYNC_OUT_ERROR_REGISTER = ksvhal::MaskedRegister<0x3>;
using SYNC_OUT_PERIOD_COUNT_REGISTER = ksvhal::MaskedRegister<0x00FFFFFF>;

struct KSV_SYNC_SRC_REGISTER_BLOCK_ENTRY {
    static constexpr UInt32 kBytes = 24;
    static constexpr UInt32 SYNC_SRC_NAME_OFFSET = 0x00, SYNC_SRC_SFC = 0x04, SYNC_SRC_SYT_ISP_ID = 0x08,
                            SYNC_SRC_MODE = 0x0C, SYNC_SRC_OUTPUT_DELAY = 0x10, SYNC_SRC_SUPP_SFC = 0x14;

    UInt32 nameOffset = 0;  // of the source's name record, from the start of the core space
    SYNC_SRC_SFC_REGISTER sfc;
    SYNC_SRC_SYT_ISP_ID_REGISTER sytIspId;
    SYNC_SRC_MODE_REGISTER mode;
    SYNC_SRC_OUTPUT_DELAY_REGISTER outputDelay;
    SYNC_SRC_SUPPORTED_SFC supportedSfc;

    void Unpack(const UInt8* block) {
        nameOffset = QuadletFromBusBytes(block + SYNC_SRC_NAME_OFFSET);
        sfc = QuadletFromBusBytes(block + SYNC_SRC_SFC);
        sytIspId = QuadletFromBusBytes(block + SYNC_SRC_SYT_ISP_ID);
        mode = QuadletFromBusBytes(block + SYNC_SRC_MODE);
        outputDelay = QuadletFromBusBytes(block + SYNC_SRC_OUTPUT_DELAY);
        supportedSfc = QuadletFromBusBytes(block + SYNC_SRC_SUPP_SFC);
    }
};

// A group source block begins with these two quadlets; NUM_INPUTS source id quadlets follow.
struct KSV_SYNC_GRPSRC_REGISTER_BLOCK_ENTRY_HDR {
    static constexpr UInt32 kBytes = 8;
    static constexpr UInt32 SYNC_GRPSRC_CURRENT_SEL_IX = 0x00, SYNC_GRPSRC_NUM_INPUTS = 0x04;

    SYNC_GRPSRC_CURRENT_SEL_IX_REGISTER currentSelIx;
    SYNC_GRPSRC_NUM_INPUTS_REGISTER numInputs;

    void Unpack(const UInt8* block) {
        currentSelIx = QuadletFromBusBytes(block + SYNC_GRPSRC_CURRENT_SEL_IX);
        numInputs = QuadletFromBusBytes(block + SYNC_GRPSRC_NUM_INPUTS);
    }
};

struct KSV_SYNC_OUT_REGISTER_BLOCK_ENTRY {
    static constexpr UInt32 kBytes = 12;
    static constexpr UInt32 SYNC_OUT_GRPSRC_ID = 0x00, SYNC_OUT_ERROR = 0x04, SYNC_OUT_PERIOD_COUNT = 0x08;

    SYNC_OUT_GRPSRC_ID_REGISTER grpSrcId;
    SYNC_OUT_ERROR_REGISTER error;

    void Unpack(const UInt8* block) {
        grpSrcId = QuadletFromBusBytes(block + SYNC_OUT_GRPSRC_ID);
        error = QuadletFromBusBytes(block + SYNC_OUT_ERROR);
    }
};

namespace ksvhal {

// The 12-byte init entry of a sync element: header (type, data length 4, the block's load address) and the
// four data bytes, written at the element's entry address (-50 without one).
inline OSStatus WriteSyncInitEntry(CGenericTransporter* t, UInt64 entryAddress, UInt8 type, UInt64 blockAddress,
                                   const UInt8 (&data)[4], UInt32& bytesWritten) {
    UInt8 record[KSV_CONFIGURATION_SPACE_INIT_ENTRY_HDR::kBytes + 4] = {};
    KSV_CONFIGURATION_SPACE_INIT_ENTRY_HDR{type, 4, KSV_CONFIGURATION_SPACE_INIT_ENTRY_HDR::LoadAddressOf(blockAddress)}
        .PACK_DATA(record);
    for (UInt32 k = 0; k < 4; ++k) record[KSV_CONFIGURATION_SPACE_INIT_ENTRY_HDR::kBytes + k] = data[k];
    return WriteInitEntryRecord(t, entryAddress, record, sizeof record, bytesWritten);
}

// A sync element's setter: writes `next` to the register, caches it, rewrites the element's init entry; when
// the entry cannot be rewritten the register and the cache go back to what they held (the restoring write's
// own status is not consulted). A failed register write changes nothing.
template <class Register, class Rewrite>
OSStatus UpdateSyncRegister(CGenericTransporter* t, UInt64 address, Register& cached, const Register& next,
                            Rewrite&& rewrite) {
    const Register kept = cached;
    if (OSStatus status = t->WriteQuadletWithRetry(address, next.PACK_QUAD()); status != 0) return status;
    cached = next;
    if (OSStatus status = rewrite(); status != 0) {
        t->WriteQuadletWithRetry(address, kept.PACK_QUAD());
        cached = kept;
        return status;
    }
    return 0;
}

}  // namespace ksvhal
