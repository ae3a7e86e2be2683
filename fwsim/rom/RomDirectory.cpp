/*
 * Builds ROM entries and lays their tree out as quadlets in two passes. The first walks the tree
 * breadth-first and gives every block its start, so that sizes and pointer targets are known
 * before anything is written. The second writes the contents and each block's header. The bus-info
 * block comes last, because the CRC in quadlet 0 runs over quadlets that must already be final.
 */
#include "fwsim/rom/RomDirectory.h"

#include <algorithm>
#include <deque>
#include <stdexcept>

#include "fwsim/bus/FwAddress.h"
#include "fwsim/rom/Crc16.h"

namespace fwsim {

namespace {

constexpr UInt32 kBusName1394 = 0x31333934;  // "1394"
constexpr UInt32 kBusInfoLength = 4;
constexpr UInt32 kRootDirectoryQuadlet = 5;

// A directory or a leaf, with just one of the two pointers set. Both point into the caller's tree,
// which must stay alive and unchanged during the layout.
struct Block {
    const RomDirectory* directory = nullptr;
    const std::vector<UInt32>* leaf = nullptr;
    UInt32 start = 0;  // quadlet index of the block's header

    UInt32 contentLength() const {
        return static_cast<UInt32>(directory ? directory->entries.size() : leaf->size());
    }
};

bool pointsAtBlock(const RomEntry& e) {
    // Offset entries (type 0x40) count as plain values here: their stored number is written as it
    // stands.
    const UInt8 type = e.key & 0xC0;
    return type == kRomKeyLeaf || type == kRomKeyDirectory;
}

}  // namespace

RomEntry RomEntry::immediate(UInt8 key, UInt32 value) {
    RomEntry e;
    e.key = key;
    e.value = value & 0xFFFFFF;
    return e;
}

RomEntry RomEntry::leafOf(UInt8 key, std::vector<UInt32> quadlets) {
    RomEntry e;
    e.key = key;
    e.leaf = std::move(quadlets);
    return e;
}

RomEntry RomEntry::text(const std::string& text) {
    std::vector<UInt32> q{0, 0};  // descriptor type 0 / specifier 0; width, character set and language 0
    // "ABCDE" gives 0x41424344 and 0x45000000. A text whose length is a multiple of four gets no
    // zero after it, and an empty one leaves just the two leading quadlets.
    for (std::size_t i = 0; i < text.size(); i += 4) {
        UInt32 word = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            // The cast to UInt8 keeps a character above 0x7F from being sign-extended over its
            // neighbours in the word.
            const UInt8 c = i + k < text.size() ? static_cast<UInt8>(text[i + k]) : 0;
            word |= UInt32{c} << (24 - 8 * k);
        }
        q.push_back(word);
    }
    return leafOf(kRomKeyTextualDescriptor, std::move(q));
}

RomEntry RomEntry::directoryOf(UInt8 key, RomDirectory directory) {
    RomEntry e;
    e.key = key;
    e.directory = std::make_shared<RomDirectory>(std::move(directory));
    return e;
}

std::vector<UInt32> layOutConfigRom(const BusInfo& info, const RomDirectory& root) {
    // Place every block breadth-first after the root directory.
    std::deque<Block> blocks;
    blocks.push_back(Block{&root, nullptr, kRootDirectoryQuadlet});
    // The first free quadlet: past the root's header and its entries.
    UInt32 cursor = kRootDirectoryQuadlet + 1 + blocks.front().contentLength();
    std::vector<Block> placed;
    std::vector<std::vector<UInt32>> targets;  // per placed directory: start of each entry's block
    while (!blocks.empty()) {
        Block block = blocks.front();
        blocks.pop_front();
        std::vector<UInt32> entryTargets;
        if (block.directory) {
            for (const RomEntry& e : block.directory->entries) {
                if (!pointsAtBlock(e)) {
                    // A filler that keeps targets aligned with the entry index used in the second
                    // pass.
                    entryTargets.push_back(0);
                    continue;
                }
                // A directory entry without a directory falls to the second case and is placed as
                // its leaf, an empty block if that has no quadlets.
                Block child = (e.key & 0xC0) == kRomKeyDirectory && e.directory
                                  ? Block{e.directory.get(), nullptr, cursor}
                                  : Block{nullptr, &e.leaf, cursor};
                entryTargets.push_back(cursor);
                cursor += 1 + child.contentLength();
                blocks.push_back(child);
            }
        }
        placed.push_back(block);
        targets.push_back(std::move(entryTargets));
    }
    // Checked before the image is allocated; the limit also keeps each block length within its
    // 16-bit header field.
    if (cursor * 4 > kConfigRomMaxBytes)
        throw std::invalid_argument("configuration ROM of " + std::to_string(cursor * 4) + " bytes exceeds 1024");

    std::vector<UInt32> rom(cursor, 0);
    for (std::size_t b = 0; b < placed.size(); ++b) {
        const Block& block = placed[b];
        const UInt32 length = block.contentLength();
        UInt32* content = rom.data() + block.start + 1;
        for (UInt32 i = 0; i < length; ++i) {
            if (block.leaf) {
                content[i] = (*block.leaf)[i];
                continue;
            }
            const RomEntry& e = block.directory->entries[i];
            // A pointer counts quadlets from its own entry to the target's header. With two root
            // entries, at quadlets 6 and 7, the first leaf starts at 8, so a pointer in the second
            // entry holds 1.
            const UInt32 value = pointsAtBlock(e) ? targets[b][i] - (block.start + 1 + i) : e.value;
            content[i] = (UInt32{e.key} << 24) | (value & 0xFFFFFF);
        }
        // The CRC is taken after the loop has filled the content, and leaves out the header
        // itself.
        rom[block.start] = (length << 16) | crc16Ieee1212(content, length);
    }

    rom[1] = kBusName1394;
    // The default BusInfo gives 0xE0648002: three capability bits, accuracy 0x64, maxRec 8 and
    // speed code 2.
    rom[2] = (info.irmCapable ? 1u << 31 : 0) | (info.cycleMasterCapable ? 1u << 30 : 0) |
             (info.isochCapable ? 1u << 29 : 0) | (info.busManagerCapable ? 1u << 28 : 0) |
             ((info.cycleClockAccuracy & 0xFF) << 16) | ((info.maxRec & 0xF) << 12) | (info.linkSpeedCode & 0x7);
    rom[3] = static_cast<UInt32>(info.guid >> 32);
    rom[4] = static_cast<UInt32>(info.guid);
    const UInt32 crcLength = std::min<UInt32>(cursor - 1, 0xFF);
    rom[0] = (kBusInfoLength << 24) | (crcLength << 16) | crc16Ieee1212(rom.data() + 1, crcLength);
    return rom;
}

}  // namespace fwsim
