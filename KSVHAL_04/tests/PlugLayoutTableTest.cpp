// The plug layout table: its image parsed as the device lays it out, tables that lie about their lengths
// refused without a read past the image, the current layout, the first layout for a rate, and the current
// layout's init entries as the device's configuration space receives them.
#include <vector>

#include "KsvLayoutFixture.h"

using namespace fwsim;
using namespace fwsim::traffic;

namespace {

// One layout: an ISP type entry of 5 quadlets (two 16-bit values), a VTR type entry, one sync source offset,
// no group or output offsets; 0x50 bytes.
std::vector<UInt32> ExampleTable() {
    return {1,          0,          0x18,       1,          0x00000005, 0x00020000, 0x81060000, 2,
            0x12345678, 0x0C,       1,          0x00040000, 0x00060003, 8,          1,          0x40,
            4,          0,          4,          0};
}

std::vector<UInt8> Image(const std::vector<UInt32>& quadlets) {
    std::vector<UInt8> bytes;
    for (UInt32 q : quadlets) {
        const std::vector<UInt8> b = BytesOf({q});
        bytes.insert(bytes.end(), b.begin(), b.end());
    }
    return bytes;
}

OSStatus Parse(CPlugLayoutTable& table, const std::vector<UInt8>& image) {
    return table.ParseDataBlock(image.data(), static_cast<UInt32>(image.size()), image.data());
}

}  // namespace

TEST(PlugLayoutTable, TheExampleTableParsesIntoOneLayout) {
    const std::vector<UInt8> image = Image(ExampleTable());
    ASSERT_EQ(image.size(), 0x50u);
    CPlugLayoutTable table;
    ASSERT_EQ(Parse(table, image), noErr);
    EXPECT_EQ(table.GetNumPlugLayouts(), 1u);
    EXPECT_EQ(table.GetMaxNumISPs(), 2u);
    EXPECT_EQ(table.GetMaxNumVTRs(), 4u);
    UInt32 min = 9, max = 9;
    table.GetMinMaxSyncSourceOffsets(&min, &max);
    EXPECT_EQ(min, 0x40u);
    EXPECT_EQ(max, 0x40u);
    table.GetMinMaxSyncGroupOffsets(&min, &max);
    EXPECT_EQ(max, 0u);
    // Parsed, but nothing current until it is chosen.
    EXPECT_EQ(table.GetCurrentPlugLayout(), nullptr);
    UInt32 id = 0;
    EXPECT_EQ(table.GetSyncOutID(&id), kTarnBadState);
}

TEST(PlugLayoutTable, SectionLengthsFindTheNextSectionsAndEntries) {
    // The sync source section holds 8 surplus bytes: the group section is read after them.
    std::vector<UInt32> q = ExampleTable();
    q[13] = 16;
    q.insert(q.begin() + 16, {0xDEADBEEF, 0xDEADBEEF});
    q[18] = 8;  // group section: one offset
    q[19] = 1;
    q.insert(q.begin() + 20, 0x30);
    CPlugLayoutTable table;
    ASSERT_EQ(Parse(table, Image(q)), noErr);
    UInt32 min = 0, max = 0;
    table.GetMinMaxSyncGroupOffsets(&min, &max);
    EXPECT_EQ(min, 0x30u);
    EXPECT_EQ(max, 0x30u);

    // An ISP type entry whose length byte says 6 puts the next entry 24 bytes on, whatever its values say.
    q = ExampleTable();
    q[2] = 0x34;
    q[3] = 2;
    q[4] = 0x00000006;
    q[7] = 0;  // no values
    q[8] = 0xFFFFFFFF;
    q.insert(q.begin() + 9, {0xFFFFFFFF, 0x00000004, 0x00010007, 0x01060000, 0});
    ASSERT_EQ(Parse(table, Image(q)), noErr);
    EXPECT_EQ(table.GetMaxNumISPs(), 8u);  // the second entry: start 7, one plug
}

TEST(PlugLayoutTable, ATableThatLiesAboutItsLengthsIsRefusedAndLeftEmpty) {
    struct Case {
        const char* what;
        std::size_t quadlet;
        UInt32 value;
    };
    const Case cases[] = {
        {"a second layout past the end", 0, 2},
        {"more ISP type entries than bytes", 3, 100},
        {"an ISP type entry of no length", 4, 0x00000000},
        {"an ISP type entry shorter than its fields", 4, 0x00000003},
        {"an ISP type entry past the end", 4, 0x00000040},
        {"16-bit values past the end", 7, 0x7FFFFFFF},
        {"more VTR type entries than bytes", 10, 100},
        {"a sync source section past the end", 13, 0x1000},
        {"a sync source section shorter than its offsets", 13, 4},
        {"more group offsets than bytes", 17, 50},
        {"more output offsets than bytes", 19, 1},
    };
    CPlugLayoutTable table;
    for (const Case& c : cases) {
        std::vector<UInt32> q = ExampleTable();
        q[c.quadlet] = c.value;
        ASSERT_EQ(Parse(table, Image(ExampleTable())), noErr);
        ASSERT_EQ(table.SetCurrentPlugLayout(0), noErr);
        EXPECT_EQ(Parse(table, Image(q)), paramErr) << c.what;
        EXPECT_EQ(table.GetNumPlugLayouts(), 0u) << c.what;
        EXPECT_EQ(table.GetCurrentPlugLayout(), nullptr) << c.what;
    }
    // Cut short anywhere, the image is refused.
    const std::vector<UInt8> whole = Image(ExampleTable());
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const std::vector<UInt8> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_EQ(Parse(table, cut), paramErr) << length;
    }
    EXPECT_EQ(Parse(table, Image({0})), kTarnBadState);
}

TEST(PlugLayoutTable, SyncOffsetsSpanEveryLayoutAndALayoutWithoutCountsAsZero) {
    // Layouts with sync source offsets {0x40, 0x80} and {0x20}, then one with none.
    auto layout = [](std::vector<UInt32> sources) {
        std::vector<UInt32> q = {0, 4, 0, 4, 0, 4 + 4 * static_cast<UInt32>(sources.size()),
                                 static_cast<UInt32>(sources.size())};
        q.insert(q.end(), sources.begin(), sources.end());
        q.insert(q.end(), {4, 0, 4, 0});
        return q;
    };
    std::vector<UInt32> q = {2};
    for (const auto& l : {layout({0x40, 0x80}), layout({0x20})}) q.insert(q.end(), l.begin(), l.end());
    CPlugLayoutTable table;
    ASSERT_EQ(Parse(table, Image(q)), noErr);
    UInt32 min = 0, max = 0;
    table.GetMinMaxSyncSourceOffsets(&min, &max);
    EXPECT_EQ(min, 0x20u);
    EXPECT_EQ(max, 0x80u);
    q[0] = 3;
    const std::vector<UInt32> none = layout({});
    q.insert(q.end(), none.begin(), none.end());
    ASSERT_EQ(Parse(table, Image(q)), noErr);
    table.GetMinMaxSyncSourceOffsets(&min, &max);
    EXPECT_EQ(min, 0u);
    EXPECT_EQ(max, 0x80u);
}

class PlugLayoutsOnDevice : public KsvLayoutFixture {};

TEST_F(PlugLayoutsOnDevice, TheDevicesTwoLayoutsAndTheFirstForARate) {
    EXPECT_EQ(table.GetNumPlugLayouts(), 2u);
    EXPECT_EQ(table.GetMaxNumISPs(), ksv::kIspCount);
    EXPECT_EQ(table.GetMaxNumVTRs(), ksv::kVtrCount);
    struct Case {
        UInt32 rate;
        OSStatus status;
        UInt32 layout;
    };
    for (const Case& c : {Case{44100, noErr, 0}, Case{48000, noErr, 0}, Case{96000, noErr, 1},
                          Case{88200, noErr, 1}, Case{32000, paramErr, 0}}) {
        UInt32 index = 7;
        EXPECT_EQ(table.FirstPlugLayoutSupportingSFC(index, c.rate), c.status) << c.rate;
        EXPECT_EQ(index, c.layout) << c.rate;
    }

    // Index = count: no layout current, and every question answers -18 (a port: none).
    EXPECT_EQ(table.SetCurrentPlugLayout(table.GetNumPlugLayouts()), kTarnBadState);
    EXPECT_EQ(table.GetCurrentPlugLayout(), nullptr);
    UInt32 count = 9;
    EXPECT_EQ(table.GetMaxIsochChannels(false, &count), kTarnBadState);
    EXPECT_EQ(count, 9u);
    EXPECT_EQ(table.GetISPFromIsochID(false, 0), nullptr);
    UInt32 size = 0;
    table.SetInitEntryAbsoluteAddress(ksv_at::kRecord);
    EXPECT_EQ(table.CreateInitEntryTable(&t(), size), kTarnBadState);
    EXPECT_TRUE(dev().log().empty());
}

TEST_F(PlugLayoutsOnDevice, LayoutsRouteStreamsAndSequencesByDirection) {
    UInt32 count = 0;
    EXPECT_EQ(table.GetMaxIsochChannels(false, &count), noErr);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(table.GetMaxIsochChannels(true, &count), noErr);
    EXPECT_EQ(count, 4u);
    UInt32 ispIndex = 0;
    EXPECT_EQ(table.GetISPIXFromIsochID(true, 1, &ispIndex), noErr);
    EXPECT_EQ(ispIndex, 3u);
    EXPECT_EQ(table.GetISPFromIsochID(true, 4), nullptr);
    // The transmitted stream 0 carries the four audio connection points and one MIDI.
    EXPECT_EQ(table.GetNumSequences(false, 0, 0, &count), noErr);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(table.GetNumSequences(false, 0, 1, &count), noErr);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(table.GetNumSequences(false, 2, 0, &count), paramErr);
    char name[16] = {};
    EXPECT_EQ(table.GetSequenceInfo_Name(true, 0, 0, 2, 0, name, sizeof name), noErr);
    EXPECT_STREQ(name, "Analog 3");
    EXPECT_EQ(table.GetSequenceInfo_Name(false, 0, 1, 0, 0, name, sizeof name), noErr);
    EXPECT_STREQ(name, "MIDI Out");
    std::vector<UInt32> types;
    EXPECT_EQ(table.GetSequenceTypeList(true, 0, types), noErr);
    EXPECT_EQ(types, (std::vector<UInt32>{0, 1}));
    bool input = false;
    EXPECT_EQ(vtrs.GetVTRAt(2)->GetVTRDirection(input), noErr);
    EXPECT_TRUE(input);
    EXPECT_EQ(vtrs.GetVTRAt(6)->GetVTRDirection(input), noErr);
    EXPECT_FALSE(input);
}

TEST_F(PlugLayoutsOnDevice, TheCurrentLayoutWritesItsVtrEntriesThenItsIspEntriesBackToBack) {
    // In the bank, after its header.
    const UInt64 at = ksv::configurationRegister(ksv::kShippedBankOffset + 20);
    table.SetInitEntryAbsoluteAddress(at);
    UInt32 size = 0;
    ASSERT_EQ(table.CreateInitEntryTable(&t(), size), noErr);
    // VTR entries: 4, 1, 4 and 1 quadlets behind their headers; ISP entries: 2 and 4 records of 8 bytes.
    EXPECT_EQ(size, (8 + 16) + (8 + 4) + (8 + 16) + (8 + 4) + (8 + 16) + (8 + 32));
    const TransactionLog& log = dev().log();
    ASSERT_EQ(log.size(), 10u + 4u + 6u + 2u);
    const UInt32 vtrLoad = ksv::kSpaces[ksv::kCoreSpace].offset + ksv::kVtrArea;
    const UInt32 ispLoad = ksv::kSpaces[ksv::kCoreSpace].offset + ksv::kIspArea;
    EXPECT_EQ(log[0], writeBlock(at + 8, BytesOf({0x00000001})));  // detached, ISP 0, subformat 1
    EXPECT_EQ(log[3], writeBlock(at + 20, BytesOf({0x00000001})));
    EXPECT_EQ(log[4], writeBlock(at, BytesOf({0x00000010, vtrLoad})));
    EXPECT_EQ(log[5], writeBlock(at + 32, BytesOf({0x00000005})));  // the MIDI connection point
    EXPECT_EQ(log[6], writeBlock(at + 24, BytesOf({0x00000004, vtrLoad + 4 * ksv::kVtrBlockBytes})));
    EXPECT_EQ(log[16], writeBlock(at + 72, BytesOf({0x01000010, ispLoad})));
    EXPECT_EQ(log[21], writeBlock(at + 96, BytesOf({0x01000020, ispLoad + 2 * ksv::kIspBlockBytes})));
}
