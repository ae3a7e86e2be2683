#include "fwsim/rom/Crc16.h"

namespace fwsim {

// IEEE 1212: the CCITT polynomial x^16 + x^12 + x^5 + 1 applied four bits at a time, most significant nibble of
// each quadlet first.
UInt16 crc16Ieee1212(const UInt32* quadlets, std::size_t count) {
    UInt32 crc = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const UInt32 data = quadlets[i];
        for (int shift = 28; shift >= 0; shift -= 4) {
            const UInt32 sum = ((crc >> 12) ^ (data >> shift)) & 0xF;
            crc = (crc << 4) ^ (sum << 12) ^ (sum << 5) ^ sum;
        }
        crc &= 0xFFFF;
    }
    return static_cast<UInt16>(crc);
}

}  // namespace fwsim
