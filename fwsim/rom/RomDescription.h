// A node's configuration ROM described by what it says: bus options, vendor and model with their names, an
// optional module directory and the unit directories with the keys the system reads. buildConfigRom turns the
// description into the quadlets a node answers at 0xFFFF_F000_0400.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fwsim/rom/RomDirectory.h"

namespace fwsim {

struct UnitDescription {
    UInt32 specifierId = 0;
    std::string specifierText;
    UInt32 softwareVersion = 0;
    std::string softwareVersionText;
    std::optional<UInt32> vendorId;
    std::string vendorText;
    std::optional<UInt32> modelId;
    std::string modelText;
    std::optional<UInt32> tarnVendor;  // key 0x38
    std::string tarnVendorText;
    std::optional<UInt32> tarnModel;   // key 0x39
    std::string tarnModelText;
    // Unit location leaf (key 0x95): base address and upper bound.
    std::optional<std::pair<UInt64, UInt64>> location;
};

struct ModuleDescription {
    UInt32 vendorId = 0;
    std::string vendorText;
    std::optional<UInt32> modelId;
    std::string modelText;
};

struct RomDescription {
    BusInfo busInfo;
    std::optional<UInt32> vendorId;           // root key 0x03
    std::string vendorName;
    std::optional<UInt32> modelId;            // root key 0x17
    std::string modelName;
    std::optional<UInt32> nodeCapabilities = 0x0083C0;  // root key 0x0C
    bool nodeUniqueIdLeaf = true;             // root key 0x8D with the EUI-64
    std::optional<ModuleDescription> module;  // root key 0xC7
    std::vector<UnitDescription> units;       // root keys 0xD1
};

RomDirectory rootDirectoryOf(const RomDescription& description);
std::vector<UInt32> buildConfigRom(const RomDescription& description);

}  // namespace fwsim
