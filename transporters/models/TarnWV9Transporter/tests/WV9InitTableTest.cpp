// The WV9's init-table records: the port byte of the master record and byte 52 of the LQ6 setting record.
#include <vector>

#include "CHB7TrDump.h"
#include "WV9Fixture.h"
#include "WV9Tables.h"

using namespace fwsim;

namespace {

// The TestInitTable constructor passes this same address a second time as a literal for its fourth
// argument, so keep the two equal if either changes.
constexpr UInt64 kPortBase = 0xFFFFE1300000ull;
constexpr UInt64 kLQ6Base = 0xFFFFE2000000ull;

// The buffer is sized from GetSize before GetImage fills it. Taking the family type by reference
// lets one helper serve both the family and the WV9 record, so their images can be compared byte
// by byte.
std::vector<UInt8> masterImage(const CHB7TrDumpMaster& record) {
    std::vector<UInt8> image(record.GetSize());
    record.GetImage(image.data());
    return image;
}

// The master record with the WV9's defaults replaced by `master` and `fast`.
class TestInitTable : public CTarnWV9TrInitTable {
public:
    TestInitTable() : CTarnWV9TrInitTable(CHB7Transporter::kModelVTR05, 1, kPortBase, 0xFFFFE1300000ull, &kLQ6Base,
                                          0xFFFFE0010000ull, 2, 8, 4) {}
    // Swaps the WV9 master record for the plain family one, which has no clock role or fast
    // detection to set.
    void useFamilyMaster() { m_masterRecord = std::make_unique<CHB7TrDumpMaster>(kPortBase); }
};

}  // namespace

TEST(WV9InitTable, TheMasterRecordCarriesTheClockRoleAndFastDetection) {
    CHB7TrDumpMaster family(kPortBase);
    const std::vector<UInt8> base = masterImage(family);
    ASSERT_EQ(base.size(), 10u);
    struct Case {
        bool master;
        bool fast;
        UInt8 set;
        UInt8 clear;
    };
    // Bit 5 (0x20) is master, bit 2 (0x04) slave and bit 6 (0x40) fast detection. A fast slave
    // must therefore show 0x44 and have 0x20 clear.
    const Case cases[] = {
        {true, true, 0x60, 0x04},
        {true, false, 0x20, 0x44},
        {false, true, 0x44, 0x20},
        {false, false, 0x04, 0x60},
    };
    for (const Case& c : cases) {
        CTarnWV9TrDumpMaster record(kPortBase);
        record.SetWordClockMaster(c.master);
        record.SetDetectionFast(c.fast);
        const std::vector<UInt8> image = masterImage(record);
        ASSERT_EQ(image.size(), 10u);
        EXPECT_EQ(image[9] & c.set, c.set) << c.master << c.fast;
        EXPECT_EQ(image[9] & c.clear, 0) << c.master << c.fast;
        // 0x64 covers the three bits the setters own; every other bit of the port byte must equal
        // the family record's.
        EXPECT_EQ(image[9] & ~0x64, base[9] & ~0x64);
        EXPECT_EQ(std::vector<UInt8>(image.begin(), image.begin() + 9), std::vector<UInt8>(base.begin(), base.begin() + 9));
    }
    // A new record is master without fast detection.
    EXPECT_EQ(masterImage(CTarnWV9TrDumpMaster(kPortBase))[9] & 0x64, 0x20);
}

TEST(WV9InitTable, TheLQ6SettingRecordSetsBit5OfByte52Only) {
    CHB7TrDumpLQ6 family(kLQ6Base);
    CTarnWV9TrDumpLQ6 wv9(kLQ6Base);
    std::vector<UInt8> base(family.GetSizeSetting()), image(wv9.GetSizeSetting());
    // Guards the accesses to byte 52 below.
    ASSERT_GT(base.size(), 52u);
    family.GetImageSetting(base.data());
    wv9.GetImageSetting(image.data());
    EXPECT_EQ(image[52], base[52] | 0x20);
    // With byte 52 put back to the family value, comparing the whole images shows that no other
    // byte differs.
    image[52] = base[52];
    EXPECT_EQ(image, base);
}

TEST(WV9InitTable, TheClockSettersNeedTheWV9MasterRecord) {
    TestInitTable table;
    EXPECT_EQ(table.SetWordClockMaster(false), noErr);
    EXPECT_EQ(table.SetDetectionFast(true), noErr);
    // The same setters succeeded just above, so the -50 that follows comes from the type of the
    // record alone.
    table.useFamilyMaster();
    EXPECT_EQ(table.SetWordClockMaster(false), -50);
    EXPECT_EQ(table.SetDetectionFast(true), -50);
}

// The board replays the table at restart: the LQ6's register 0x64 comes back with bit 0x20 set.
TEST_F(WV9Fixture, TheReplayedTableSetsTheLQ6Register0x64Bit) {
    start();
    // The register is zeroed first, so the bit found after the reboot can only come from the
    // replay.
    device().setLQ6Register(0, 0x64, 0x00);
    ASSERT_EQ(transporter->RebootFirmware(), noErr);
    EXPECT_EQ(device().replayFaults(), 0u);
    EXPECT_EQ(device().lq6Register(0, 0x64) & 0x20, 0x20);
}
