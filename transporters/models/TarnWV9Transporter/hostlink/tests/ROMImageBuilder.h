// A WV9 configuration-ROM image as the board keeps it, built quadlet by quadlet with CRCs from a bit-serial
// reference, so the tests check the views and the rewrite against an independent form of the layout.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "MacTypes.h"

namespace wv9test {

// Bit-serial CRC-16 with the CCITT polynomial over the quadlets' bytes, most significant first: the IEEE 1212
// CRC computed another way.
UInt16 ReferenceCRC(const std::vector<UInt32>& quadlets);

struct SImageShape {
    UInt32 moduleID = 0x123456;
    std::string name = "WV9 Host";
    UInt32 moduleEntries = 4;   // entries of the module directory
    UInt32 leafQuadlets = 8;    // of the name leaf after its header
    bool rootHasModuleEntry = true;
};

// Positions in the built image: bus information block at 0 (4 quadlets), root directory at 20 (3 entries, the
// 0xC7 entry last at 32), module directory at 36, name leaf right after the module directory.
inline constexpr UInt32 kRootAt = 20;
inline constexpr UInt32 kModuleEntryAt = 32;
inline constexpr UInt32 kModuleAt = 36;
inline constexpr UInt32 kModelIDAt = kModuleAt + 12;

UInt32 LeafAt(const SImageShape& shape);

std::array<UInt8, 512> BuildImage(const SImageShape& shape);

// Stores a quadlet most significant byte first.
void PutQuadlet(UInt8* at, UInt32 value);
UInt32 QuadletAt(const UInt8* image, UInt32 offset);

}  // namespace wv9test
