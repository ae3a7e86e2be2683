// The register block of a connection point (VTR): seven quadlets, 28 bytes, in this order. Every register
// but the name offset and ERROR carries the plug attribute in bits 31-16; the ISP id, sequence and
// subsequence registers have a flag in bit 15.
#pragma once

#include "KSVRegisterRecords.h"
#include "MacTypes.h"

using VTR_ATTACH_REGISTER = ksvhal::AttributedRegister<0x1>;          // bit 0 attached
using VTR_ISP_ID = ksvhal::AttributedRegister<0xFFFF>;                // flag, 14-0 ISP index
using VTR_SEQUENCE_REGISTER = ksvhal::AttributedRegister<0x80FF>;     // flag, 7-0 sequence
using VTR_SUBSEQUENCE_REGISTER = ksvhal::AttributedRegister<0x8007>;  // flag, 2-0 subsequence
using VTR_CURRENT_SUBFORMAT = ksvhal::AttributedRegister<0xF>;        // 3-0 subformat
using VTR_ERROR_REGISTER = ksvhal::MaskedRegister<0x1>;               // bit 0 error

// Subformats and the sequence data types they carry.
enum : UInt32 {
    VTR_SUBFORMAT_AM824_60958 = 0,        // 0x00, IEC 60958 conformant
    VTR_SUBFORMAT_AM824_MBLA = 1,         // 0x40, multi-bit linear audio
    VTR_SUBFORMAT_AM824_MIDI_CAPABLE = 5  // 0x80, MIDI conformant
};

struct KSV_VTR_REGISTER_BLOCK_ENTRY {
    static constexpr UInt32 kBytes = 28;
    static constexpr UInt32 NAME_OFFSET = 0x00, ATTACH = 0x04, ISPID = 0x08, SEQUENCE = 0x0C, SUBSEQUENCE = 0x10,
                            CURRENT_SUBFORMAT = 0x14, ERROR = 0x18;
    // The flag in bit 15 of ISPID, SEQUENCE and SUBSEQUENCE.
    static constexpr UInt32 kFlag = 0x8000;

    UInt32 nameOffset = 0;  // from the start of the core space, all 32 bits
    VTR_ATTACH_REGISTER attach;
    VTR_ISP_ID ispId;
    VTR_SEQUENCE_REGISTER sequence;
    VTR_SUBSEQUENCE_REGISTER subsequence;
    VTR_CURRENT_SUBFORMAT subformat;
    VTR_ERROR_REGISTER error;

    // Decodes the seven quadlets of a 28-byte block as read from the device.
    void Unpack(const UInt8* block) {
        nameOffset = QuadletFromBusBytes(block + NAME_OFFSET);
        attach = QuadletFromBusBytes(block + ATTACH);
        ispId = QuadletFromBusBytes(block + ISPID);
        sequence = QuadletFromBusBytes(block + SEQUENCE);
        subsequence = QuadletFromBusBytes(block + SUBSEQUENCE);
        subformat = QuadletFromBusBytes(block + CURRENT_SUBFORMAT);
        error = QuadletFromBusBytes(block + ERROR);
    }
};

// A VTR's quadlet in the init entry table: attach (31), ISP index (30-16), sequence (15-8), subsequence (7-5),
// zero (4), subformat (3-0).
struct KSV_CONFIGURATION_SPACE_INIT_ENTRY_VTR_DATA_ARRAY {
    static constexpr UInt32 kBytes = 4;

    static void PACK_DATA(const KSV_VTR_REGISTER_BLOCK_ENTRY& r, UInt8* out) {
        QuadletToBusBytes((r.attach.value << 31) | ((r.ispId.value & 0x7FFF) << 16) |
                              ((r.sequence.value & 0xFF) << 8) | ((r.subsequence.value & 0x7) << 5) |
                              (r.subformat.value & 0xF),
                          out);
    }
};
