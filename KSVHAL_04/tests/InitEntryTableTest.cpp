// The init entry table: its records byte for byte, the configuration space's banks, and the build as the
// device's configuration space sees it, on a device with a bank and on one that has none yet.
#include <algorithm>
#include <vector>

#include "CConfigurationSpace.h"
#include "KSVInitEntry.h"
#include "KsvTransporterFixture.h"
#include "MacErrors.h"

using namespace fwsim;
using namespace fwsim::traffic;

namespace {

// Checks the init entry table from single records up to the whole table a claim writes. Blocks
// built by hand test the parsing of the bank list, and a simulated device then shows the writes in
// order, both when it lists no bank and when one of the writes fails. The tests on a device filter
// its log down to writes, or expect it to be empty when a bank is refused. Bytes are compared in
// bus order, most significant first.
std::vector<UInt8> bytesOf(std::initializer_list<UInt32> quadlets) {
    std::vector<UInt8> bytes;
    for (UInt32 q : quadlets)
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<UInt8>(q >> shift));
    return bytes;
}

// A configuration block of `size` bytes with these registers (offset, value).
std::vector<UInt8> configBlock(UInt32 size, std::initializer_list<std::pair<UInt32, UInt32>> registers) {
    // Registers not named stay zero. Each offset needs four bytes inside `size`, as the copy below
    // does not check.
    std::vector<UInt8> block(size, 0);
    for (const auto& [offset, value] : registers) {
        const std::vector<UInt8> q = bytesOf({value});
        std::copy(q.begin(), q.end(), block.begin() + offset);
    }
    return block;
}

// The same place in two forms: kConfigWindow, the distance from the window's start, for reading
// and setting the simulated device's memory, and kConfig, the full address, for transactions.
const UInt32 kConfigWindow = ksv::kSpaces[ksv::kConfigurationSpace].offset;
const UInt64 kConfig = ksv::kWindowBase + kConfigWindow;

// Keeps the order and leaves out reads and the claim's lock, so a test can state the writes alone.
TransactionLog writesOf(const TransactionLog& log) {
    TransactionLog writes;
    std::copy_if(log.begin(), log.end(), std::back_inserter(writes), [](const LoggedTransaction& t) {
        return t.kind == TxKind::WriteQuadlet || t.kind == TxKind::WriteBlock;
    });
    return writes;
}

}  // namespace

TEST(InitEntryRecords, PackAsTheDeviceReadsThem) {
    UInt8 end[8];
    kKSVInitEntryTableEnd.PACK_DATA(end);
    EXPECT_EQ(std::vector<UInt8>(end, end + 8), (std::vector<UInt8>{0x80, 0, 0, 0, 0, 0, 0, 0}));

    UInt8 header[20];
    // The header is five quadlets, 20 bytes, and its last one carries the value given here.
    KSV_CONFIGURATION_SPACE_BANK_DATA_HDR{2}.PACK_INIT_ENTRY_DATA(header);
    EXPECT_EQ(std::vector<UInt8>(header, header + 20), bytesOf({0, 0, 0, 0, 2}));

    UInt8 entry[8];
    // The first quadlet packs the type into its top byte and the length into the 24 bits below:
    // type 1 and 0x123456 give 0x01123456. The load address fills the second.
    KSV_CONFIGURATION_SPACE_INIT_ENTRY_HDR{KSV_INIT_ENTRY_TYPE_ISP, 0x123456, 0x1000}.PACK_DATA(entry);
    EXPECT_EQ(std::vector<UInt8>(entry, entry + 8), bytesOf({0x01123456, 0x1000}));

    // Only the low 32 bits of the distance from the window's start.
    EXPECT_EQ(KSV_CONFIGURATION_SPACE_INIT_ENTRY_HDR::LoadAddressOf(0xFFFFE0001000ull), 0x1000u);
    EXPECT_EQ(KSV_CONFIGURATION_SPACE_INIT_ENTRY_HDR::LoadAddressOf(0xFFFFE0001000ull + 0x100000000ull), 0x1000u);
}

TEST(ConfigurationSpace, BanksAreListedFromTheirRecordsAndCheckedAgainstTheBlock) {
    CConfigurationSpace space;
    space.SetBaseAddress(kConfig);
    // Register 0x00 names the current bank and 0x44 the number of banks; from 0x48 each bank has
    // an 8-byte record of offset and size. Two records end at 0x58, where bank 0 begins.
    const std::vector<UInt8> two = configBlock(0x300, {{0x00, 1}, {0x44, 2}, {0x48, 0x58}, {0x4C, 0x100},
                                                       {0x50, 0x158}, {0x54, 0x100}});
    ASSERT_EQ(space.ParseDataBlock(two.data(), 0x300), noErr);
    UInt32 bank = 0;
    space.GetCurrentDataBank(&bank);
    EXPECT_EQ(bank, 1u);
    UInt64 address = 0;
    EXPECT_EQ(space.GetFirstInitEntryAbsoluteAddress(1, address), noErr);
    // Entries start behind the bank's 20-byte header: 0x158 + 0x14 = 0x16C.
    EXPECT_EQ(address, kConfig + 0x16C);
    EXPECT_EQ(space.GetFirstInitEntryAbsoluteAddress(2, address), paramErr);

    CConfigurationSpace none;
    const std::vector<UInt8> empty = configBlock(0x80, {{0x00, 3}});
    ASSERT_EQ(none.ParseDataBlock(empty.data(), 0x80), noErr);
    none.GetCurrentDataBank(&bank);
    // With a bank count of 0 the 3 in register 0x00 means nothing, so no bank is current.
    EXPECT_EQ(bank, CConfigurationSpace::kNoBank);

    struct Case {
        const char* what;
        std::vector<UInt8> block;
    };
    // The bank check must hold without 32-bit wrap-around: 0xFFFFFFF0 + 0x20 would wrap to 0x10
    // and seem to fit. 0x50 + 0xB8 is 0x108, 8 bytes past a block of 0x100, and 19 is one byte
    // short of a header.
    const Case bad[] = {
        {"a block too short for the bank count", std::vector<UInt8>(0x40, 0)},
        {"records past the block", configBlock(0x60, {{0x44, 3}, {0x48, 0x50}, {0x4C, 0x10}})},
        {"a bank past the block", configBlock(0x100, {{0x44, 1}, {0x48, 0x50}, {0x4C, 0xB8}})},
        {"a bank offset past the block", configBlock(0x100, {{0x44, 1}, {0x48, 0xFFFFFFF0}, {0x4C, 0x20}})},
        {"a bank smaller than its header", configBlock(0x100, {{0x44, 1}, {0x48, 0x50}, {0x4C, 19}})},
    };
    for (const Case& c : bad) {
        CConfigurationSpace refused;
        EXPECT_EQ(refused.ParseDataBlock(c.block.data(), static_cast<UInt32>(c.block.size())), paramErr) << c.what;
        EXPECT_EQ(refused.GetNumListedBanks(), 0u) << c.what;
    }
}

class InitEntryTable : public KsvTransporterFixture {};

TEST_F(InitEntryTable, ABankNotListedIsRefusedWithoutWrites) {
    start();
    CConfigurationSpace space;
    space.SetBaseAddress(kConfig);
    const std::vector<UInt8> three = configBlock(0x200, {{0x44, 3}, {0x48, 0x60}, {0x4C, 0x20}, {0x50, 0x80},
                                                         {0x54, 0x20}, {0x58, 0xA0}, {0x5C, 0x20}});
    ASSERT_EQ(space.ParseDataBlock(three.data(), 0x200), noErr);
    UInt32 written = 0;
    // Three banks are listed as 0-2, so 3 is the first number past them.
    UInt32 bank = 3;
    EXPECT_EQ(space.CreateInitEntryTable(&t(), written, bank, 0), paramErr);
    EXPECT_EQ(space.WriteInitEntryTableEnd(3, &t(), kConfig + 0x100), paramErr);
    // Bank 0 is created only on a device that lists none; here that would overwrite the banks
    // already listed.
    bank = CConfigurationSpace::kNoBank;  // a device that lists banks but names none as current
    EXPECT_EQ(space.CreateInitEntryTable(&t(), written, bank, 0), paramErr);
    EXPECT_TRUE(dev().log().empty());

    // Built from its record alone, this entry has been given no absolute address to write to.
    CBankDataEntry entry(KSV_CONFIGURATION_SPACE_BANK_DATA_ENTRY_HDR{0x60, 0x20});
    EXPECT_EQ(entry.CreateInitEntryTable(&t(), written, 0), paramErr);
    EXPECT_TRUE(dev().log().empty());
}

TEST_F(InitEntryTable, ADeviceWithoutBanksGetsBank0AndItsTableThere) {
    start(KsvDevice{.currentPlugLayout = 1, .banks = 0});
    ASSERT_EQ(t().SetEnablerAddress(), noErr);
    // The entry's 8-byte head, then the 36-byte name record: a zero quadlet, the length 3, the
    // text and zeros, 44 bytes in all.
    std::vector<UInt8> nickname = bytesOf({0x80000024, 0x420, 0});
    nickname.insert(nickname.end(), {3, 'K', 'S', 'V'});
    nickname.resize(44, 0);
    // The header goes first, with layout 1 in its last quadlet, then the current bank, the count
    // and bank 0's offset and size. Entries follow at 0x50 + 20 = 0x64, and after the 12-byte mode
    // entry at 0x70.
    const TransactionLog bank0{writeBlock(kConfig + 0x50, bytesOf({0, 0, 0, 0, 1})), writeQuadlet(kConfig + 0x00, 0),
                               writeQuadlet(kConfig + 0x44, 1), writeQuadlet(kConfig + 0x48, 0x50),
                               writeQuadlet(kConfig + 0x4C, 0x10C), writeBlock(kConfig + 0x64, bytesOf({0x80000004, 0x408, 0})),
                               writeBlock(kConfig + 0x70, nickname)};
    const TransactionLog writes = writesOf(dev().log());
    // There must be more writes than the expected ones, or the range taken below would run past
    // the end.
    ASSERT_GT(writes.size(), bank0.size());
    EXPECT_EQ(TransactionLog(writes.begin(), writes.begin() + static_cast<std::ptrdiff_t>(bank0.size())), bank0);
    // Layout 1's entries (two audio connection points each way: 56 bytes of VTR entries, 64 of ISP entries,
    // 36 of sync entries) follow the nickname; the end entry closes the table at bank start + 76 + 156.
    EXPECT_EQ(writes.back(), writeBlock(kConfig + 0x50 + 76 + 156, bytesOf({0x80000000, 0})));
}

TEST_F(InitEntryTable, AFailedBank0CreationPutsBackOnlyWhatItWrote) {
    start(KsvDevice{.banks = 0});
    // What the space holds besides the registers bank 0 needs stays as it is.
    dev().setQuadlet(kConfigWindow + 0x00, 7);
    dev().setQuadlet(kConfigWindow + 0x04, 0xCAFEF00D);
    dev().setQuadlet(kConfigWindow + 0x1F0, 0x12345678);
    // Fails one write, that of the bank count; the writes before it succeed.
    dev().answerNext(ioErr, 1, kConfigWindow + 0x44);
    EXPECT_EQ(t().SetEnablerAddress(), ioErr);
    // Only register 0x00 is put back, to its earlier 7. The count's own write failed and left 0
    // there, and the header at 0x50 stays, since no bank record points to it.
    EXPECT_EQ(writesOf(dev().log()),
              (TransactionLog{writeBlock(kConfig + 0x50, bytesOf({0, 0, 0, 0, 0})), writeQuadlet(kConfig + 0x00, 0),
                              writeQuadlet(kConfig + 0x44, 1), writeQuadlet(kConfig + 0x00, 7)}));
    EXPECT_EQ(dev().quadlet(kConfigWindow + 0x00), 7u);
    EXPECT_EQ(dev().quadlet(kConfigWindow + 0x04), 0xCAFEF00Du);
    EXPECT_EQ(dev().quadlet(kConfigWindow + 0x44), 0u);
    EXPECT_EQ(dev().quadlet(kConfigWindow + 0x1F0), 0x12345678u);
    // The failed table costs the claim too: the device is free again, and so the second
    // SetEnablerAddress below can claim it.
    EXPECT_EQ(dev().enablerAddress(), ksv::kFreeEnablerAddress);

    // The device still lists no bank, so the next claim gives it bank 0.
    dev().clearLog();
    ASSERT_EQ(t().SetEnablerAddress(), noErr);
    EXPECT_EQ(dev().quadlet(kConfigWindow + 0x44), 1u);
    EXPECT_EQ(dev().bytes(kConfigWindow + 0x48, 8), bytesOf({0x50, 0x10C}));
}
