// The sync space on the simulated KSV device: a sync output followed to its source, rate and sync-mode changes
// as the device receives them (each register write followed by its element's init entry), the init entries
// byte for byte, the live period count and error, and sync blocks that lie outside the core block.
#include <vector>

#include "KsvLayoutFixture.h"

using namespace fwsim;
using namespace fwsim::traffic;

namespace {

// Sync register offsets count from the start of the core space, so the core's own window offset is
// added to get the load address an init entry carries.
const UInt32 kCore = ksv::kSpaces[ksv::kCoreSpace].offset;
// Load addresses of the sync blocks (offsets in the register window).
const UInt32 kSourceLoad0 = kCore + ksv::syncSourceRegister(0, 0);
const UInt32 kSourceLoad1 = kCore + ksv::syncSourceRegister(1, 0);
const UInt32 kGroupLoad = kCore + ksv::syncGroupRegister(0);
const UInt32 kOutputLoad = kCore + ksv::syncOutputRegister(0);

// Tests here work on the sync space the base fixture provides. The setters need the entries in
// place, so most tests call layOut() first; a test that leaves it out sees them fail with
// paramErr.
class SyncSpace : public KsvLayoutFixture {
protected:
    // The sync entries laid out in the bank: output, group, source.
    void layOut() {
        sync.SetInitEntryAbsoluteAddress(kEntries);
        UInt32 written = 0;
        ASSERT_EQ(sync.CreateInitEntryTable(&t(), written, 0), noErr);
        // Three entries of 12 bytes: header, load address and one data quadlet. The output's entry
        // is at kEntries, the group's at +12 and the source's at +24, which the expected logs
        // below rely on.
        ASSERT_EQ(written, 36u);
        // The log restarts here so that a test's expected traffic holds its own writes and not the
        // table's.
        dev().clearLog();
    }
    static constexpr UInt64 kEntries = ksv::configurationRegister(ksv::kShippedBankOffset + 20);
    // Register writes go to full bus addresses, while the entries name the same blocks by window
    // offset, hence these helpers beside the load constants.
    static UInt64 src(UInt32 index, UInt32 reg) { return ksv::coreRegister(ksv::syncSourceRegister(index, reg)); }
    static UInt64 grp(UInt32 reg) { return ksv::coreRegister(ksv::syncGroupRegister(reg)); }
};

}  // namespace

TEST_F(SyncSpace, TheDevicesBlocksAndTheChainOfItsOutput) {
    EXPECT_EQ(sync.GetNumSyncSources(), 2u);
    EXPECT_EQ(sync.GetNumSyncGroups(), 1u);
    EXPECT_EQ(sync.GetNumSyncOutputs(), 1u);
    UInt32 value = 0;
    EXPECT_EQ(sync.GetSynchSrcSFC(0, &value), noErr);
    EXPECT_EQ(value, 48000u);
    EXPECT_EQ(sync.GetSYTSynchChannelID(0, &value), noErr);
    // A locally clocked output has no channel and reports all ones with noErr, whereas asking for
    // its delay is an error.
    EXPECT_EQ(value, 0xFFFFFFFFu);
    EXPECT_EQ(sync.GetSYTSynchOutputDelay(0, &value), kTarnBadState);
    EXPECT_EQ(sync.GetSynchSrcSFC(1, &value), memFullErr);  // no such output
    UInt32 ix = 9;
    // The index comes back through ix. A failed search leaves it at the number of sources, 2 here,
    // so the pointer has to be checked before ix is used.
    ASSERT_NE(sync.FindSyncSrc(CSyncSrc::SYNC_SRC_MODE_SYT_SYNC, ix), nullptr);
    EXPECT_EQ(ix, 1u);
    EXPECT_EQ(sync.FindSyncSrc(5, ix), nullptr);
    EXPECT_EQ(ix, 2u);
    // Every answer above came from the parsed blocks, without a bus transaction.
    EXPECT_TRUE(dev().log().empty());
}

TEST_F(SyncSpace, TheInitEntriesOfOutputGroupAndSelectedSource) {
    sync.SetInitEntryAbsoluteAddress(kEntries);
    UInt32 written = 0;
    ASSERT_EQ(sync.CreateInitEntryTable(&t(), written, 0), noErr);
    // The header's top byte tells output (4), group (3) and source (2) apart. A source's data
    // holds the rate bits in the upper half and the ISP id in the lower: 0x00040000 is 48000 Hz,
    // id 0.
    EXPECT_EQ(dev().log(), (TransactionLog{writeBlock(kEntries, BytesOf({0x04000004, kOutputLoad, 0})),
                                           writeBlock(kEntries + 12, BytesOf({0x03000004, kGroupLoad, 0})),
                                           writeBlock(kEntries + 24, BytesOf({0x02000004, kSourceLoad0, 0x00040000}))}));
}

TEST_F(SyncSpace, ARateChangeWritesTheGroupsSelectionBeforeTheSourcesRate) {
    layOut();
    // Rates are single bits: 0x02 is 44100, 0x04 is 48000, 0x08 is 88200 and 0x10 is 96000. The
    // selection is written even though it was 0 already.
    ASSERT_EQ(sync.SetSFC(0, 44100, &t()), noErr);
    EXPECT_EQ(dev().log(), (TransactionLog{writeQuadlet(grp(ksv::kSyncGroupCurrentSel), 0),
                                           writeBlock(kEntries + 12, BytesOf({0x03000004, kGroupLoad, 0})),
                                           writeQuadlet(src(0, ksv::kSyncSrcSfc), 0x00000002),
                                           writeBlock(kEntries + 24, BytesOf({0x02000004, kSourceLoad0, 0x00020000}))}));
    dev().clearLog();
    // Refusal comes before the first write, so neither the registers nor the entries change.
    EXPECT_EQ(sync.SetSFC(0, 22050, &t()), paramErr);
    EXPECT_EQ(sync.SetSFC(0, 192000, &t()), paramErr);  // listed, but no source supports it
    EXPECT_TRUE(dev().log().empty());
}

TEST_F(SyncSpace, SytSyncSetsTheSourcesIspAndRateThenSelectsItAndLocalSyncComesBack) {
    layOut();
    // The group's selection is written last, when source 1 already has its ISP id and rate. The
    // table has one source slot, so the entry at +24 now loads source 1's block instead of source
    // 0's. Its first write already shows rate 0x0004, because source 1 stood at 48000 Hz
    // beforehand.
    ASSERT_EQ(sync.SetSYTSync(0, 3, &t()), noErr);
    EXPECT_EQ(dev().log(), (TransactionLog{writeQuadlet(src(1, ksv::kSyncSrcSytIspId), 3),
                                           writeBlock(kEntries + 24, BytesOf({0x02000004, kSourceLoad1, 0x00040003})),
                                           writeQuadlet(src(1, ksv::kSyncSrcSfc), 0x00000004),
                                           writeBlock(kEntries + 24, BytesOf({0x02000004, kSourceLoad1, 0x00040003})),
                                           writeQuadlet(grp(ksv::kSyncGroupCurrentSel), 1),
                                           writeBlock(kEntries + 12, BytesOf({0x03000004, kGroupLoad, 1}))}));
    UInt32 value = 0;
    EXPECT_EQ(sync.GetSYTSynchChannelID(0, &value), noErr);
    EXPECT_EQ(value, 3u);
    EXPECT_EQ(sync.GetSYTSynchOutputDelay(0, &value), noErr);
    EXPECT_EQ(value, 0x100u);
    bool error = false;
    dev().setSyncOutError(0x4);
    EXPECT_EQ(sync.GetSYTSynchOutError(0, &error, &t()), noErr);
    EXPECT_TRUE(error);

    dev().clearLog();
    // Same order on the way back: source 0 gets its rate and takes over the entry slot, then the
    // group selects it. The lower half of the data is 0 again, as source 0 has no ISP id set.
    ASSERT_EQ(sync.SetLocalSync(0, &t()), noErr);
    EXPECT_EQ(dev().log(), (TransactionLog{writeQuadlet(src(0, ksv::kSyncSrcSfc), 0x00000004),
                                           writeBlock(kEntries + 24, BytesOf({0x02000004, kSourceLoad0, 0x00040000})),
                                           writeQuadlet(grp(ksv::kSyncGroupCurrentSel), 0),
                                           writeBlock(kEntries + 12, BytesOf({0x03000004, kGroupLoad, 0}))}));
    // Locally clocked, the error is not read.
    dev().clearLog();
    // The device still has the error bits set from above, yet the call sets the flag to false by
    // itself.
    EXPECT_EQ(sync.GetSYTSynchOutError(0, &error, &t()), noErr);
    EXPECT_FALSE(error);
    EXPECT_TRUE(dev().log().empty());
}

TEST_F(SyncSpace, ThePeriodCountFollowsTheSelectedSourcesRate) {
    layOut();
    struct Case {
        UInt32 rate;
        UInt32 count;
    };
    // The count is a whole number shifted left by 8, and it falls as the rate rises: 24576000 /
    // 48000 = 512 (0x20000), / 96000 = 256, and / 44100 = 557.28, kept as 557 without its
    // fraction.
    for (const Case& c : {Case{48000, 0x20000}, Case{44100, 557u << 8}, Case{96000, 256u << 8}}) {
        ASSERT_EQ(sync.SetSynchSrcSFC(0, c.rate, &t()), noErr);
        UInt32 count = 0;
        EXPECT_EQ(sync.GetSyncOutSamplePeriod(0, &count, &t()), noErr);
        EXPECT_EQ(count, c.count) << c.rate;
    }
}

TEST_F(SyncSpace, SetSynchSrcSFCSwitchesASytOutputToItsLocalSourceFirst) {
    layOut();
    ASSERT_EQ(sync.SetSYTSync(0, 2, &t()), noErr);
    dev().clearLog();
    // Selecting source 0 first makes the rate land on the local source; source 1 gets no write and
    // keeps its own settings.
    ASSERT_EQ(sync.SetSynchSrcSFC(0, 88200, &t()), noErr);
    EXPECT_EQ(dev().log(), (TransactionLog{writeQuadlet(grp(ksv::kSyncGroupCurrentSel), 0),
                                           writeBlock(kEntries + 12, BytesOf({0x03000004, kGroupLoad, 0})),
                                           writeQuadlet(src(0, ksv::kSyncSrcSfc), 0x00000008),
                                           writeBlock(kEntries + 24, BytesOf({0x02000004, kSourceLoad0, 0x00080000}))}));
}

TEST_F(SyncSpace, SettersBeforeTheTableIsLaidOutPutTheirRegisterBack) {
    // The selection register is written, its entry has no address, so the old selection goes back
    // and paramErr is returned. Both writes show 0 because old and new selection are equal. The
    // source's rate is never reached and stays at 48000.
    EXPECT_EQ(sync.SetSFC(0, 44100, &t()), paramErr);
    EXPECT_EQ(dev().log(), (TransactionLog{writeQuadlet(grp(ksv::kSyncGroupCurrentSel), 0),
                                           writeQuadlet(grp(ksv::kSyncGroupCurrentSel), 0)}));
    UInt32 rate = 0;
    sync.GetSynchSrcSFC(0, &rate);
    EXPECT_EQ(rate, 48000u);
}

TEST(SyncElements, RecordsAndEntriesAsTheDeviceReadsThem) {
    // An unlisted rate sets bit 7, which no entry carries; an ISP id keeps 15 bits; a selection 8 bits.
    SYNC_SRC_SFC_REGISTER sfc;
    sfc = 0x80;
    UInt8 two[2];
    sfc.PACK_INIT_ENTRY_DATA(two);
    EXPECT_EQ(two[1], 0u);
    SYNC_SRC_SYT_ISP_ID_REGISTER isp;
    isp = 0x8001;
    EXPECT_EQ(isp.PACK_QUAD(), 1u);
    SYNC_GRPSRC_CURRENT_SEL_IX_REGISTER sel;
    sel = 0x105;
    EXPECT_EQ(sel.PACK_QUAD(), 5u);
    SYNC_OUT_GRPSRC_ID_REGISTER out;
    // Only the low byte of the id reaches the entry: 0x80000102 packs as 0, 0, 0, 2.
    out = 0x80000102;
    UInt8 four[4];
    out.PACK_INIT_ENTRY_DATA(four);
    EXPECT_EQ(std::vector<UInt8>(four, four + 4), (std::vector<UInt8>{0, 0, 0, 2}));
    // A source with rate bits 1 and 4 runs at 96000 Hz; with none the caller's value stays.
    KSV_SYNC_SRC_REGISTER_BLOCK_ENTRY block;
    block.sfc = 0x12;
    UInt32 rate = 7;
    CSyncSrc(block, KSV_STRING32{}, 0).GetSynchSrcSFC(&rate);
    EXPECT_EQ(rate, 96000u);
    // Bit 7 alone names no rate, so the 96000 expected next is what the previous call left in the
    // variable.
    block.sfc = 0x80;
    CSyncSrc(block, KSV_STRING32{}, 0).GetSynchSrcSFC(&rate);
    EXPECT_EQ(rate, 96000u);
}

// Elements are built by hand here and driven one at a time, without a sync space around them.
class SyncOnDevice : public KsvTransporterFixture {};

TEST_F(SyncOnDevice, AGroupEntryForIndex3AtWindowOffset0x2000) {
    start();
    KSV_SYNC_GRPSRC_REGISTER_BLOCK_ENTRY_HDR header;
    header.currentSelIx = 3;
    // The entry's load address is the block's bus address less the window base: 0xFFFFE0002000
    // gives 00 00 20 00. The index 3 ends up in the last data byte.
    CSyncGrpSrc group(header, 0xFFFFE0002000ull);
    group.SetInitEntryAbsoluteAddress(ksv_at::kRecord);
    UInt32 written = 0;
    ASSERT_EQ(group.CreateInitEntryTable(&t(), written), noErr);
    EXPECT_EQ(dev().log(), (TransactionLog{writeBlock(ksv_at::kRecord, {0x03, 0, 0, 0x04, 0, 0, 0x20, 0, 0, 0, 0, 0x03})}));

    // A source's entry: 44100 Hz gives the rate bytes 00 02; 22050 Hz writes bit 7 and packs 00 00.
    KSV_SYNC_SRC_REGISTER_BLOCK_ENTRY block;
    CSyncSrc source(block, KSV_STRING32{}, 0xFFFFE0002000ull);
    source.SetInitEntryAbsoluteAddress(ksv_at::kRecord);
    dev().clearLog();
    ASSERT_EQ(source.SetSynchSrcSFC(44100, &t()), noErr);
    // A source on its own accepts an unlisted rate and writes 0x80, whereas SetSFC on the space
    // returns paramErr for the same 22050.
    ASSERT_EQ(source.SetSynchSrcSFC(22050, &t()), noErr);
    EXPECT_EQ(dev().log(), (TransactionLog{writeQuadlet(0xFFFFE0002004ull, 0x02),
                                           writeBlock(ksv_at::kRecord, BytesOf({0x02000004, 0x2000, 0x00020000})),
                                           writeQuadlet(0xFFFFE0002004ull, 0x80),
                                           writeBlock(ksv_at::kRecord, BytesOf({0x02000004, 0x2000, 0x00000000}))}));
}

TEST_F(SyncSpace, SyncBlocksOutsideTheCoreBlockAreRefused) {
    const UInt8* core = m_core.data();
    const UInt32 size = static_cast<UInt32>(m_core.size());
    const UInt8* area = core + ksv::kSyncArea;
    const UInt32 available = size - ksv::kSyncArea;
    CSyncSpace space;
    // The two offsets are those of the first and the last block, both included, so a last block at
    // available would start where the data ends.
    EXPECT_EQ(space.ParseDataBlock_SyncSources(area, available, 0, available, core, size), paramErr);
    // Only 8 bytes are left at this offset, too few for an output block.
    EXPECT_EQ(space.ParseDataBlock_SyncOutputs(area, available, available - 8, available - 8), paramErr);
    // A first offset above the last is a bad state rather than a bad parameter.
    EXPECT_EQ(space.ParseDataBlock_SyncSources(area, available, 0x18, 0x00, core, size), kTarnBadState);
    // A group that says it has more inputs than the block holds.
    std::vector<UInt8> lying(m_core);
    const std::vector<UInt8> many = BytesOf({0x000000FF});
    std::copy(many.begin(), many.end(), lying.begin() + ksv::syncGroupRegister(ksv::kSyncGroupNumInputs) + 0);
    // Cutting the copy leaves 0x30 bytes from the group at 0x30, while 255 inputs would need 8 + 4
    // x 255 = 1028.
    lying.resize(ksv::kSyncArea + 0x60);
    EXPECT_EQ(space.ParseDataBlock_SyncGroups(lying.data() + ksv::kSyncArea, 0x60, 0x30, 0x30), paramErr);
    EXPECT_EQ(space.GetNumSyncGroups(), 0u);
    // Min = max parses exactly one group of 8 + 4 x 2 bytes.
    EXPECT_EQ(space.ParseDataBlock_SyncGroups(area, available, 0x30, 0x30), noErr);
    EXPECT_EQ(space.GetNumSyncGroups(), 1u);
}
