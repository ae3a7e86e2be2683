// The IEEE 1212 CRC, the byte-order helpers and the directory views over an image.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>

#include "ConfigROMDirectory.h"
#include "DataConvert.h"
#include "ROMImageBuilder.h"

using namespace wv9test;

namespace {

// Chains the one-quadlet step from 0 over plain values, so the CRC can be tested without a header
// or an attached view.
UInt32 CRCOf(const std::vector<UInt32>& quadlets) {
    UInt32 crc = 0;
    for (UInt32 q : quadlets) crc = CConfigROMDirectoryBase::CalculateCRC(crc, q);
    return crc;
}

}  // namespace

// Because the CRC starts from 0, a zero quadlet leaves it at 0, the same result as for an empty
// list.
TEST(ConfigROMCRC, KnownBlocksGiveTheirCRC) {
    struct Case {
        std::vector<UInt32> quadlets;
        UInt32 crc;
    } cases[] = {
        {{}, 0x0000},
        {{0x00000000}, 0x0000},
        // "1234" and "12345678": CRC-16/XMODEM, the same polynomial and start over the same bytes.
        {{0x31323334}, 0xD789},
        {{0x31323334, 0x35363738}, 0x9015},
        {{0xFFFFFFFF}, 0x99CF},
    };
    for (const Case& c : cases) EXPECT_EQ(CRCOf(c.quadlets), c.crc) << c.quadlets.size();
}

TEST(ConfigROMCRC, MatchesTheBitSerialCRCOverTheQuadletsBytes) {
    // The fixed seed makes each run test the same blocks, so a failure can be repeated.
    std::mt19937 random(1212);
    for (int run = 0; run < 32; ++run) {
        // One to 16 quadlets; the empty block is covered by the known values above.
        std::vector<UInt32> quadlets(1 + random() % 16);
        for (UInt32& q : quadlets) q = static_cast<UInt32>(random());
        EXPECT_EQ(CRCOf(quadlets), ReferenceCRC(quadlets));
    }
}

TEST(ConfigROMCRC, ADirectoryWithCRCLengthZeroHasCRCZero) {
    // The header claims no quadlets, so the four bytes after it lie in the view but not under the
    // CRC. The old CRC 0x1234 must still be replaced, by 0.
    UInt8 block[8] = {0x00, 0x00, 0x12, 0x34, 0xDE, 0xAD, 0xBE, 0xEF};
    CTextualDescriptor leaf;
    ASSERT_TRUE(leaf.Attach(block, sizeof block));
    EXPECT_EQ(leaf.CalculateCRC(), 0u);
    EXPECT_TRUE(leaf.UpdateCRC());
    EXPECT_EQ(block[2], 0);
    EXPECT_EQ(block[3], 0);
}

TEST(DataConvert, ReadsAndStoresBothByteOrders) {
    const UInt8 bytes[4] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(DataConvert::Get2M(bytes), 0x1234u);
    EXPECT_EQ(DataConvert::Get2I(bytes), 0x3412u);
    EXPECT_EQ(DataConvert::Get3M(bytes), 0x123456u);
    EXPECT_EQ(DataConvert::Get3I(bytes), 0x563412u);
    EXPECT_EQ(DataConvert::Get4M(bytes), 0x12345678u);
    EXPECT_EQ(DataConvert::Get4I(bytes), 0x78563412u);

    // The value 0x55667788 has four different bytes, so both the order and the bytes kept can be
    // seen: the 2-byte forms store only 0x77 and 0x88, the low half.
    struct Case {
        void (*set)(UInt8*, UInt32);
        std::array<UInt8, 5> stored;  // the fifth byte shows nothing is written past the width
    } cases[] = {
        {DataConvert::Set2M, {0x77, 0x88, 0xEE, 0xEE, 0xEE}}, {DataConvert::Set3M, {0x66, 0x77, 0x88, 0xEE, 0xEE}},
        {DataConvert::Set4M, {0x55, 0x66, 0x77, 0x88, 0xEE}}, {DataConvert::Set2I, {0x88, 0x77, 0xEE, 0xEE, 0xEE}},
        {DataConvert::Set3I, {0x88, 0x77, 0x66, 0xEE, 0xEE}}, {DataConvert::Set4I, {0x88, 0x77, 0x66, 0x55, 0xEE}},
    };
    for (const Case& c : cases) {
        std::array<UInt8, 5> out;
        out.fill(0xEE);
        c.set(out.data(), 0x55667788);
        EXPECT_EQ(out, c.stored);
    }
}

TEST(ConfigROMDirectory, AttachRefusesAStructureThatDoesNotFitAndAnswersAsEmpty) {
    // The header counts 2 entries, so 2 * 4 + 4 = 12 bytes are needed. Length 3 is too short even
    // for the header, and 11 misses the end by one byte.
    UInt8 block[12] = {0x00, 0x02, 0, 0, 0xC7, 0, 0, 1, 0x81, 0, 0, 2};
    struct Case {
        UInt32 length;
        bool attached;
    } cases[] = {{0, false}, {3, false}, {11, false}, {12, true}};
    for (const Case& c : cases) {
        CRootDirectory root;
        EXPECT_EQ(root.Attach(block, c.length), c.attached) << c.length;
        UInt32 value = 0;
        EXPECT_EQ(root.Search(kKeyModuleDirectory, &value, nullptr), c.attached) << c.length;
        EXPECT_EQ(root.UpdateCRC(), c.attached) << c.length;
    }
    CRootDirectory none;
    // A null address counts as length 0 whatever length is passed, so the claimed 12 bytes are
    // never read.
    EXPECT_FALSE(none.Attach(nullptr, 12));
    EXPECT_EQ(none.GetModuleInfoPtr(), nullptr);
}

TEST(ConfigROMDirectory, SearchFindsTheFirstEntryWithTheKey) {
    // Entries 2 and 3 share the key 0xC7 with values 2 and 9, so the value found tells which of
    // them was taken. Entry 1 has another key and must be skipped.
    UInt8 block[16] = {0x00, 0x03, 0, 0, 0x03, 0x4C, 0x7E, 0x15, 0xC7, 0, 0, 2, 0xC7, 0, 0, 9};
    CRootDirectory root;
    ASSERT_TRUE(root.Attach(block, 16));
    UInt32 value = 0;
    UInt8* entry = nullptr;
    ASSERT_TRUE(root.Search(kKeyModuleDirectory, &value, &entry));
    EXPECT_EQ(value, 2u);
    EXPECT_EQ(entry, block + 8);
    // Two quadlets after the entry is the end of the block, which lies outside what was attached.
    EXPECT_EQ(root.GetModuleInfoPtr(), nullptr);
    // The same directory with 8 more bytes behind it: the target at 8 + 2 * 4 = 16 now lies inside
    // the view. Attaching again replaces the old bounds.
    UInt8 longer[24] = {};
    std::memcpy(longer, block, 16);
    ASSERT_TRUE(root.Attach(longer, 24));
    EXPECT_EQ(root.GetModuleInfoPtr(), longer + 16);
}

TEST(ConfigROMDirectory, TheBusInfoBlockTakesItsLengthsFromItsFirstTwoBytes) {
    auto image = BuildImage({});
    image[1] = 0x7F;  // the CRC covers far more than the image holds
    CBusInfoBlock busInfo;
    ASSERT_TRUE(busInfo.Attach(image.data(), 512));
    EXPECT_EQ(busInfo.GetLength(), 4u);
    EXPECT_EQ(busInfo.GetByteSize(), 20u);
    EXPECT_EQ(busInfo.GetCRCLength(), 0x7Fu);
    // The count includes the header's 4 bytes on top: 127 * 4 + 4 = 512 fits exactly, while 255 *
    // 4 + 4 = 1024 does not.
    EXPECT_TRUE(busInfo.UpdateCRC());  // 127 quadlets after the header still lie inside 512 bytes
    image[1] = 0xFF;
    EXPECT_FALSE(busInfo.UpdateCRC());
    EXPECT_EQ(busInfo.CalculateCRC(), 0u);
}

TEST(ConfigROMDirectory, AModuleDirectoryOfThreeEntriesRefusesTheModelIDAndTheName) {
    auto image = BuildImage({.moduleEntries = 3});
    const auto before = image;
    CModuleInfoDirectory module;
    // Attaching succeeds, since the directory itself fits. The refusals below come from its size
    // of 16 bytes, less than the 20 that four entries need.
    ASSERT_TRUE(module.Attach(image.data() + kModuleAt, 512 - kModuleAt));
    EXPECT_EQ(module.GetModelStringPtr(), nullptr);
    EXPECT_FALSE(module.SetModelID(0x654321));
    EXPECT_EQ(image, before);
}

TEST(ConfigROMDirectory, SetModelIDWritesEntryThreesValueAndTheCRC) {
    auto image = BuildImage({.moduleID = 0x000001});
    CModuleInfoDirectory module;
    ASSERT_TRUE(module.Attach(image.data() + kModuleAt, 512 - kModuleAt));
    // The top byte 0xAB lies above the 24 bits of the value and must not spill into the key byte.
    EXPECT_TRUE(module.SetModelID(0xAB654321));
    // Comparing with a freshly built image checks the id, the CRC and that no other byte moved,
    // all at once.
    EXPECT_EQ(image, BuildImage({.moduleID = 0x654321}));
    EXPECT_EQ(module.GetModelStringPtr(), image.data() + LeafAt({}));
}
