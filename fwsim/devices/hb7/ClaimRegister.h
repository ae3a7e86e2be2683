// A 64-bit claim register of the HB7 family (the enabler address, the input-port address, the WV9's serial-port
// data address): it holds a node id and offset, or the free value, and changes only by 64-bit compare-and-swap,
// so two computers can never both believe they hold it. Plain writes and 32-bit locks answer a type error.
#pragma once

#include "fwsim/bus/AddressSpace.h"
#include "fwsim/bus/Transaction.h"
#include "fwsim/devices/hb7/HB7DeviceRegisterMap.h"

namespace fwsim::hb7dev {

class ClaimRegister : public MemoryRange {
public:
    ClaimRegister() : MemoryRange(8) { set(kFreeAddress); }
    IOReturn write(UInt64, const UInt8*, UInt32) override { return kIOFireWireTypeError; }
    IOReturn lock(UInt64 offset, UInt32 size, UInt64 expected, UInt64 replacement, UInt64& old) override {
        return size == 8 ? MemoryRange::lock(offset, size, expected, replacement, old) : kIOFireWireTypeError;
    }
    UInt64 value() const { return loadBig64(bytes().data()); }
    void set(UInt64 v) { storeBig64(bytes().data(), v); }
};

}  // namespace fwsim::hb7dev
