// An LQ6 chip whose word-clock-input difference (registers 60-61) shows the period of the clock it runs on, in
// 24.576 MHz ticks, as the chips of the QD4 and the ZK16 card do. The chip runs on the rate of its transmitter
// (its FDF register), whether it makes that clock itself or follows a word clock at the studio's rate, so the
// period follows the FDF however it was set (a bus write or an init table replayed at a restart).
#pragma once

#include "fwsim/bus/AddressSpace.h"
#include "fwsim/devices/hb7/FirmwarePowerUp.h"

namespace fwsim {

class MeasuringLQ6Range : public MemoryRange {
public:
    explicit MeasuringLQ6Range(UInt64 length) : MemoryRange(length) {}
    IOReturn read(UInt64 offset, UInt32 length, UInt8* out) override {
        measure();
        return MemoryRange::read(offset, length, out);
    }
    IOReturn write(UInt64 offset, const UInt8* data, UInt32 length) override {
        const IOReturn status = MemoryRange::write(offset, data, length);
        measure();
        return status;
    }
    // Shows the period of the rate the FDF register holds now.
    void measure() {
        const UInt32 period = firmware::wordClockPeriod(bytes()[firmware::kLQ6TxFDF]);
        bytes()[firmware::kLQ6WCKIDifferenceHigh] = static_cast<UInt8>(period >> 4);
        bytes()[firmware::kLQ6WCKIDifferenceLow] = static_cast<UInt8>(period & 0x0F);
    }
};

}  // namespace fwsim
