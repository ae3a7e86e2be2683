// The word-clock and fast-detection bits of the core output-port byte that the family's devices with a word-clock
// output share (QD4, RJ6, WV9, ZK16), and how a byte is rewritten for a role. The transporters write these bits at
// run time and their init-table master records (CHB7TrDumpWordClock.h) write the same bits at boot.
#pragma once

#include "MacTypes.h"

namespace hb7 {

constexpr UInt8 kPortSlave = 0x04;       // written: 1 = word-clock slave
constexpr UInt8 kPortNotMaster = 0x08;   // read on the QD4 and RJ6: 0 = the device is word-clock master
constexpr UInt8 kPortMaster = 0x20;      // written: 1 = word-clock master
constexpr UInt8 kPortFastDetect = 0x40;  // fast word-clock transition detection

// A master clears the slave bit and sets the master bit; a slave the reverse (the two are always written as
// opposites). Other bits are kept.
constexpr UInt8 WithClockRole(UInt8 b, bool master) {
    return master ? static_cast<UInt8>((b & ~kPortSlave) | kPortMaster)
                  : static_cast<UInt8>((b | kPortSlave) & ~kPortMaster);
}

constexpr UInt8 WithFastDetection(UInt8 b, bool fast) {
    return fast ? static_cast<UInt8>(b | kPortFastDetect) : static_cast<UInt8>(b & ~kPortFastDetect);
}

}  // namespace hb7
