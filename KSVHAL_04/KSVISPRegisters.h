// The register block of an isochronous stream port (ISP): twelve quadlets, 0x30 bytes, in this order. Six of
// them carry the plug attribute in bits 31-16.
#pragma once

#include "KSVRegisterRecords.h"
#include "MacTypes.h"

using ISP_START_REGISTER = ksvhal::AttributedRegister<0x1>;                 // bit 0 START
using ISP_ISOCH_CH_REGISTER = ksvhal::AttributedRegister<0x803F>;           // bit 15 valid, 5-0 channel
using ISP_ISOCH_BW_REGISTER = ksvhal::MaskedRegister<0x1FFF>;               // bandwidth units
using ISP_CURRENT_EVT_TYPE_REGISTER = ksvhal::MaskedRegister<0x3>;          // IEC 61883-6 EVT
using ISP_WCLK_ID_REGISTER = ksvhal::AttributedRegister<0xF>;               // sync output that clocks the ISP
using ISP_SYT_OFFSET_REGISTER = ksvhal::AttributedRegister<0xFFFF>;         // cycle-time form
using ISP_SPD_REGISTER = ksvhal::AttributedRegister<0xF>;                   // speed code
using ISP_SY_REGISTER = ksvhal::AttributedRegister<0xF>;                    // sy code
using ISP_SYT_DELAY_REGISTER = ksvhal::MaskedRegister<0xFFFF>;
using ISP_FDF_REGISTER = ksvhal::MaskedRegister<0xFF>;
using ISP_RUNNING_REGISTER = ksvhal::MaskedRegister<0x1>;                   // bit 0 RUNNING
using ISP_ERROR_REGISTER = ksvhal::MaskedRegister<0xFFFFFFFF>;              // whole word

namespace ksvhal {
// No isochronous stream port: none free, none found for a stream, or a sync source without one.
inline constexpr UInt32 kNoISP = 0xFFFFFFFF;
}  // namespace ksvhal

struct KSV_ISP_REGISTER_BLOCK_ENTRY {
    static constexpr UInt32 kBytes = 0x30;
    static constexpr UInt32 START = 0x00, ISOCH_CH = 0x04, ISOCH_BW = 0x08, CURRENT_EVT_TYPE = 0x0C, WCLK_ID = 0x10,
                            SYT_OFFSET = 0x14, SPD = 0x18, SY = 0x1C, SYT_DELAY = 0x20, FDF = 0x24, RUNNING = 0x28,
                            ERROR = 0x2C;
    // The channel-valid bit of ISOCH_CH.
    static constexpr UInt32 kChannelValid = 0x8000;
    static constexpr UInt32 kChannelMask = 0x3F;

    ISP_START_REGISTER start;
    ISP_ISOCH_CH_REGISTER isochChannel;
    ISP_ISOCH_BW_REGISTER bandwidth;
    ISP_CURRENT_EVT_TYPE_REGISTER eventType;
    ISP_WCLK_ID_REGISTER wordClockId;
    ISP_SYT_OFFSET_REGISTER sytOffset;
    ISP_SPD_REGISTER speed;
    ISP_SY_REGISTER sy;
    ISP_SYT_DELAY_REGISTER sytDelay;
    ISP_FDF_REGISTER fdf;
    ISP_RUNNING_REGISTER running;
    ISP_ERROR_REGISTER error;

    // Decodes the twelve quadlets of a 48-byte block as read from the device.
    void Unpack(const UInt8* block) {
        start = QuadletFromBusBytes(block + START);
        isochChannel = QuadletFromBusBytes(block + ISOCH_CH);
        bandwidth = QuadletFromBusBytes(block + ISOCH_BW);
        eventType = QuadletFromBusBytes(block + CURRENT_EVT_TYPE);
        wordClockId = QuadletFromBusBytes(block + WCLK_ID);
        sytOffset = QuadletFromBusBytes(block + SYT_OFFSET);
        speed = QuadletFromBusBytes(block + SPD);
        sy = QuadletFromBusBytes(block + SY);
        sytDelay = QuadletFromBusBytes(block + SYT_DELAY);
        fdf = QuadletFromBusBytes(block + FDF);
        running = QuadletFromBusBytes(block + RUNNING);
        error = QuadletFromBusBytes(block + ERROR);
    }
};

// An ISP's 8-byte record in the init entry table, packed from its cached registers. As one big-endian 64-bit
// word: START (63), channel (62-57), bandwidth (56-44), event type (43-42), sync output id (41-38), speed code
// (37-32), zeros (31-21), channel valid (20), sy (19-16), SYT offset (15-0).
struct KSV_CONFIGURATION_SPACE_INIT_ENTRY_ISP_DATA_ARRAY {
    static constexpr UInt32 kBytes = 8;

    static void PACK_DATA(const KSV_ISP_REGISTER_BLOCK_ENTRY& r, UInt8* out) {
        const UInt32 channel = r.isochChannel.value & KSV_ISP_REGISTER_BLOCK_ENTRY::kChannelMask;
        const UInt32 valid = (r.isochChannel.value & KSV_ISP_REGISTER_BLOCK_ENTRY::kChannelValid) != 0 ? 1 : 0;
        const UInt32 high = (r.start.value << 31) | (channel << 25) | (r.bandwidth.value << 12) |
                            (r.eventType.value << 10) | (r.wordClockId.value << 6) | (r.speed.value & 0x3F);
        const UInt32 low = (valid << 20) | (r.sy.value << 16) | r.sytOffset.value;
        QuadletToBusBytes(high, out);
        QuadletToBusBytes(low, out + 4);
    }
};
