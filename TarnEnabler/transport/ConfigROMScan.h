// The configuration-ROM scan, apart from the way quadlets are fetched. The scan walks the bus information block,
// the root, module and unit directories and their leaves through an IConfigROMReader; the device reader
// (UConfigROM::GetConfigROM) fetches with block reads over the bus, the buffer reader (ParseConfigROM) from
// memory. Every position the ROM names is checked against the 1 KB that IEEE 1212 gives a configuration ROM
// before anything is read, so a malformed ROM can neither send reads elsewhere in the node nor run the scan
// past its end.
#pragma once

#include "MacTypes.h"
#include "UConfigROM.h"

class C1394Device;

namespace configrom {

// IEEE 1212: the ROM occupies 0xFFFF_F000_0400 to 0xFFFF_F000_07FF.
inline constexpr UInt32 kROMAddressHi = 0xFFFF;
inline constexpr UInt32 kROMAddressLo = 0xF0000400;
inline constexpr UInt32 kROMQuadlets = 256;

inline constexpr UInt32 kBusInfoLength = 4;           // first byte of the ROM header
inline constexpr UInt32 kBusName = 0x31333934;        // "1394"
inline constexpr UInt32 kRootDirectoryQuadlet = 5;
inline constexpr UInt32 kMaxDirectoryEntries = 32;   // entries scanned per directory
inline constexpr UInt32 kMaxUnitDirectories = 16;    // unit directories recorded from the root
inline constexpr UInt32 kMaxTextLeafQuadlets = 128;  // leaf data read for a textual descriptor
inline constexpr UInt32 kMaxTextBytes = 255;

// Entry keys (2 bits of type, 6 of id).
enum : UInt8 {
    kKeyVendorId = 0x03,
    kKeyNodeCapabilities = 0x0C,
    kKeySpecifierId = 0x12,
    kKeySoftwareVersion = 0x13,
    kKeyModelId = 0x17,
    kKeyTarnVendor = 0x38,
    kKeyTarnModel = 0x39,
    kKeyTextualDescriptor = 0x81,
    kKeyNodeUniqueId = 0x8D,
    kKeyUnitLocation = 0x95,
    kKeyModuleDirectory = 0xC7,
    kKeyUnitDirectory = 0xD1,
};

struct SConfigROMScanParam;

// Fetches quadlets of the ROM in host order.
class IConfigROMReader {
public:
    // count quadlets from quadlet index first: 0; -206 when fewer arrived than asked; or the read status.
    virtual OSStatus Read(SConfigROMScanParam& scan, UInt32* destination, UInt32 first, UInt32 count) = 0;
    virtual ~IConfigROMReader() = default;
};

struct SConfigROMScanParam {
    IConfigROMReader* reader;
    C1394Device* device;  // the node read, or null for a ROM in memory
    UInt32 addressHi = kROMAddressHi;
    UInt32 addressLo = kROMAddressLo;
    // 1 while the bus information block is read, then bytes per block read / 4; lowered after read errors.
    UInt32 quadletsPerRead = 1;
    // Set but not used: every read goes to the reader.
    UInt32* cache = nullptr;
    UInt32 cacheSize = 0;
};

struct SBusInfoBlock {
    UInt32 busOptions;
    UInt32 companyId;
    UInt32 chipIdHi;
    UInt32 chipIdLo;
};

// A directory entry position of 0 means "none": quadlet 0 is the ROM header, never a directory.
struct SRootDirInfo {
    UInt32 nodeCapabilities;
    UInt32 vendorId;
    STextualDescriptor vendorText;
    UInt32 modelId;
    STextualDescriptor modelText;
    UInt32 moduleDirectory;
    UInt32 nodeUniqueIdLeaf;
    UInt32 unitDirectoryCount;
    UInt32 unitDirectories[kMaxUnitDirectories];
};

// The whole scan. The record's unit count is the capacity of its unit array on entry (0 without an array); the
// record is first set to "nothing read" (every id kAbsentConfigROMValue, the EUI-64 all ones, no text).
OSStatus ScanConfigROM(SConfigROMScanParam& scan, SConfigROM* record);

// Steps of the scan.
OSStatus GetBusInfoBlock(SConfigROMScanParam& scan, SBusInfoBlock* info);
OSStatus GetRootDirInfo(SConfigROMScanParam& scan, SRootDirInfo* info);
OSStatus GetModuleInfo(SConfigROMScanParam& scan, UInt32 directory, SModuleInfo* info);
OSStatus GetModulePrimaryEUI64(SConfigROMScanParam& scan, UInt32 directory, SModulePrimaryEUI64* eui64);
OSStatus GetUnitDirInfo(SConfigROMScanParam& scan, UInt32 directory, SConfigROMUnitInfo* info);
// The leaf that the entry at `position` names, when it is a textual descriptor that can be read; false otherwise.
bool GetTextualDescriptor(SConfigROMScanParam& scan, UInt32 position, UInt32 entry, STextualDescriptor* out);
void CopyTextualDescriptor(STextualDescriptor* destination, const STextualDescriptor& source);
// Copies at most size - 1 bytes of a C string and terminates it.
void CstrCopy(char* destination, const char* source, UInt32 size);
OSStatus GetQuadlet(SConfigROMScanParam& scan, UInt32 position, UInt32* value);
// Every read of the scan: a range outside the ROM's 1 KB is -206 without a read; else the scan's reader.
OSStatus ReadConfigROMWithCache(SConfigROMScanParam& scan, UInt32* destination, UInt32 first, UInt32 count);
// The node read with the block-size back-off: chunks of the scan's quadlets per read (one ReadQuadlet for a
// chunk of 1, else one ReadBlock); after a failure a smaller size is tried from the same quadlet (halved until
// it fits what remains, else divided by 4) until a failure at 1 quadlet ends the read with the device's status.
// A reduced size is kept in the scan for the reads that follow.
OSStatus ReadConfigROM(SConfigROMScanParam& scan, UInt32* destination, UInt32 first, UInt32 count);
// Bytes per block read for the bus options' max_rec (bits 15-12): 4 for 0, else 2 << max_rec.
UInt32 DecodeMaxRec(UInt32 busOptions);
// The position of the first entry with that key in the directory or, depth first, in its subdirectories; 0 when
// there is none. Each directory is visited once, so directories that point at each other end the search.
UInt32 SearchDirectory(SConfigROMScanParam& scan, UInt32 directory, UInt8 key);

// The node reader: ReadConfigROM on the scan's device.
class DeviceROMReader : public IConfigROMReader {
public:
    OSStatus Read(SConfigROMScanParam& scan, UInt32* destination, UInt32 first, UInt32 count) override {
        return ReadConfigROM(scan, destination, first, count);
    }
};

// The memory reader: quadlets in host order; reads past the end answer 0xE0008017.
class BufferROMReader : public IConfigROMReader {
public:
    BufferROMReader(const UInt32* quadlets, UInt32 count) : m_quadlets(quadlets), m_count(count) {}
    OSStatus Read(SConfigROMScanParam& scan, UInt32* destination, UInt32 first, UInt32 count) override;

private:
    const UInt32* m_quadlets;
    UInt32 m_count;
};

}  // namespace configrom
