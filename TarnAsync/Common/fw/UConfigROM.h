// Reading a node's IEEE 1212 configuration ROM into an SConfigROM: the bus-info block, the root directory, the
// module directory, the node-unique-id (EUI-64) leaf and up to 16 unit directories, each with the textual
// descriptors that follow its vendor, model and unit entries.
//
// A scan reads through a ConfigROMTransport: over the bus for a C1394Device (absolute transactions on the node's
// interface, in blocks as large as the node's bus-info block allows and smaller after read errors), or from any
// other source the transport stands for (the fuzz target's image). Every quadlet handed back is in host order;
// descriptor texts keep the ROM's byte order. Every read stays inside the ROM's 1 KB: a position beyond it is a
// malformed ROM (kMalformedConfigROM), so the ROM cannot steer reads elsewhere in the node.
#pragma once

#include <array>

#include "MacTypes.h"

namespace tarnasync {

class C1394Device;

// A textual descriptor leaf (IEEE 1212 key 0x81). An empty descriptor is all zero.
struct STextualDescriptor {
    UInt32 descriptorType;  // bits 31-24 of the leaf's first quadlet
    UInt32 specifierID;     // bits 23-0
    UInt32 language;        // the leaf's second quadlet: width, character set, language
    UInt8 length;           // text bytes
    UInt8 text[255];        // in ROM byte order, not terminated
};

// One unit directory. Values are all ones when their key is absent; descriptors are empty when none follows.
struct SConfigROMUnitInfo {
    UInt32 unitSpecID;  // key 0x12
    STextualDescriptor unitSpecIDDescriptor;
    UInt32 unitSWVersion;  // key 0x13
    STextualDescriptor unitSWVersionDescriptor;
    UInt32 vendorID;  // key 0x03, replaced by key 0x3A when present
    STextualDescriptor vendorIDDescriptor;
    UInt32 modelID;  // key 0x17, replaced by key 0x3B when present
    STextualDescriptor modelIDDescriptor;
    UInt32 key38;
    STextualDescriptor key38Descriptor;
    UInt32 key39;
    STextualDescriptor key39Descriptor;
    // The unit's key-0x95 leaf: quadlets 1-2 and 3-4 as 64-bit values (high half first); 0 when absent or
    // unreadable.
    UInt64 unitLocation[2];
};

struct SConfigROM {
    UInt32 maxBytesPerRead;  // from the bus-info block's max_rec; 4 without one
    UInt32 busOptions;       // bus-info quadlet 2
    UInt32 nodeVendorID;     // bus-info quadlet 3, bits 31-8
    UInt32 chipIDHi;         // bus-info quadlet 3, bits 7-0
    UInt32 chipIDLo;         // bus-info quadlet 4
    UInt32 nodeCapabilities;  // root key 0x0C
    UInt32 moduleVendorID;    // root key 0x03
    STextualDescriptor moduleVendorIDDescriptor;
    UInt32 modelID;  // root key 0x17
    STextualDescriptor modelIDDescriptor;
    UInt32 moduleDirectoryVendorID;  // module directory (root key 0xC7), key 0x03
    STextualDescriptor moduleDirectoryVendorIDDescriptor;
    UInt32 moduleDirectoryModelID;  // module directory, key 0x17
    STextualDescriptor moduleDirectoryModelIDDescriptor;
    UInt32 euiCompanyID;  // node-unique-id leaf (root key 0x8D)
    UInt32 euiChipIDHi;
    UInt32 euiChipIDLo;
    // In: the capacity of `units`. Out: the unit directories read, which may exceed the capacity; only the first
    // `capacity` of them are stored.
    UInt32 unitCount;
    SConfigROMUnitInfo* units;
};

// Where a scan's quadlets come from.
class ConfigROMTransport {
public:
    virtual ~ConfigROMTransport() = default;
    // The node's physical number and the generation its reads run in.
    virtual IOReturn GetNodeAndGeneration(UInt16* nodeNumber, UInt32* generation) = 0;
    virtual IOReturn ReadQuadletAbsolute(UInt64 address, UInt32 generation, UInt32* value) = 0;
    // count: bytes in, bytes transferred out; the buffer receives bus bytes.
    virtual IOReturn ReadBlockAbsolute(UInt64 address, UInt32 generation, UInt32* count, void* buffer) = 0;
};

// IEEE 1212: the ROM is 1 KB from 0xFFFF_F000_0400, 256 quadlets.
inline constexpr UInt32 kConfigROMQuadlets = 256;

// The state of one scan.
struct SConfigROMScanParam {
    ConfigROMTransport* transport;
    UInt32 offsetHi = 0xFFFF;
    UInt32 baseOffset = 0xF0000400;
    // 1 while the bus-info block is read, then the block size from max_rec; lowered after read errors.
    UInt32 quadletsPerRead = 1;
    // Quadlets 0 to cachedCount - 1 of the ROM, in host order; null for a scan without a cache.
    std::array<UInt32, kConfigROMQuadlets>* cache = nullptr;
    UInt32 cachedCount = 0;
};

class UConfigROM {
public:
    UConfigROM() = delete;

    // rom->unitCount is the capacity of rom->units. 0; kMalformedConfigROM; or a transaction code.
    static IOReturn GetConfigROM(C1394Device* device, SConfigROM* rom);
    static IOReturn GetConfigROM(ConfigROMTransport& transport, SConfigROM* rom);

    // count quadlets from quadlet `first` into destination: 0, kMalformedConfigROM when a read returns fewer
    // bytes than asked or leaves the ROM, or a transaction code.
    static IOReturn ReadConfigROM(SConfigROMScanParam& scan, UInt32* destination, UInt32 first, UInt32 count);
    // The same, served from the scan's cache where it can be.
    static IOReturn ReadConfigROMWithCache(SConfigROMScanParam& scan, UInt32* destination, UInt32 first,
                                           UInt32 count);
    // True when the entry at that quadlet is a textual descriptor leaf (key 0x81) that could be read.
    static bool GetTextualDescriptor(SConfigROMScanParam& scan, UInt32 entryIndex, STextualDescriptor* descriptor);
};

}  // namespace tarnasync
