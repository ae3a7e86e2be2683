// A configuration ROM as an IEEE 1212 tree: directories of entries that hold immediate values or point at leaves
// and further directories. Device descriptions are turned into this tree, and tests that need an unusual ROM
// (very long directories, odd leaves) build it directly.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "MacTypes.h"

namespace fwsim {

// Key types in the upper two bits of an entry's key byte.
enum : UInt8 { kRomKeyImmediate = 0x00, kRomKeyOffset = 0x40, kRomKeyLeaf = 0x80, kRomKeyDirectory = 0xC0 };

// Keys the system reads.
enum : UInt8 {
    kRomKeyVendorId = 0x03,
    kRomKeyNodeCapabilities = 0x0C,
    kRomKeyUnitSpecifierId = 0x12,
    kRomKeyUnitSoftwareVersion = 0x13,
    kRomKeyModelId = 0x17,
    kRomKeyTarnVendor = 0x38,
    kRomKeyTarnModel = 0x39,
    kRomKeyTextualDescriptor = 0x81,
    kRomKeyNodeUniqueId = 0x8D,
    kRomKeyUnitLocation = 0x95,
    kRomKeyModuleDirectory = 0xC7,
    kRomKeyUnitDirectory = 0xD1,
};

struct RomDirectory;

struct RomEntry {
    UInt8 key = 0;                               // type bits and key id
    UInt32 value = 0;                            // immediate and offset entries (24 bits)
    std::vector<UInt32> leaf;                    // leaf entries: the quadlets after the leaf header
    std::shared_ptr<RomDirectory> directory;     // directory entries

    static RomEntry immediate(UInt8 key, UInt32 value);
    static RomEntry leafOf(UInt8 key, std::vector<UInt32> quadlets);
    // Minimal ASCII textual descriptor (key 0x81): type 0, specifier 0, language 0, text padded with zeros.
    static RomEntry text(const std::string& text);
    static RomEntry directoryOf(UInt8 key, RomDirectory directory);
};

struct RomDirectory {
    std::vector<RomEntry> entries;
};

// Bus-info block fields (IEEE 1394 bus options and the node's EUI-64).
struct BusInfo {
    UInt64 guid = 0;
    UInt32 maxRec = 8;
    UInt32 linkSpeedCode = 2;      // 0 S100 .. 3 S800
    bool irmCapable = true;        // irmc
    bool cycleMasterCapable = true;  // cmc
    bool isochCapable = true;      // isc
    bool busManagerCapable = false;  // bmc
    UInt32 cycleClockAccuracy = 100;  // ppm
};

// Lays the ROM out: bus-info block, root directory at quadlet 5, then every further directory and leaf in the
// order they are first referenced; fills every length and CRC. A ROM larger than the 1 KB that IEEE 1212 allows
// is refused with std::invalid_argument.
std::vector<UInt32> layOutConfigRom(const BusInfo& busInfo, const RomDirectory& root);

}  // namespace fwsim
