// The KSV register spaces decoded from device blocks, and what the transporter does with a register map that
// points outside what it read.
#include <cstring>
#include <string>
#include <vector>

#include "CCoreSpace.h"
#include "CNodeControllerSpace.h"
#include "CPrivateSpace.h"
#include "KSV_STRING32.h"
#include "KsvTransporterFixture.h"
#include "MacErrors.h"

using namespace fwsim;
using namespace fwsim::traffic;

namespace {

std::vector<UInt8> quadlets(std::initializer_list<UInt32> values) {
    std::vector<UInt8> bytes;
    for (UInt32 v : values) {
        bytes.push_back(static_cast<UInt8>(v >> 24));
        bytes.push_back(static_cast<UInt8>(v >> 16));
        bytes.push_back(static_cast<UInt8>(v >> 8));
        bytes.push_back(static_cast<UInt8>(v));
    }
    return bytes;
}

// A core block with one empty plug layout at 0x10 (48 bytes; the sync blocks decode from it too), the comm
// area at `commOffset`, and `tail` bytes of `fill` after the table.
std::vector<UInt8> minimalCore(UInt32 commOffset, std::size_t tail, UInt8 fill) {
    std::vector<UInt8> core = quadlets({0x10, 0x10, 0x10, commOffset, 1, 0, 4, 0, 4, 0, 4, 0, 4, 0, 4, 0});
    core.resize(core.size() + tail, fill);
    return core;
}

}  // namespace

TEST(KsvSpaces, PrivateSpaceOffsetsCountFromTheWindowWithA64BitSum) {
    CPrivateSpace zeros;
    const std::vector<UInt8> none(32, 0);
    zeros.ParseDataBlock(none.data());
    UInt64 address = 1;
    UInt32 size = 1;
    zeros.GetBaseAddressNodeApplicationSpace(&address, &size);
    EXPECT_EQ(address, 0xFFFFE0000000ull);
    EXPECT_EQ(size, 0u);

    CPrivateSpace map;
    const std::vector<UInt8> block = quadlets({0x100, 0x200, 0x20000000, 0x40, 0x400, 0x80, 0x2000, 0x100});
    map.ParseDataBlock(block.data());
    map.GetBaseAddressConfigurationSpace(&address, &size);
    EXPECT_EQ(address, 0xFFFFE0000100ull);
    EXPECT_EQ(size, 0x200u);
    map.GetBaseAddressCoreSpace(&address, &size);
    EXPECT_EQ(address, 0x1000000000000ull);
    map.GetBaseAddressNodeControllerSpace(&address, &size);
    EXPECT_EQ(address, 0xFFFFE0000400ull);
    EXPECT_EQ(size, 0x80u);
}

TEST(KsvSpaces, CommRegistersKeepOnlyTheirDefinedBits) {
    const std::vector<UInt8> core = minimalCore(0x40, 24, 0xFF);
    CCoreSpace space;
    ASSERT_EQ(space.ParseDataBlock(core.data(), static_cast<UInt32>(core.size())), noErr);
    const CCommSpace& comm = *space.GetCommSpace();
    UInt32 phase = 0, syt = 0;
    EXPECT_EQ(comm.GetTransmissionMode(), 1u);
    EXPECT_EQ(comm.GetTransmissionModesSupported(), 3u);
    EXPECT_EQ(comm.GetMaxTxSYTOffset(), 0xFFFFu);
    EXPECT_EQ(space.GetCommSpace_MaxRxSYTOffset(&syt), noErr);
    EXPECT_EQ(syt, 0xFFFFu);
    EXPECT_EQ(space.GetCommSpace_RxTargetPhase(&phase), noErr);
    EXPECT_EQ(phase, 0xFFu);
    EXPECT_EQ(comm.GetRxPhaseTolerance(), 0xFFu);
}

TEST(KsvSpaces, ACoreBlockWhoseCommAreaLiesOutsideItIsRefused) {
    struct Case {
        const char* what;
        std::vector<UInt8> block;
    };
    const Case cases[] = {
        {"shorter than the four offsets", quadlets({0x10, 0x10, 0x10})},
        {"comm area past the end", minimalCore(0x30, 0, 0)},
        {"comm offset far beyond", minimalCore(0xFFFFFFF0, 24, 0)},
        {"sync blocks past the end", [] {
             std::vector<UInt8> core = minimalCore(0x10, 0, 0);
             core[11] = 0x38;  // the sync area 8 bytes before the block's end: no room for a sync source
             return core;
         }()},
    };
    for (const Case& c : cases) {
        CCoreSpace space;
        EXPECT_EQ(space.ParseDataBlock(c.block.data(), static_cast<UInt32>(c.block.size())), paramErr) << c.what;
    }
}

TEST(KsvSpaces, NameRecordsNeverReadPastTheirTextOrTheBlock) {
    std::vector<UInt8> image(36, 'x');
    image[4] = 200;  // a length the text field cannot hold
    KSV_STRING32 record;
    record = image.data();
    EXPECT_EQ(record.GetString(), std::string(31, 'x'));

    // Nickname at 0x40 (bit 31 set, ignored), firmware revision past the end of the block.
    std::vector<UInt8> block = quadlets({0, 0, 1, 0, 0, 0x80000040, 0, 0x7FFFFFF0});
    block.resize(0x40 + 36, 0);
    std::memcpy(block.data() + 0x40 + 4, "\x04name", 5);
    CNodeControllerSpace space;
    ASSERT_EQ(space.ParseDataBlock(block.data(), static_cast<UInt32>(block.size())), noErr);
    std::string text;
    space.GetTransporterNickname(text);
    EXPECT_EQ(text, "name");
    space.GetFirmwareVersion(text);
    EXPECT_EQ(text, "");
    EXPECT_EQ(space.ParseDataBlock(block.data(), 31), paramErr);
}

class KsvSpacesOnDevice : public KsvTransporterFixture {};

TEST_F(KsvSpacesOnDevice, TheNodeControllerWritesItsTwoInitEntries) {
    startClaimed(KsvDevice{.transporterMode = 1});
    // The node controller on its own, at 0x100 in the window, its entries in the node-application space.
    std::vector<UInt8> block = quadlets({0, 0, 1, 0, 0, 0x20, 0, 0x20});
    block.resize(0x80, 0);
    CNodeControllerSpace space;
    space.SetBaseAddress(ksv::kWindowBase + 0x100);
    space.SetBlockSize(0x80);
    ASSERT_EQ(space.ParseDataBlock(block.data(), 0x80), noErr);
    UInt32 written = 7;
    EXPECT_EQ(space.CreateInitEntryTable(&t(), written), paramErr);
    EXPECT_EQ(written, 0u);
    EXPECT_TRUE(dev().log().empty());

    const UInt32 entriesWindow = ksv::kSpaces[ksv::kNodeApplicationSpace].offset;
    const UInt64 entries = ksv::kWindowBase + entriesWindow;
    space.SetInitEntryAbsoluteAddress(entries);
    dev().clearLog();
    EXPECT_EQ(space.SetTransporterNickname(std::string(40, 'n'), &t()), noErr);
    std::vector<UInt8> record(36, 0);
    record[4] = 31;
    std::fill_n(record.begin() + 5, 31, 'n');
    std::vector<UInt8> nicknameEntry = quadlets({0x80000024, 0x120});
    nicknameEntry.insert(nicknameEntry.end(), record.begin(), record.end());
    EXPECT_EQ(dev().log(), (TransactionLog{writeBlock(ksv::kWindowBase + 0x120, record),
                                           writeBlock(entries, quadlets({0x80000004, 0x108, 1})),
                                           writeBlock(entries + 12, nicknameEntry)}));
    EXPECT_EQ(dev().bytes(entriesWindow, 12), quadlets({0x80000004, 0x00000108, 0x00000001}));
}

TEST_F(KsvSpacesOnDevice, ARegisterMapOutsideWhatWasReadIsRefusedAndTheClaimGivenBack) {
    struct Case {
        const char* what;
        UInt32 window;
        UInt32 value;
    };
    const UInt32 core = ksv::kSpaces[ksv::kCoreSpace].offset;
    const UInt32 config = ksv::kSpaces[ksv::kConfigurationSpace].offset;
    const Case cases[] = {
        {"a space past the node's address space", 0x0C, 0x20000000},
        {"a comm area past the core block", core + ksv::kCoreCommOffset, ksv::kSpaces[ksv::kCoreSpace].size - 0x10},
        {"a node-controller space too short for its registers", 0x14, 0x10},
        {"more bank records than the configuration block holds", config + ksv::kNumBanks, 0x10000000},
        {"a bank whose area passes the configuration space", config + ksv::kFirstBankRecord, 0x1F8},
        {"a bank too small for its header", config + ksv::kFirstBankRecord + 4, 19},
    };
    for (const Case& c : cases) {
        start();
        // The device changes its map after the transporter was made (as a bad firmware would answer it).
        dev().setQuadlet(c.window, c.value);
        EXPECT_EQ(t().SetEnablerAddress(), paramErr) << c.what;
        EXPECT_EQ(dev().enablerAddress(), ksv::kFreeEnablerAddress) << c.what;
        EXPECT_FALSE(t().IsUnderControl()) << c.what;
    }
}

TEST_F(KsvSpacesOnDevice, AFailedOrShortPrivateReadEndsTheClaim) {
    start();
    // The 32-byte read fails, and so does the first quadlet that would finish it.
    dev().answerNext(ioErr, 2, 0);
    EXPECT_EQ(t().SetEnablerAddress(), ioErr);
    EXPECT_EQ(dev().enablerAddress(), ksv::kFreeEnablerAddress);

    // A short piece is continued from where it ended; a piece of no bytes ends the read.
    dev().shortTransferNext(0, 16);
    dev().clearLog();
    EXPECT_EQ(t().SetEnablerAddress(), noErr);
    EXPECT_EQ(dev().log().at(2), readBlock(ksv::kWindowBase + 16, 16));
    t().ClearEnablerAddress();
    dev().shortTransferNext(0, 0);
    EXPECT_EQ(t().SetEnablerAddress(), -19);
    EXPECT_EQ(dev().enablerAddress(), ksv::kFreeEnablerAddress);
}
