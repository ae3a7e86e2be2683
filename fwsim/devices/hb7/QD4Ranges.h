// Where a QD4 board differs from the plain HB7 device: its output port is a quadlet that takes 32-bit
// compare-and-swap (a byte write sets the port in all four bytes, so every byte reads the same) and reports the
// clock role it was given; its status block may lack the model-dependent switch byte (Tarn +0x132), which then
// answers as a transaction lost to a bus reset.
#pragma once

#include <cstring>

#include "fwsim/bus/AddressSpace.h"
#include "MacErrors.h"

namespace fwsim {

// Bit 3 of each byte is the device's report of its clock role, not a stored bit: it reads 1 while bit 2 (word-clock
// slave) is set and 0 while the device makes its own clock.
class QuadletOutputPortRange : public MemoryRange {
public:
    QuadletOutputPortRange() : MemoryRange(4) {}
    IOReturn write(UInt64 offset, const UInt8* data, UInt32 length) override {
        IOReturn status = kIOReturnSuccess;
        if (offset == 0 && length == 1) std::memset(bytes().data(), data[0], 4);
        else status = MemoryRange::write(offset, data, length);
        reportClockRole();
        return status;
    }
    IOReturn lock(UInt64 offset, UInt32 size, UInt64 expected, UInt64 replacement, UInt64& old) override {
        if (refuseLock || size != 4) return kIOFireWireTypeError;
        const IOReturn status = MemoryRange::lock(offset, size, expected, replacement, old);
        reportClockRole();
        return status;
    }
    bool refuseLock = false;

private:
    static constexpr UInt8 kSlaveBit = 0x04;
    static constexpr UInt8 kSlaveReportBit = 0x08;
    void reportClockRole() {
        for (UInt8& b : bytes())
            b = static_cast<UInt8>((b & kSlaveBit) != 0 ? b | kSlaveReportBit : b & ~kSlaveReportBit);
    }
};

class StatusRange : public MemoryRange {
public:
    StatusRange(UInt64 length, UInt64 switchOffset, bool hasSwitch)
        : MemoryRange(length), m_switch(switchOffset), m_hasSwitch(hasSwitch) {}
    IOReturn read(UInt64 offset, UInt32 length, UInt8* out) override {
        return touchesAbsentSwitch(offset, length) ? kIOFireWireBusReset : MemoryRange::read(offset, length, out);
    }
    IOReturn write(UInt64 offset, const UInt8* data, UInt32 length) override {
        return touchesAbsentSwitch(offset, length) ? kIOFireWireBusReset : MemoryRange::write(offset, data, length);
    }

private:
    bool touchesAbsentSwitch(UInt64 offset, UInt32 length) const {
        return !m_hasSwitch && offset <= m_switch && m_switch < offset + length;
    }
    UInt64 m_switch;
    bool m_hasSwitch;
};

}  // namespace fwsim
