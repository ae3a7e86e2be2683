// What the simulated Tarn devices (the test node, the HB7 family, the VTR08) have alike: the configuration ROM
// with the Tarn unit that names the transporter driving them, and the 64-bit claim registers (the enabler
// address, the input-port address, the WV9's serial-port data address).
#pragma once

#include <cstddef>
#include <string>

#include "fwsim/bus/AddressSpace.h"
#include "fwsim/bus/Transaction.h"
#include "fwsim/rom/RomDescription.h"

namespace fwsim {

// The Tarn unit's identity: the maker's specifier id with the version that marks a Tarn device.
inline constexpr UInt32 kTarnUnitSpecifier = 0x4C7E15;
inline constexpr UInt32 kTarnUnitVersion = 0xFFFFFF;

// A free claim register: the node-id bits all ones, the offset zero. Each device's register map names it too.
inline constexpr UInt64 kFreeAddress = 0xFFFF'0000'0000'0000ull;

// Every Tarn device answers an address map of eight big-endian quadlets here: the offset (from the map's base) and
// the size of its boot-parameter, core, Tarn and application spaces, in that order. Each device's register map
// gives its four rows, in kSpaces.
inline constexpr UInt64 kAddressMapBase = 0xFFFF'E000'0000ull;
inline constexpr UInt32 kAddressMapBytes = 32;

struct SpaceRow {
    const char* name;
    UInt32 offset;  // from kAddressMapBase
    UInt32 size;
};
inline constexpr std::size_t kBootSpace = 0, kCoreSpace = 1, kTarnSpace = 2, kAppSpace = 3;

struct TarnDeviceRomFields {
    UInt64 guid = 0;
    UInt32 maxRec = 0;
    UInt32 speedCode = 0;
    UInt32 vendorId = 0;
    std::string vendorName;
    UInt32 modelId = 0;
    std::string modelName;
    UInt32 tarnVendor = 0;  // unit key 0x38
    UInt32 tarnModel = 0;   // unit key 0x39
};

// The ROM of a Tarn device: bus information, vendor and model with their names, and one Tarn unit with the
// transporter's vendor and model. A model adds what else its unit carries to units[0].
inline RomDescription tarnDeviceRom(const TarnDeviceRomFields& f) {
    RomDescription rom;
    rom.busInfo.guid = f.guid;
    rom.busInfo.maxRec = f.maxRec;
    rom.busInfo.linkSpeedCode = f.speedCode;
    rom.vendorId = f.vendorId;
    rom.vendorName = f.vendorName;
    rom.modelId = f.modelId;
    rom.modelName = f.modelName;
    UnitDescription unit;
    unit.specifierId = kTarnUnitSpecifier;
    unit.softwareVersion = kTarnUnitVersion;
    unit.tarnVendor = f.tarnVendor;
    unit.tarnModel = f.tarnModel;
    rom.units.push_back(unit);
    return rom;
}

// A claim register holds a node id and offset, or the free value, and changes only by 64-bit compare-and-swap,
// so two computers can never both believe they hold it. Plain writes and 32-bit locks answer a type error.
class ClaimRegister : public MemoryRange {
public:
    ClaimRegister() : MemoryRange(8) { set(kFreeAddress); }
    IOReturn write(UInt64, const UInt8*, UInt32) override { return kIOFireWireTypeError; }
    IOReturn lock(UInt64 offset, UInt32 size, UInt64 expected, UInt64 replacement, UInt64& old) override {
        return size == 8 && offset == 0 ? MemoryRange::lock(offset, size, expected, replacement, old)
                                        : kIOFireWireTypeError;
    }
    UInt64 value() const { return loadBig64(bytes().data()); }
    void set(UInt64 v) { storeBig64(bytes().data(), v); }
};

}  // namespace fwsim
