// Configuration ROM images for the reader's tests: well-formed ones laid out by the simulator's ROM builder, and
// a small hand-made one whose quadlets a test can spoil one by one.
#pragma once

#include <string>
#include <vector>

#include "MacTypes.h"
#include "fwsim/rom/RomDescription.h"

namespace rom_images {

// A Tarn device: vendor and model with names, one Tarn unit (specifier 0x4C7E15, version 0xFFFFFF) with unit
// keys 0x38 = 0x4C7E15 and 0x39 = 0xF00007.
inline fwsim::RomDescription tarnDevice(UInt32 maxRec = 8) {
    fwsim::RomDescription rom;
    rom.busInfo.guid = 0x4C7E15000000ABCDull;
    rom.busInfo.maxRec = maxRec;
    rom.vendorId = 0x4C7E15;
    rom.vendorName = "Velmor";
    rom.modelId = 0x00F0FF;
    rom.modelName = "Tarn Test Node";
    fwsim::UnitDescription unit;
    unit.specifierId = 0x4C7E15;
    unit.softwareVersion = 0xFFFFFF;
    unit.tarnVendor = 0x4C7E15;
    unit.tarnModel = 0xF00007;
    rom.units.push_back(unit);
    return rom;
}

inline fwsim::UnitDescription unit(UInt32 specifier, UInt32 version, UInt32 tarnModel = 0xF00007) {
    fwsim::UnitDescription u;
    u.specifierId = specifier;
    u.softwareVersion = version;
    u.tarnVendor = 0x4C7E15;
    u.tarnModel = tarnModel;
    return u;
}

// Quadlet positions of the hand-made image.
enum : UInt32 {
    kHeader = 0,
    kBusName = 1,
    kBusOptions = 2,
    kRootHeader = 5,
    kRootVendor = 6,
    kRootCapabilities = 7,
    kRootUnit = 8,
    kUnitHeader = 9,
    kUnitSpecifier = 10,
    kUnitVersion = 11,
    kUnitTarnVendor = 12,
    kUnitTarnModel = 13,
    kMinimalQuadlets = 14,
};

// Bus-info block, a root directory of vendor, capabilities and one unit directory entry, and that unit with the
// Tarn keys. CRCs are left 0: nothing checks them.
inline std::vector<UInt32> minimal() {
    return {
        0x04040000,  // bus-info length 4
        0x31333934,  // "1394"
        0xE0646102,  // irmc cmc isc, max_rec 6 (128 bytes), S400
        0x4C7E1500,  // company id, chip id high
        0x0000ABCD,  // chip id low
        0x00030000,  // root directory: 3 entries
        0x034C7E15,  // vendor id
        0x0C0083C0,  // node capabilities
        0xD1000001,  // unit directory at 8 + 1
        0x00040000,  // unit directory: 4 entries
        0x124C7E15,  // specifier id
        0x13FFFFFF,  // software version
        0x384C7E15,  // Tarn vendor
        0x39F00007,  // Tarn model
    };
}

}  // namespace rom_images
