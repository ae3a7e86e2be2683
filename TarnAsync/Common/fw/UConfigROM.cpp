// The configuration-ROM scan: the bus-info block, the root directory, the module directory, the node-unique-id
// leaf and the unit directories, with the textual descriptors that follow their entries.
#include "UConfigROM.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ConfigROMLayout.h"
#include "FireWireStatus.h"

namespace tarnasync {

using namespace configrom;

namespace {

void ClearUnit(SConfigROMUnitInfo& unit) {
    std::memset(&unit, 0, sizeof unit);
    unit.unitSpecID = unit.unitSWVersion = unit.vendorID = unit.modelID = unit.key38 = unit.key39 = kAbsentConfigROMValue;
}

// Keeps the caller's `units` pointer but zeroes unitCount, so the capacity has to be read before
// this call. Values become kAbsentConfigROMValue because 0 could be a real one.
void ClearROM(SConfigROM& rom) {
    SConfigROMUnitInfo* units = rom.units;
    std::memset(&rom, 0, sizeof rom);
    rom.units = units;
    rom.maxBytesPerRead = kQuadletBytes;
    rom.busOptions = rom.nodeVendorID = rom.chipIDHi = rom.chipIDLo = kAbsentConfigROMValue;
    rom.nodeCapabilities = rom.moduleVendorID = rom.modelID = kAbsentConfigROMValue;
    rom.moduleDirectoryVendorID = rom.moduleDirectoryModelID = kAbsentConfigROMValue;
    rom.euiCompanyID = rom.euiChipIDHi = rom.euiChipIDLo = kAbsentConfigROMValue;
}

// A root descriptor keeps its length byte and its text up to the first zero byte among them.
void CopyAsString(const STextualDescriptor& from, STextualDescriptor& to) {
    std::memset(&to, 0, sizeof to);
    to.descriptorType = from.descriptorType;
    to.specifierID = from.specifierID;
    to.language = from.language;
    to.length = from.length;
    if (from.length == 0) return;
    // Only the text is cut, not the length: the bytes "AB", zero, "C" leave "AB" in `text` while
    // `length` stays 4.
    for (UInt32 i = 0; i < kMaxTextBytes && from.text[i] != 0; ++i) to.text[i] = from.text[i];
}

// A directory's entries (at most kMaxDirectoryEntries), read after its header.
IOReturn ReadDirectory(SConfigROMScanParam& scan, UInt32 headerIndex, std::vector<UInt32>& entries) {
    entries.clear();
    UInt32 header = 0;
    IOReturn result = UConfigROM::ReadConfigROMWithCache(scan, &header, headerIndex, 1);
    if (result != kIOReturnSuccess) return result;
    // The header's length comes from the node, so it is capped before it sizes the buffer. A
    // longer directory is cut short without an error.
    entries.resize(std::min(HeaderLength(header), kMaxDirectoryEntries));
    if (entries.empty()) return kIOReturnSuccess;
    result = UConfigROM::ReadConfigROMWithCache(scan, entries.data(), headerIndex + 1,
                                                static_cast<UInt32>(entries.size()));
    if (result != kIOReturnSuccess) entries.clear();
    return result;
}

// Picks the keys for which ReadUnit looks for a text in the next entry. After other keys a
// descriptor entry is met as an entry of its own and falls through to the default case.
bool HasDescriptor(UInt8 key) {
    switch (key) {
        case kKeyVendorID:
        case kKeyModelID:
        case kKeyUnitSpecID:
        case kKeyUnitSWVersion:
        case kKey38:
        case kKey39:
        case kKeyUnitVendorID:
        case kKeyUnitModelID: return true;
        default: return false;
    }
}

// Walks the directory once, pairing entries with the descriptor that follows them. Only a
// directory that cannot be read makes it fail; an unreadable descriptor or location leaf just
// leaves its field empty.
IOReturn ReadUnit(SConfigROMScanParam& scan, UInt32 directoryIndex, SConfigROMUnitInfo& unit) {
    ClearUnit(unit);
    std::vector<UInt32> entries;
    const IOReturn read = ReadDirectory(scan, directoryIndex, entries);
    if (read != kIOReturnSuccess) return read;
    bool unitVendor = false;
    bool unitModel = false;
    UInt32 unitVendorID = kAbsentConfigROMValue;
    UInt32 unitModelID = kAbsentConfigROMValue;
    STextualDescriptor unitVendorDescriptor{};
    STextualDescriptor unitModelDescriptor{};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const UInt8 key = EntryKey(entries[i]);
        const UInt32 value = EntryValue(entries[i]);
        const UInt32 index = directoryIndex + 1 + static_cast<UInt32>(i);
        STextualDescriptor descriptor{};
        // The bound keeps the lookup inside this directory. A descriptor that was read is skipped
        // with ++i; otherwise `descriptor` stays empty and the next entry is handled by its own
        // key.
        if (HasDescriptor(key) && i + 1 < entries.size() && UConfigROM::GetTextualDescriptor(scan, index + 1, &descriptor))
            ++i;
        switch (key) {
            case kKeyUnitSpecID: unit.unitSpecID = value; unit.unitSpecIDDescriptor = descriptor; break;
            case kKeyUnitSWVersion: unit.unitSWVersion = value; unit.unitSWVersionDescriptor = descriptor; break;
            case kKeyVendorID: unit.vendorID = value; unit.vendorIDDescriptor = descriptor; break;
            case kKeyModelID: unit.modelID = value; unit.modelIDDescriptor = descriptor; break;
            case kKey38: unit.key38 = value; unit.key38Descriptor = descriptor; break;
            case kKey39: unit.key39 = value; unit.key39Descriptor = descriptor; break;
            case kKeyUnitVendorID:
                unitVendor = true;
                unitVendorID = value;
                unitVendorDescriptor = descriptor;
                break;
            case kKeyUnitModelID:
                unitModel = true;
                unitModelID = value;
                unitModelDescriptor = descriptor;
                break;
            case kKeyUnitLocation: {
                UInt32 location[kUnitLocationQuadlets] = {};
                // Offsets count from the entry itself, so index + value is the leaf's header and
                // the data starts one quadlet later.
                if (UConfigROM::ReadConfigROMWithCache(scan, location, index + value + 1, kUnitLocationQuadlets) ==
                    kIOReturnSuccess) {
                    unit.unitLocation[0] = (UInt64{location[0]} << 32) | location[1];
                    unit.unitLocation[1] = (UInt64{location[2]} << 32) | location[3];
                }
                break;
            }
            default: break;
        }
    }
    // The unit's own vendor and model are applied after the loop, so they win whether they come
    // before or after the plain keys. The descriptor is replaced along with the value, even by an
    // empty one.
    if (unitVendor) {
        unit.vendorID = unitVendorID;
        unit.vendorIDDescriptor = unitVendorDescriptor;
    }
    if (unitModel) {
        unit.modelID = unitModelID;
        unit.modelIDDescriptor = unitModelDescriptor;
    }
    return kIOReturnSuccess;
}

}  // namespace

// Writes to `descriptor` only on success, so callers can pass a zeroed one and use it whatever the
// result. A null pointer is accepted when only the answer matters.
bool UConfigROM::GetTextualDescriptor(SConfigROMScanParam& scan, UInt32 entryIndex, STextualDescriptor* descriptor) {
    UInt32 entry = 0;
    if (ReadConfigROMWithCache(scan, &entry, entryIndex, 1) != kIOReturnSuccess) return false;
    if (EntryKey(entry) != kKeyTextualDescriptor) return false;
    // The offset is relative to the entry: an entry at quadlet 10 with value 6 has its leaf header
    // at quadlet 16.
    const UInt32 leafIndex = entryIndex + EntryValue(entry);
    UInt32 header = 0;
    if (ReadConfigROMWithCache(scan, &header, leafIndex, 1) != kIOReturnSuccess) return false;
    // The cap keeps the read below within `body`, whatever length the leaf claims.
    const UInt32 length = std::min(HeaderLength(header), kMaxTextLeafQuadlets);
    // Without its type and language quadlets the leaf is no descriptor.
    if (length < kTextLeafHeaderQuadlets) return false;
    UInt32 body[kMaxTextLeafQuadlets] = {};
    if (ReadConfigROMWithCache(scan, body, leafIndex + 1, length) != kIOReturnSuccess) return false;

    STextualDescriptor read{};
    read.descriptorType = body[0] >> 24;
    read.specifierID = body[0] & 0x00FF'FFFF;
    read.language = body[1];
    // The leaf's length includes the type and language quadlets: a length of 5 leaves 3 quadlets,
    // which is 12 text bytes.
    UInt32 textLength = std::min((length - kTextLeafHeaderQuadlets) * kQuadletBytes, kMaxTextBytes);
    for (UInt32 i = 0; i < textLength; ++i) {
        const UInt32 quadlet = body[kTextLeafHeaderQuadlets + i / 4];
        // Takes the highest byte of a quadlet first: byte 5 is in the second text quadlet, shifted
        // down by 24 - 8 = 16 bits.
        read.text[i] = static_cast<UInt8>(quadlet >> (24 - 8 * (i % 4)));
    }
    // Text is padded with zeros to a whole quadlet. No more than kMaxTextPadding of them are
    // dropped, so further trailing zeros still count in the length.
    for (UInt32 dropped = 0; dropped < kMaxTextPadding && textLength > 0 && read.text[textLength - 1] == 0; ++dropped)
        --textLength;
    read.length = static_cast<UInt8>(textLength);
    if (descriptor != nullptr) *descriptor = read;
    return true;
}

// Reads in order of need: the bus-info block gives the block size for later reads, and the root
// directory gives the positions of the rest. An error before the unit directories ends the scan,
// with the fields decoded so far left in `rom`.
IOReturn UConfigROM::GetConfigROM(ConfigROMTransport& transport, SConfigROM* rom) {
    if (rom == nullptr) return kIOReturnBadArgument;
    // Must come before ClearROM, which zeroes unitCount. Without a `units` array the capacity is
    // 0, and the directories are counted but not stored.
    const UInt32 capacity = rom->units == nullptr ? 0 : rom->unitCount;
    ClearROM(*rom);
    // The cache lives in this call's frame, so `scan` must not outlive it.
    std::array<UInt32, kConfigROMQuadlets> cache{};
    SConfigROMScanParam scan{&transport};
    scan.cache = &cache;

    UInt32 header = 0;
    IOReturn result = ReadConfigROMWithCache(scan, &header, 0, 1);
    if (result != kIOReturnSuccess) return result;
    if ((header >> 24) != kBusInfoLength) return kMalformedConfigROM;
    UInt32 busInfo[kBusInfoLength] = {};
    result = ReadConfigROMWithCache(scan, busInfo, 1, kBusInfoLength);
    if (result != kIOReturnSuccess) return result;
    if (busInfo[0] != kBusName) return kMalformedConfigROM;
    rom->busOptions = busInfo[1];
    // The quadlet holds the vendor in its upper 24 bits and the chip ID's high byte below:
    // 0x12345678 gives 0x123456 and 0x78.
    rom->nodeVendorID = busInfo[2] >> 8;
    rom->chipIDHi = busInfo[2] & 0xFF;
    rom->chipIDLo = busInfo[3];

    const UInt32 maxRec = (rom->busOptions >> kMaxRecShift) & kMaxRecMask;
    // The size is 2 to the power max_rec + 1: a max_rec of 8 gives 2 << 8 = 512 bytes, or 128
    // quadlets per read.
    rom->maxBytesPerRead = maxRec != 0 ? 2u << maxRec : kQuadletBytes;
    scan.quadletsPerRead = rom->maxBytesPerRead / kQuadletBytes;

    std::vector<UInt32> root;
    result = ReadDirectory(scan, kRootDirectoryQuadlet, root);
    if (result != kIOReturnSuccess) return result;

    UInt32 nodeCapabilities = kAbsentConfigROMValue;
    UInt32 vendorID = kAbsentConfigROMValue;
    UInt32 modelID = kAbsentConfigROMValue;
    STextualDescriptor vendorDescriptor{};
    STextualDescriptor modelDescriptor{};
    // Zero can stand for "not found" here, because positions are counted from entries that lie
    // behind the root directory's header.
    UInt32 euiLeaf = 0;
    UInt32 moduleDirectory = 0;
    std::vector<UInt32> unitDirectories;
    // Only notes where the leaves and directories are, so the required entries can be checked
    // before anything else is followed. When a single-valued key repeats, the last one wins.
    for (std::size_t i = 0; i < root.size(); ++i) {
        const UInt8 key = EntryKey(root[i]);
        const UInt32 value = EntryValue(root[i]);
        const UInt32 index = kRootDirectoryQuadlet + 1 + static_cast<UInt32>(i);
        switch (key) {
            case kKeyVendorID:
            case kKeyModelID: {
                STextualDescriptor descriptor{};
                if (i + 1 < root.size() && GetTextualDescriptor(scan, index + 1, &descriptor)) ++i;
                (key == kKeyVendorID ? vendorID : modelID) = value;
                (key == kKeyVendorID ? vendorDescriptor : modelDescriptor) = descriptor;
                break;
            }
            case kKeyNodeCapabilities: nodeCapabilities = value; break;
            case kKeyNodeUniqueID: euiLeaf = index + value; break;
            case kKeyModuleDirectory: moduleDirectory = index + value; break;
            case kKeyUnitDirectory:
                // Directories beyond kMaxUnitDirectories are ignored, so they do not show in
                // unitCount either.
                if (unitDirectories.size() < kMaxUnitDirectories) unitDirectories.push_back(index + value);
                break;
            default: break;
        }
    }
    // Node capabilities and the vendor are required; a missing model is accepted and stays
    // kAbsentConfigROMValue.
    if (nodeCapabilities == kAbsentConfigROMValue || vendorID == kAbsentConfigROMValue) return kMalformedConfigROM;
    rom->nodeCapabilities = nodeCapabilities;
    rom->moduleVendorID = vendorID;
    rom->modelID = modelID;
    CopyAsString(vendorDescriptor, rom->moduleVendorIDDescriptor);
    CopyAsString(modelDescriptor, rom->modelIDDescriptor);

    // The module directory is optional, but once the root names it, a failed read ends the scan.
    // Its descriptors are stored whole, not cut at the first zero like the root's.
    if (moduleDirectory != 0) {
        std::vector<UInt32> entries;
        result = ReadDirectory(scan, moduleDirectory, entries);
        if (result != kIOReturnSuccess) return result;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const UInt8 key = EntryKey(entries[i]);
            if (key != kKeyVendorID && key != kKeyModelID) continue;
            const UInt32 value = EntryValue(entries[i]);
            const UInt32 index = moduleDirectory + 1 + static_cast<UInt32>(i);
            STextualDescriptor descriptor{};
            if (i + 1 < entries.size() && GetTextualDescriptor(scan, index + 1, &descriptor)) ++i;
            if (key == kKeyVendorID) {
                rom->moduleDirectoryVendorID = value;
                rom->moduleDirectoryVendorIDDescriptor = descriptor;
            } else {
                rom->moduleDirectoryModelID = value;
                rom->moduleDirectoryModelIDDescriptor = descriptor;
            }
        }
    }

    if (euiLeaf != 0) {
        UInt32 leafHeader = 0;
        result = ReadConfigROMWithCache(scan, &leafHeader, euiLeaf, 1);
        if (result != kIOReturnSuccess) return result;
        // A leaf longer than needed is accepted and its extra quadlets are not read.
        if (HeaderLength(leafHeader) < kEUI64LeafQuadlets) return kMalformedConfigROM;
        UInt32 eui[kEUI64LeafQuadlets] = {};
        result = ReadConfigROMWithCache(scan, eui, euiLeaf + 1, kEUI64LeafQuadlets);
        if (result != kIOReturnSuccess) return result;
        rom->euiCompanyID = eui[0] >> 8;
        rom->euiChipIDHi = eui[0] & 0xFF;
        rom->euiChipIDLo = eui[1];
    }

    // A unit directory that cannot be read is skipped; the scan reports the outcome of the last one.
    result = kIOReturnSuccess;
    for (const UInt32 directory : unitDirectories) {
        SConfigROMUnitInfo unit{};
        result = ReadUnit(scan, directory, unit);
        if (result != kIOReturnSuccess) continue;
        // unitCount is both the next slot and the total, so a skipped directory leaves no gap: if
        // the second of three fails, the third lands in units[1] and the result is success. If the
        // last one fails, the error comes back although earlier units are stored.
        if (rom->unitCount < capacity) rom->units[rom->unitCount] = unit;
        ++rom->unitCount;
    }
    return result;
}

}  // namespace tarnasync
