// The ZK16 card's LQ6 runs from the card's own clock, so its word-clock counter (registers 60-61: the period in
// ticks of 24.576 MHz, bits 11-4 in register 60 and bits 3-0 in register 61) always shows the period of the rate
// its transmitter runs at. Everything else in the chip is plain registers.
#pragma once

#include "fwsim/bus/AddressSpace.h"

namespace fwsim {

class ZK16LQ6Range : public MemoryRange {
public:
    explicit ZK16LQ6Range(UInt64 length) : MemoryRange(length) {}
    IOReturn read(UInt64 offset, UInt32 length, UInt8* out) override {
        const UInt32 period = kWordClockTicks / RateOf(bytes()[kTxFDF]);
        bytes()[kWordClockHigh] = static_cast<UInt8>(period >> 4);
        bytes()[kWordClockLow] = static_cast<UInt8>(period & 0x0F);
        return MemoryRange::read(offset, length, out);
    }

private:
    static constexpr UInt32 kTxFDF = 53;
    static constexpr UInt32 kWordClockHigh = 60;
    static constexpr UInt32 kWordClockLow = 61;
    static constexpr UInt32 kWordClockTicks = 24576000;
    // IEC 61883-6 sampling frequency codes (the low three bits of the FDF).
    static UInt32 RateOf(UInt8 fdf) {
        constexpr UInt32 kRates[] = {32000, 44100, 48000, 88200, 96000, 176400, 192000, 48000};
        return kRates[fdf & 0x07];
    }
};

}  // namespace fwsim
