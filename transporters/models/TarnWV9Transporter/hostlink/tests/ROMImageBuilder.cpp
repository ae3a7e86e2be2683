#include "ROMImageBuilder.h"

#include <cstring>

namespace wv9test {

UInt16 ReferenceCRC(const std::vector<UInt32>& quadlets) {
    UInt16 crc = 0;
    for (UInt32 q : quadlets)
        for (int byte = 3; byte >= 0; --byte) {
            crc = static_cast<UInt16>(crc ^ (((q >> (8 * byte)) & 0xFF) << 8));
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 0x8000) != 0 ? static_cast<UInt16>((crc << 1) ^ 0x1021) : static_cast<UInt16>(crc << 1);
        }
    return crc;
}

void PutQuadlet(UInt8* at, UInt32 value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<UInt8>(value >> (24 - 8 * i));
}

UInt32 QuadletAt(const UInt8* image, UInt32 offset) {
    return (UInt32{image[offset]} << 24) | (UInt32{image[offset + 1]} << 16) | (UInt32{image[offset + 2]} << 8) |
           image[offset + 3];
}

UInt32 LeafAt(const SImageShape& shape) { return kModuleAt + 4 + 4 * shape.moduleEntries; }

namespace {

// A directory or leaf at `at`: header (length, CRC) and the quadlets.
void PutBlock(UInt8* image, UInt32 at, const std::vector<UInt32>& quadlets) {
    PutQuadlet(image + at, (static_cast<UInt32>(quadlets.size()) << 16) | ReferenceCRC(quadlets));
    for (std::size_t i = 0; i < quadlets.size(); ++i) PutQuadlet(image + at + 4 + 4 * i, quadlets[i]);
}

}  // namespace

std::array<UInt8, 512> BuildImage(const SImageShape& shape) {
    std::array<UInt8, 512> image{};
    // Bus information block: 4 quadlets, CRC over them.
    const std::vector<UInt32> busInfo = {0x31333934, 0xF000A022, 0x4C7E1500, 0x00009001};
    PutQuadlet(image.data(), 0x04040000u | ReferenceCRC(busInfo));
    for (std::size_t i = 0; i < busInfo.size(); ++i) PutQuadlet(image.data() + 4 + 4 * i, busInfo[i]);

    // Root: vendor, node capabilities, then the module directory one quadlet after its entry.
    const UInt32 moduleKey = shape.rootHasModuleEntry ? 0xC7u : 0xD1u;
    PutBlock(image.data(), kRootAt, {0x034C7E15, 0x0C0083C0, (moduleKey << 24) | 1});

    // Module: vendor, specifier, model id (entry 3), name leaf (entry 4), then any further entries. The leaf
    // follows the directory; entry 4 counts quadlets from itself.
    std::vector<UInt32> module = {0x034C7E15, 0x12000001, 0x17000000 | shape.moduleID};
    const UInt32 leafAt = LeafAt(shape);
    if (shape.moduleEntries >= 4) module.push_back(0x81000000 | ((leafAt - (kModuleAt + 16)) / 4));
    while (module.size() < shape.moduleEntries) module.push_back(0x38000001);
    module.resize(shape.moduleEntries);
    PutBlock(image.data(), kModuleAt, module);

    // Name leaf: specifier/type 0, language 0, the text padded with zeros.
    std::vector<UInt32> leaf(shape.leafQuadlets, 0);
    UInt8 text[512] = {};
    std::memcpy(text, shape.name.data(), shape.name.size());
    for (UInt32 i = 2; i < shape.leafQuadlets; ++i) leaf[i] = QuadletAt(text, 4 * (i - 2));
    PutBlock(image.data(), leafAt, leaf);
    return image;
}

}  // namespace wv9test
