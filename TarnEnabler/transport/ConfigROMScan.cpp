/*
 * Parses a node's configuration ROM into an SConfigROM, from a device or from quadlets in memory.
 * ScanConfigROM sets the order: the bus information block first, because it gives the block size
 * for later reads, then the root directory, then the module and unit directories whose positions
 * the root names. Reads pass through ReadConfigROMWithCache, which keeps them inside the ROM and
 * hands them to the scan's reader. Directories are read first and then walked entry by entry, a
 * text being attached to the entry just before it.
 */
#include "ConfigROMScan.h"

#include <algorithm>
#include <bitset>
#include <cstring>

#include "MacErrors.h"
#include "TarnStatus.h"

namespace configrom {

namespace {

// A directory as read: the header's position and the entries that follow it (at most kMaxDirectoryEntries).
struct Directory {
    // Quadlet index of the header, counted from the start of the ROM.
    UInt32 position = 0;
    UInt32 declared = 0;  // entry count of the header, before the cap
    UInt32 count = 0;
    UInt32 entries[kMaxDirectoryEntries] = {};

    // Entries begin right after the header: in a directory at 5, entry 2 is at 8. Offsets count
    // from the entry itself, so targetOf needs this position and not the directory's.
    UInt32 entryPosition(UInt32 index) const { return position + 1 + index; }
};

// An entry is an 8-bit key above a 24-bit value: 0x0300A02D splits into key 0x03 and value
// 0x00A02D.
UInt8 keyOf(UInt32 entry) { return static_cast<UInt8>(entry >> 24); }
UInt32 valueOf(UInt32 entry) { return entry & 0xFFFFFF; }
// Leaf and directory entries count their offset in quadlets from the entry itself. Positions stay below 2^25,
// so the sum cannot wrap; the reads check it against the ROM's size.
UInt32 targetOf(UInt32 position, UInt32 entry) { return position + valueOf(entry); }

// Compares by subtraction, because first + count could wrap round and pass. The test of `first`
// must come first to keep the subtraction from going below zero.
bool insideROM(UInt32 first, UInt32 count) { return first < kROMQuadlets && count <= kROMQuadlets - first; }

// The header's upper half is the entry count; its lower half, the CRC, is not checked. The count
// is capped before the read so that it cannot run past `entries`.
OSStatus readDirectory(SConfigROMScanParam& scan, UInt32 position, Directory* directory) {
    UInt32 header = 0;
    if (OSStatus status = GetQuadlet(scan, position, &header); status != noErr) return status;
    directory->position = position;
    directory->declared = header >> 16;
    directory->count = std::min(directory->declared, kMaxDirectoryEntries);
    if (directory->count == 0) return noErr;
    return ReadConfigROMWithCache(scan, directory->entries, position + 1, directory->count);
}

// Walks a directory's entries in order. `handle(key, entry, position)` deals with one entry and answers the
// descriptor that its key pairs with (or null); when the next entry is a readable textual descriptor, it fills
// that descriptor and is skipped, otherwise it is handled as an ordinary entry.
template <class Handle>
void walkDirectory(SConfigROMScanParam& scan, const Directory& directory, Handle&& handle) {
    for (UInt32 i = 0; i < directory.count; ++i) {
        const UInt32 entry = directory.entries[i];
        STextualDescriptor* paired = handle(keyOf(entry), entry, directory.entryPosition(i));
        if (paired == nullptr || i + 1 >= directory.count) continue;
        STextualDescriptor descriptor;
        // Read into a local first, so a descriptor that cannot be read leaves the paired text
        // untouched. The index then does not move on, and the next round passes that entry to
        // `handle`.
        if (GetTextualDescriptor(scan, directory.entryPosition(i + 1), directory.entries[i + 1], &descriptor)) {
            CopyTextualDescriptor(paired, descriptor);
            ++i;
        }
    }
}

void clearDescriptor(STextualDescriptor* descriptor) { std::memset(descriptor, 0, sizeof *descriptor); }

// Zeroing empties the texts and the location; the ids are then marked absent, so an id whose entry
// the walk never meets can be told by that value.
void clearUnit(SConfigROMUnitInfo* unit) {
    std::memset(unit, 0, sizeof *unit);
    unit->specifierId = kAbsentConfigROMValue;
    unit->softwareVersion = kAbsentConfigROMValue;
    unit->vendorId = kAbsentConfigROMValue;
    unit->modelId = kAbsentConfigROMValue;
    unit->tarnVendorId = kAbsentConfigROMValue;
    unit->tarnModelId = kAbsentConfigROMValue;
}

// Keeps the units pointer, which belongs to the caller, but zeroes unitCount; whoever needs the
// array's capacity must take it before this call.
void clearRecord(SConfigROM* record) {
    SConfigROMUnitInfo* units = record->units;
    std::memset(record, 0, sizeof *record);
    record->units = units;
    // One quadlet, the smallest size DecodeMaxRec answers.
    record->bytesPerBlockRead = 4;
    record->busOptions = kAbsentConfigROMValue;
    record->nodeCompanyId = kAbsentConfigROMValue;
    record->chipIdHi = kAbsentConfigROMValue;
    record->chipIdLo = kAbsentConfigROMValue;
    record->nodeCapabilities = kAbsentConfigROMValue;
    record->vendorId = kAbsentConfigROMValue;
    record->modelId = kAbsentConfigROMValue;
    record->moduleInfo.vendorId = kAbsentConfigROMValue;
    record->moduleInfo.modelId = kAbsentConfigROMValue;
    record->moduleEUI64 = {kAbsentConfigROMValue, kAbsentConfigROMValue, kAbsentConfigROMValue};
}

// Looks through the directory's own entries before going down into its subdirectories, one after
// another. Answers the position of the matching entry, or 0 for none; 0 is free for that, since an
// entry always follows a header.
UInt32 searchDirectory(SConfigROMScanParam& scan, UInt32 position, UInt8 key, std::bitset<kROMQuadlets>& visited) {
    // The range test must come first, as bitset::test throws beyond its size. The visited set ends
    // the recursion when directories point back at each other.
    if (position >= kROMQuadlets || visited.test(position)) return 0;
    visited.set(position);
    Directory directory;
    // An unreadable directory counts as one without the key, so the search goes on with its
    // siblings.
    if (readDirectory(scan, position, &directory) != noErr) return 0;
    for (UInt32 i = 0; i < directory.count; ++i) {
        if (keyOf(directory.entries[i]) == key) return directory.entryPosition(i);
    }
    for (UInt32 i = 0; i < directory.count; ++i) {
        // The key's top two bits give the entry's type, and both set means a directory: 0xD1
        // passes, while 0x81, a leaf, is skipped.
        if ((keyOf(directory.entries[i]) & 0xC0) != 0xC0) continue;
        const UInt32 sub = targetOf(directory.entryPosition(i), directory.entries[i]);
        if (UInt32 found = searchDirectory(scan, sub, key, visited); found != 0) return found;
    }
    return 0;
}

}  // namespace

// The bound check shared by the readers. Its upper limit is kROMQuadlets, whatever amount the
// source really holds.
OSStatus ReadConfigROMWithCache(SConfigROMScanParam& scan, UInt32* destination, UInt32 first, UInt32 count) {
    // Ahead of the bound check, so an empty leaf whose header is the ROM's last quadlet is not an
    // error.
    if (count == 0) return noErr;
    if (!insideROM(first, count)) return kTarnBadConfigROM;
    return scan.reader->Read(scan, destination, first, count);
}

OSStatus GetQuadlet(SConfigROMScanParam& scan, UInt32 position, UInt32* value) {
    return ReadConfigROMWithCache(scan, value, position, 1);
}

// Bits 12 to 15 hold max_rec, and the size is 2 to the power max_rec + 1 bytes: 8 gives 512. A
// value of 0 states no size, so single quadlets are used.
UInt32 DecodeMaxRec(UInt32 busOptions) {
    const UInt32 maxRec = (busOptions >> 12) & 0xF;
    return maxRec == 0 ? 4 : 2u << maxRec;
}

// Cuts the string to fit and ends it with a NUL: "Model" into 4 bytes becomes "Mod". With size 0
// nothing is written, not even the NUL.
void CstrCopy(char* destination, const char* source, UInt32 size) {
    if (size == 0) return;
    UInt32 i = 0;
    for (; i + 1 < size && source[i] != '\0'; ++i) destination[i] = source[i];
    destination[i] = '\0';
}

void CopyTextualDescriptor(STextualDescriptor* destination, const STextualDescriptor& source) {
    destination->descriptorType = source.descriptorType;
    destination->specifierId = source.specifierId;
    destination->languageWord = source.languageWord;
    // The text may hold NULs of its own; copy all of it.
    std::memcpy(destination->text, source.text, sizeof destination->text);
}

// `position` is that of the entry, from which the leaf's offset counts. False means another kind
// of entry or an unreadable leaf, and `out` is then untouched; true may still come with an empty
// text.
bool GetTextualDescriptor(SConfigROMScanParam& scan, UInt32 position, UInt32 entry, STextualDescriptor* out) {
    if (keyOf(entry) != kKeyTextualDescriptor) return false;
    const UInt32 leaf = targetOf(position, entry);
    UInt32 header = 0;
    if (GetQuadlet(scan, leaf, &header) != noErr) return false;
    // The cap keeps the read within `data`; the rest of a longer leaf is dropped.
    const UInt32 length = std::min(header >> 16, kMaxTextLeafQuadlets);
    UInt32 data[kMaxTextLeafQuadlets];
    if (ReadConfigROMWithCache(scan, data, leaf + 1, length) != noErr) return false;

    clearDescriptor(out);
    // Only the first `length` quadlets of `data` are set, so each part is used only if the leaf is
    // long enough to hold it.
    if (length >= 1) {
        out->descriptorType = data[0] >> 24;
        out->specifierId = data[0] & 0xFFFFFF;
    }
    if (length < 2) return true;
    out->languageWord = data[1];
    // The text is bus bytes: the quadlets were turned to host order, so take each byte back from its place.
    const UInt32 bytes = std::min((length - 2) * 4, kMaxTextBytes);
    // The highest byte of a quadlet is the first character: from 0x5461726E, shifts of 24, 16, 8
    // and 0 give "Tarn". A leaf of 5 quadlets has 3 of text, thus 12 bytes.
    for (UInt32 k = 0; k < bytes; ++k) {
        out->text[k] = static_cast<char>(data[2 + k / 4] >> (24 - 8 * (k % 4)));
    }
    // The text array must be at least one byte longer than kMaxTextBytes to hold this NUL.
    out->text[bytes] = '\0';
    return true;
}

// Accepts only a block of exactly kBusInfoLength quadlets that carries the bus name. `info` is
// written after all checks, so it is not set on failure.
OSStatus GetBusInfoBlock(SConfigROMScanParam& scan, SBusInfoBlock* info) {
    UInt32 header = 0;
    if (OSStatus status = GetQuadlet(scan, 0, &header); status != noErr) return status;
    if ((header >> 24) != kBusInfoLength) return kTarnBadConfigROM;
    UInt32 block[kBusInfoLength];
    if (OSStatus status = ReadConfigROMWithCache(scan, block, 1, kBusInfoLength); status != noErr) return status;
    if (block[0] != kBusName) return kTarnBadConfigROM;
    info->busOptions = block[1];
    // The third quadlet is shared: 0x00A02D12 gives company 0x00A02D and high chip id byte 0x12.
    // The fourth is the low part of the chip id.
    info->companyId = block[2] >> 8;
    info->chipIdHi = block[2] & 0xFF;
    info->chipIdLo = block[3];
    return noErr;
}

// Collects ids, texts and the positions of further directories without reading those directories.
// Vendor id and node capabilities are required; a missing model id stays absent and is no error.
OSStatus GetRootDirInfo(SConfigROMScanParam& scan, SRootDirInfo* info) {
    std::memset(info, 0, sizeof *info);
    info->nodeCapabilities = kAbsentConfigROMValue;
    info->vendorId = kAbsentConfigROMValue;
    info->modelId = kAbsentConfigROMValue;
    Directory root;
    if (OSStatus status = readDirectory(scan, kRootDirectoryQuadlet, &root); status != noErr) return status;

    bool hasVendor = false;
    bool hasCapabilities = false;
    walkDirectory(scan, root, [&](UInt8 key, UInt32 entry, UInt32 position) -> STextualDescriptor* {
        switch (key) {
        case kKeyVendorId:
            hasVendor = true;
            info->vendorId = valueOf(entry);
            return &info->vendorText;
        case kKeyModelId:
            info->modelId = valueOf(entry);
            return &info->modelText;
        case kKeyNodeCapabilities:
            hasCapabilities = true;
            info->nodeCapabilities = valueOf(entry);
            return nullptr;
        case kKeyNodeUniqueId:
            info->nodeUniqueIdLeaf = targetOf(position, entry);
            return nullptr;
        case kKeyModuleDirectory:
            // A position of 0 means no module directory, as the structure was zeroed and an
            // entry's target lies beyond the start of the ROM. If the key appears twice, the last
            // entry counts.
            info->moduleDirectory = targetOf(position, entry);
            return nullptr;
        case kKeyUnitDirectory:
            // Keeps the array within bounds; unit directories past kMaxUnitDirectories are passed
            // over without an error.
            if (info->unitDirectoryCount < kMaxUnitDirectories) {
                info->unitDirectories[info->unitDirectoryCount++] = targetOf(position, entry);
            }
            return nullptr;
        default:
            return nullptr;
        }
    });
    return hasVendor && hasCapabilities ? OSStatus{noErr} : OSStatus{kTarnBadConfigROM};
}

// Neither id is required, and `info` is not cleared here: what the directory lacks keeps the value
// that clearRecord gave it.
OSStatus GetModuleInfo(SConfigROMScanParam& scan, UInt32 position, SModuleInfo* info) {
    Directory module;
    if (OSStatus status = readDirectory(scan, position, &module); status != noErr) return status;
    walkDirectory(scan, module, [&](UInt8 key, UInt32 entry, UInt32) -> STextualDescriptor* {
        switch (key) {
        case kKeyVendorId:
            info->vendorId = valueOf(entry);
            return &info->vendorText;
        case kKeyModelId:
            info->modelId = valueOf(entry);
            return &info->modelText;
        default:
            return nullptr;
        }
    });
    return noErr;
}

OSStatus GetModulePrimaryEUI64(SConfigROMScanParam& scan, UInt32 position, SModulePrimaryEUI64* eui64) {
    UInt32 header = 0;
    if (OSStatus status = GetQuadlet(scan, position, &header); status != noErr) return status;
    // The id takes two quadlets; a longer block is accepted and its remainder ignored.
    if ((header >> 16) < 2) return kTarnBadConfigROM;
    UInt32 words[2];
    if (OSStatus status = ReadConfigROMWithCache(scan, words, position + 1, 2); status != noErr) return status;
    eui64->companyId = words[0] >> 8;
    eui64->chipIdHi = words[0] & 0xFF;
    eui64->chipIdLo = words[1];
    return noErr;
}

// Fails only when the directory itself cannot be read. No key is required, so the caller must
// clear `info` beforehand to recognise missing ids.
OSStatus GetUnitDirInfo(SConfigROMScanParam& scan, UInt32 position, SConfigROMUnitInfo* info) {
    Directory unit;
    if (OSStatus status = readDirectory(scan, position, &unit); status != noErr) return status;
    walkDirectory(scan, unit, [&](UInt8 key, UInt32 entry, UInt32 entryPosition) -> STextualDescriptor* {
        switch (key) {
        case kKeySpecifierId:
            info->specifierId = valueOf(entry);
            return &info->specifierIdText;
        case kKeySoftwareVersion:
            info->softwareVersion = valueOf(entry);
            return &info->softwareVersionText;
        case kKeyVendorId:
            info->vendorId = valueOf(entry);
            return &info->vendorText;
        case kKeyModelId:
            info->modelId = valueOf(entry);
            return &info->modelText;
        case kKeyTarnVendor:
            info->tarnVendorId = valueOf(entry);
            return &info->tarnVendorText;
        case kKeyTarnModel:
            info->tarnModelId = valueOf(entry);
            return &info->tarnModelText;
        case kKeyUnitLocation: {
            // Base address and upper bound follow the leaf header; an unreadable leaf leaves no location.
            const UInt32 leaf = targetOf(entryPosition, entry);
            UInt32 base[2] = {};
            UInt32 bound[2] = {};
            // The second read can fail after the first has filled `base`; both are then reset, so
            // that half a range is never reported.
            if (ReadConfigROMWithCache(scan, base, leaf + 1, 2) != noErr ||
                ReadConfigROMWithCache(scan, bound, leaf + 3, 2) != noErr) {
                base[0] = base[1] = bound[0] = bound[1] = 0;
            }
            info->locationBaseHi = base[0];
            info->locationBaseLo = base[1];
            info->locationUpperBoundHi = bound[0];
            info->locationUpperBoundLo = bound[1];
            return nullptr;
        }
        default:
            return nullptr;
        }
    });
    return noErr;
}

// Answers the position of the entry, not what it points to, and 0 if the key is not found. Each
// search starts with an empty visited set.
UInt32 SearchDirectory(SConfigROMScanParam& scan, UInt32 directory, UInt8 key) {
    std::bitset<kROMQuadlets> visited;
    return searchDirectory(scan, directory, key, visited);
}

// On entry units and unitCount describe the caller's array; on return unitCount is the number of
// units read. An error before the unit loop leaves the fields filled so far, with unitCount 0.
OSStatus ScanConfigROM(SConfigROMScanParam& scan, SConfigROM* record) {
    // Must be taken before clearRecord zeroes unitCount. Without an array the units are still
    // counted, but none is stored.
    const UInt32 capacity = record->units != nullptr ? record->unitCount : 0;
    clearRecord(record);
    // The node's block size is not known yet, so the bus information block is read quadlet by
    // quadlet.
    scan.quadletsPerRead = 1;

    SBusInfoBlock busInfo;
    if (OSStatus status = GetBusInfoBlock(scan, &busInfo); status != noErr) return status;
    record->busOptions = busInfo.busOptions;
    record->nodeCompanyId = busInfo.companyId;
    record->chipIdHi = busInfo.chipIdHi;
    record->chipIdLo = busInfo.chipIdLo;
    record->bytesPerBlockRead = DecodeMaxRec(busInfo.busOptions);
    // At least 1, because DecodeMaxRec never answers less than 4 bytes; 512 bytes make 128
    // quadlets. ReadConfigROM may lower it during the scan.
    scan.quadletsPerRead = record->bytesPerBlockRead / 4;

    SRootDirInfo root;
    if (OSStatus status = GetRootDirInfo(scan, &root); status != noErr) return status;
    record->nodeCapabilities = root.nodeCapabilities;
    record->vendorId = root.vendorId;
    CopyTextualDescriptor(&record->vendorName, root.vendorText);
    record->modelId = root.modelId;
    CopyTextualDescriptor(&record->modelName, root.modelText);

    // A module directory that is named but unreadable ends the scan before any unit is looked at.
    if (root.moduleDirectory != 0) {
        if (OSStatus status = GetModuleInfo(scan, root.moduleDirectory, &record->moduleInfo); status != noErr) {
            return status;
        }
        if (OSStatus status = GetModulePrimaryEUI64(scan, root.moduleDirectory, &record->moduleEUI64);
            status != noErr) {
            return status;
        }
    }

    // Every unit directory is tried; a unit that cannot be read is not counted, and only the last one's status
    // is the scan's.
    OSStatus status = noErr;
    UInt32 count = 0;
    for (UInt32 i = 0; i < root.unitDirectoryCount; ++i) {
        SConfigROMUnitInfo unit;
        // Done in each round, so nothing from the previous unit carries over.
        clearUnit(&unit);
        status = GetUnitDirInfo(scan, root.unitDirectories[i], &unit);
        if (status != noErr) continue;
        // Counting goes on when the array is full: with room for 1 and 3 readable units, the first
        // is stored and unitCount becomes 3. Callers must limit their loops to their own capacity.
        if (count < capacity) record->units[count] = unit;
        ++count;
    }
    // Set whatever the last status is, so the units that were read can be used even if the scan
    // answers an error.
    record->unitCount = count;
    return status;
}

// Copies without changing byte order, so the buffer must hold host-order quadlets. It makes its
// own bound check because the buffer may be shorter than kROMQuadlets.
OSStatus BufferROMReader::Read(SConfigROMScanParam&, UInt32* destination, UInt32 first, UInt32 count) {
    if (first >= m_count || count > m_count - first) return kIOFireWireAddressError;
    std::copy_n(m_quadlets + first, count, destination);
    return noErr;
}

}  // namespace configrom

// Runs the same scan as GetConfigROM over a buffer, with no device since BufferROMReader ignores
// the scan parameters. A null pointer with count 0 is accepted here; the first read then fails
// with kIOFireWireAddressError.
OSStatus UConfigROM::ParseConfigROM(const UInt32* quadlets, UInt32 count, SConfigROM* record) {
    if (record == nullptr || (quadlets == nullptr && count != 0)) return paramErr;
    configrom::BufferROMReader reader(quadlets, count);
    configrom::SConfigROMScanParam scan{&reader, nullptr};
    return configrom::ScanConfigROM(scan, record);
}
