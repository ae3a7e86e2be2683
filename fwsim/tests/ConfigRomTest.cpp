// Configuration ROMs built from a description: layout, lengths, offsets and IEEE 1212 CRCs.
#include <gtest/gtest.h>

#include <random>

#include "fwsim/rom/Crc16.h"
#include "fwsim/rom/RomDescription.h"

using namespace fwsim;

namespace {

// Bit-serial CRC-16 with the CCITT polynomial over the big-endian bytes, an independent form of IEEE 1212's.
UInt16 referenceCrc(const std::vector<UInt32>& quadlets) {
    UInt16 crc = 0;
    for (UInt32 q : quadlets)
        for (int byte = 3; byte >= 0; --byte) {
            // Each byte enters at the top of the register, highest bit first, and a 1 shifted out
            // folds the polynomial in. From zero, the byte 0x01 gives 0x0100, seven shifts make it
            // 0x8000, and the eighth leaves 0x1021.
            crc ^= static_cast<UInt16>(((q >> (8 * byte)) & 0xFF) << 8);
            for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? static_cast<UInt16>((crc << 1) ^ 0x1021) : static_cast<UInt16>(crc << 1);
        }
    return crc;
}

RomDescription sampleDescription() {
    RomDescription d;
    d.busInfo.guid = 0x4C7E150012345678ull;
    d.busInfo.maxRec = 8;
    d.vendorId = 0x4C7E15;
    d.vendorName = "Velmor";
    d.modelId = 0x000042;
    d.modelName = "Test Node";
    UnitDescription unit;
    unit.specifierId = 0x4C7E15;
    unit.softwareVersion = 0xFFFFFF;
    unit.tarnVendor = 0x4C7E15;
    unit.tarnModel = 0xF00007;
    unit.tarnModelText = "Tarn";
    d.units.push_back(unit);
    return d;
}

// The quadlet that a directory entry at `index` points to.
std::size_t target(const std::vector<UInt32>& rom, std::size_t index) { return index + (rom[index] & 0xFFFFFF); }

// A block's header holds its length in quadlets, itself not counted, in the upper half and the CRC
// of those quadlets in the lower half. The bounds check comes first so that the CRC never reads
// past the ROM. A failed ASSERT leaves only this helper; the calling test goes on.
void expectBlockCrc(const std::vector<UInt32>& rom, std::size_t header) {
    const std::size_t length = rom[header] >> 16;
    ASSERT_LE(header + 1 + length, rom.size());
    EXPECT_EQ(rom[header] & 0xFFFF, crc16Ieee1212(rom.data() + header + 1, length)) << "block at " << header;
}

}  // namespace

TEST(ConfigRomCrc, MatchesTheBitSerialCcittCrcOverBusBytes) {
    // The fixed seed gives the same data on each run, so a failure can be repeated. Lengths run
    // from 1 to 12 quadlets.
    std::mt19937 random(1394);
    for (int run = 0; run < 20; ++run) {
        std::vector<UInt32> data(1 + random() % 12);
        for (UInt32& q : data) q = static_cast<UInt32>(random());
        EXPECT_EQ(crc16Ieee1212(data.data(), data.size()), referenceCrc(data));
    }
}

TEST(ConfigRomBuilder, LaysOutBusInfoBlockRootDirectoryAndUnitWithValidCrcs) {
    const std::vector<UInt32> rom = buildConfigRom(sampleDescription());
    ASSERT_GE(rom.size(), 6u);
    EXPECT_EQ(rom[0] >> 24, 4u);                    // bus-info length
    // The field has 8 bits, so it can cover at most 255 quadlets after the first.
    EXPECT_EQ((rom[0] >> 16) & 0xFF, rom.size() - 1);  // CRC covers the rest of the ROM
    EXPECT_EQ(rom[0] & 0xFFFF, crc16Ieee1212(rom.data() + 1, rom.size() - 1));
    // These are the ASCII characters "1394", the bus name.
    EXPECT_EQ(rom[1], 0x31333934u);
    EXPECT_EQ((rom[2] >> 12) & 0xF, 8u);            // max_rec
    EXPECT_EQ(rom[3], 0x4C7E1500u);
    EXPECT_EQ(rom[4], 0x12345678u);
    // The header and the four bus-info quadlets fill indexes 0 to 4, so the root directory starts
    // at 5.
    expectBlockCrc(rom, 5);

    // Root: vendor, its name, capabilities, model, its name, unique id leaf, unit directory.
    ASSERT_EQ(rom[5] >> 16, 7u);
    // The top byte of an entry is its key, and the two highest bits of that say what the other 24
    // bits are: 0x03 and 0x17 hold a value, 0x81 and 0x8D the offset of a leaf, 0xD1 the offset of
    // a directory.
    EXPECT_EQ(rom[6], 0x034C7E15u);
    EXPECT_EQ(rom[7] >> 24, 0x81u);
    EXPECT_EQ(rom[8], 0x0C0083C0u);
    EXPECT_EQ(rom[9], 0x17000042u);
    EXPECT_EQ(rom[10] >> 24, 0x81u);
    EXPECT_EQ(rom[11] >> 24, 0x8Du);
    EXPECT_EQ(rom[12] >> 24, 0xD1u);

    // Offsets count in quadlets from the entry itself, not from the start of the directory, so the
    // leaf is at 7 plus the low 24 bits of rom[7].
    const std::size_t vendorLeaf = target(rom, 7);
    expectBlockCrc(rom, vendorLeaf);
    EXPECT_EQ(rom[vendorLeaf] >> 16, 4u);  // type/specifier, language, "Velm", "or\0\0"
    EXPECT_EQ(rom[vendorLeaf + 3], 0x56656C6Du);
    EXPECT_EQ(rom[vendorLeaf + 4], 0x6F720000u);

    const std::size_t uniqueId = target(rom, 11);
    expectBlockCrc(rom, uniqueId);
    EXPECT_EQ(rom[uniqueId + 1], 0x4C7E1500u);
    EXPECT_EQ(rom[uniqueId + 2], 0x12345678u);

    const std::size_t unit = target(rom, 12);
    expectBlockCrc(rom, unit);
    // Four entries hold values and the fifth points to the text leaf of the unit's model name.
    ASSERT_EQ(rom[unit] >> 16, 5u);
    EXPECT_EQ(rom[unit + 1], 0x124C7E15u);
    EXPECT_EQ(rom[unit + 2], 0x13FFFFFFu);
    EXPECT_EQ(rom[unit + 3], 0x384C7E15u);
    EXPECT_EQ(rom[unit + 4], 0x39F00007u);
    EXPECT_EQ(rom[unit + 5] >> 24, 0x81u);
    expectBlockCrc(rom, target(rom, unit + 5));
}

TEST(ConfigRomBuilder, RefusesARomLargerThanOneKilobyte) {
    RomDescription d = sampleDescription();
    // The name alone takes 1100 bytes, more than the 1024 that 256 quadlets can hold.
    d.modelName = std::string(1100, 'x');
    EXPECT_THROW(buildConfigRom(d), std::invalid_argument);
}
