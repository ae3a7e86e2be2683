// Fetching configuration-ROM quadlets: block reads as large as the scan allows, smaller after read errors, and
// the scan's cache of the ROM's first quadlets.
#include <algorithm>
#include <cstring>
#include <vector>

#include "BusByteOrder.h"
#include "ConfigROMLayout.h"
#include "FireWireStatus.h"
#include "UConfigROM.h"

namespace tarnasync {

namespace {

// A node on the local bus: bus ID 1023 in the upper 10 bits of the node ID.
constexpr UInt32 kLocalBusNodeID = 0xFFC0;

// After a failed read of `perRead` quadlets with `remaining` to go: a node that cannot take the block size at all
// gets a quarter of it, a read that was already cut to the remainder is halved until it fits.
UInt32 SmallerBlock(UInt32 perRead, UInt32 remaining) {
    if (perRead <= remaining) return std::max<UInt32>(1, perRead / 4);
    while (perRead > remaining) perRead /= 2;
    return std::max<UInt32>(1, perRead);
}

}  // namespace

IOReturn UConfigROM::ReadConfigROM(SConfigROMScanParam& scan, UInt32* destination, UInt32 first, UInt32 count) {
    if (first > kConfigROMQuadlets || count > kConfigROMQuadlets - first) return kMalformedConfigROM;
    UInt16 node = 0;
    UInt32 generation = 0;
    const IOReturn located = scan.transport->GetNodeAndGeneration(&node, &generation);
    if (located != kIOReturnSuccess) return located;

    const UInt64 addressHi = (UInt64{kLocalBusNodeID | (node & 0x3Fu)} << 16) | (scan.offsetHi & 0xFFFF);
    UInt32 perRead = std::max<UInt32>(1, scan.quadletsPerRead);
    UInt32 index = first;
    UInt32 remaining = count;
    std::vector<UInt8> block;
    while (remaining > 0) {
        const UInt32 chunk = std::min(perRead, remaining);
        const UInt64 address = (addressHi << 32) | (scan.baseOffset + index * configrom::kQuadletBytes);
        IOReturn result = kIOReturnSuccess;
        if (chunk == 1) {
            result = scan.transport->ReadQuadletAbsolute(address, generation, destination);
        } else {
            const UInt32 asked = chunk * configrom::kQuadletBytes;
            block.assign(asked, 0);
            UInt32 moved = asked;
            result = scan.transport->ReadBlockAbsolute(address, generation, &moved, block.data());
            if (result == kIOReturnSuccess) {
                if (moved != asked) return kMalformedConfigROM;
                for (UInt32 i = 0; i < chunk; ++i) destination[i] = LoadBig32(&block[i * 4]);
            }
        }
        if (result != kIOReturnSuccess) {
            if (perRead < 2) return result;
            perRead = SmallerBlock(perRead, remaining);
            continue;
        }
        destination += chunk;
        index += chunk;
        remaining -= chunk;
    }
    // Later reads of this scan keep to the size that worked.
    scan.quadletsPerRead = std::min(scan.quadletsPerRead, perRead);
    return kIOReturnSuccess;
}

IOReturn UConfigROM::ReadConfigROMWithCache(SConfigROMScanParam& scan, UInt32* destination, UInt32 first,
                                            UInt32 count) {
    if (scan.cache == nullptr || first > kConfigROMQuadlets || count > kConfigROMQuadlets - first)
        return ReadConfigROM(scan, destination, first, count);
    const UInt32 end = first + count;
    if (scan.cachedCount < end) {
        const IOReturn filled =
            ReadConfigROM(scan, scan.cache->data() + scan.cachedCount, scan.cachedCount, end - scan.cachedCount);
        if (filled != kIOReturnSuccess) {
            // Quadlets between the cache and the request may be what failed: the request alone may still read.
            if (scan.cachedCount < first) return ReadConfigROM(scan, destination, first, count);
            return filled;
        }
        scan.cachedCount = end;
    }
    if (count > 0) std::memcpy(destination, scan.cache->data() + first, count * sizeof(UInt32));
    return kIOReturnSuccess;
}

}  // namespace tarnasync
