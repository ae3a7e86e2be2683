// The IEEE 1212 configuration ROM of a node as the enabler reads it: the bus information block, the root
// directory (vendor, model, capabilities), the module directory with its EUI-64, and the unit directories with
// the keys that choose a node's transporter plug-in (0x38 and 0x39).
//
// GetConfigROM reads a node through its C1394Device, with block reads as large as the node's max_rec allows and
// smaller ones after errors. ParseConfigROM runs the same scan over quadlets already in memory (host order), for
// tests and for checking a ROM image; it never reads outside the buffer it is given.
#pragma once

#include "MacTypes.h"

class C1394Device;

// A textual descriptor leaf (key 0x81) as it follows the entry it describes.
struct STextualDescriptor {
    UInt32 descriptorType;  // upper 8 bits of the leaf's first data quadlet
    UInt32 specifierId;     // lower 24 bits of that quadlet
    UInt32 languageWord;    // character set and language: the leaf's second data quadlet
    char text[256];         // at most 255 bytes of the leaf's text as they lie on the bus, NUL-terminated
};

// Every id is kAbsentConfigROMValue when its key is missing; a descriptor with nothing is empty.
struct SConfigROMUnitInfo {
    UInt32 specifierId;  // key 0x12
    STextualDescriptor specifierIdText;
    UInt32 softwareVersion;  // key 0x13
    STextualDescriptor softwareVersionText;
    UInt32 vendorId;  // key 0x03
    STextualDescriptor vendorText;
    UInt32 modelId;  // key 0x17
    STextualDescriptor modelText;
    UInt32 tarnVendorId;  // key 0x38: the transporter's vendor id
    STextualDescriptor tarnVendorText;
    UInt32 tarnModelId;  // key 0x39: the transporter's model id
    STextualDescriptor tarnModelText;
    // Unit location leaf (key 0x95); all 0 when absent or unreadable.
    UInt32 locationBaseHi;
    UInt32 locationBaseLo;
    UInt32 locationUpperBoundHi;
    UInt32 locationUpperBoundLo;
};

struct SModuleInfo {
    UInt32 vendorId;  // key 0x03 of the module directory
    STextualDescriptor vendorText;
    UInt32 modelId;  // key 0x17 of the module directory
    STextualDescriptor modelText;
};

// All ones when the ROM has no module directory.
struct SModulePrimaryEUI64 {
    UInt32 companyId;  // 24 bits
    UInt32 chipIdHi;   // 8 bits
    UInt32 chipIdLo;
};

struct SConfigROM {
    UInt32 bytesPerBlockRead;  // 4 when max_rec is 0, else 2 << max_rec
    UInt32 busOptions;         // bus-info quadlet 2
    UInt32 nodeCompanyId;      // upper 24 bits of bus-info quadlet 3
    UInt32 chipIdHi;           // lower 8 bits of bus-info quadlet 3
    UInt32 chipIdLo;           // bus-info quadlet 4
    UInt32 nodeCapabilities;   // root key 0x0C
    UInt32 vendorId;           // root key 0x03
    STextualDescriptor vendorName;
    UInt32 modelId;  // root key 0x17
    STextualDescriptor modelName;
    SModuleInfo moduleInfo;
    SModulePrimaryEUI64 moduleEUI64;
    // In: the capacity of `units`. Out: the number of unit directories read without error, which may exceed the
    // capacity; the first min(count, capacity) are stored in ROM order.
    UInt32 unitCount;
    SConfigROMUnitInfo* units;
};

inline constexpr UInt32 kAbsentConfigROMValue = 0xFFFFFFFF;

class UConfigROM {
public:
    // Reads the node's ROM into the record. Set unitCount to the capacity of the units array first.
    // 0; -50 for a null record or device; -206 for a ROM that is not well formed; or the device's read status.
    // The record keeps whatever was filled before a failure.
    static OSStatus GetConfigROM(C1394Device* device, SConfigROM* record);
    // The same scan over `count` quadlets in host order, quadlet 0 being the ROM header. Reads past the buffer
    // fail as a node answers reads past its ROM (0xE0008017).
    static OSStatus ParseConfigROM(const UInt32* quadlets, UInt32 count, SConfigROM* record);
};
