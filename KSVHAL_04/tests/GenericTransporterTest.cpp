// The generic transporter as a KSV device sees it: the claim of the device, names, transporter mode,
// identify, speed, and what its claim does when the stream model cannot be built.
#include <string>
#include <vector>

#include "KsvTransporterFixture.h"
#include "MacErrors.h"
#include "TarnStatus.h"

using namespace fwsim;
using namespace fwsim::traffic;

namespace {

class GenericTransporter : public KsvTransporterFixture {
protected:
    UInt64 computerNodeAddress() { return UInt64{sim().net.computer().nodeId()} << 48; }
};

constexpr UInt64 kEnabler = ksv_at::nc(ksv::kEnablerAddress);
constexpr UInt64 kMode = ksv_at::nc(ksv::kTransporterMode);
constexpr UInt64 kIdentify = ksv_at::nc(ksv::kIdentify);
constexpr UInt64 kNickname = ksv_at::nc(ksv::kNicknameRecord);
constexpr UInt64 kPrivate = ksv::kWindowBase;

UInt64 spaceAt(std::size_t space) { return ksv::kWindowBase + ksv::kSpaces[space].offset; }

// The 36-byte image of a name record the system writes.
std::vector<UInt8> nameRecord(const std::string& text) {
    std::vector<UInt8> image(36, 0);
    image[4] = static_cast<UInt8>(text.size());
    std::copy(text.begin(), text.end(), image.begin() + 5);
    return image;
}

std::vector<UInt8> bytesOf(std::initializer_list<UInt32> quadlets, const std::vector<UInt8>& tail = {}) {
    std::vector<UInt8> bytes;
    for (UInt32 q : quadlets)
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(static_cast<UInt8>(q >> shift));
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

// The shipped bank's table as the claim writes it: the bank data header, the node controller's mode and
// nickname entries (load addresses 0x408 and 0x420 in the window), the end entry.
const UInt64 kBank = spaceAt(ksv::kConfigurationSpace) + ksv::kShippedBankOffset;
const UInt64 kModeEntry = kBank + 20;
const UInt64 kNicknameEntry = kModeEntry + 12;
std::vector<UInt8> modeEntry(UInt32 mode) { return bytesOf({0x80000004, 0x408, mode}); }
std::vector<UInt8> nicknameEntry(const std::string& text) { return bytesOf({0x80000024, 0x420}, nameRecord(text)); }

// The whole table of the shipped device on layout 0, in order: the bank data header, the node controller's two
// entries, the layout's VTR type entries (a header, then one init quadlet per connection point: subformat 1
// for audio, 5 for MIDI; the transmitting ones attached to ISP 0 at sequences 0-3, MIDI at 4), its ISP type
// entries (a header, then 8 bytes per port), the sync output's, its group's and its selected source's entries,
// the end entry.
std::vector<UInt8> shippedInitTable() {
    std::vector<UInt8> table = bytesOf({0, 0, 0, 0, 0});
    for (const auto& part : {modeEntry(0), nicknameEntry("KSV")}) table.insert(table.end(), part.begin(), part.end());
    const std::vector<UInt8> core = bytesOf({
        0x00000010, 0x00001260, 1, 1, 1, 1,              // receiving audio VTRs 0-3
        0x00000004, 0x000012D0, 5,                       // receiving MIDI VTR 4
        0x00000010, 0x000012EC, 0x80000001, 0x80000101, 0x80000201, 0x80000301,  // transmitting audio VTRs 5-8
        0x00000004, 0x0000135C, 0x80000405,              // transmitting MIDI VTR 9
        0x01000010, 0x00001140, 2, 0, 2, 0,              // transmitting ISPs 0-1 (speed code 2)
        0x01000020, 0x000011A0, 2, 0, 2, 0, 2, 0, 2, 0,  // receiving ISPs 2-5
        0x04000004, 0x00001540, 0,                       // sync output: group 0
        0x03000004, 0x00001530, 0,                       // group: source 0 selected
        0x02000004, 0x00001500, 0x00040000,              // source 0: 48 kHz
        0x80000000, 0});                                 // end
    table.insert(table.end(), core.begin(), core.end());
    return table;
}

}  // namespace

TEST_F(GenericTransporter, TheClaimWritesTheComputersAddressAndReadsEverySpaceOnce) {
    start(shippedWithoutChannels());
    ASSERT_EQ(t().SetEnablerAddress(), noErr);
    const UInt64 claimed = dev().enablerAddress();
    EXPECT_EQ(claimed & 0xFFFF000000000000ull, computerNodeAddress());
    EXPECT_TRUE(t().IsUnderControl());

    const auto& s = ksv::kSpaces;
    // One swap from free to our address claims the device; its returned old value decides.
    TransactionLog expected{lock64(kEnabler, CTransporter::kFreeAddress, claimed), readBlock(kPrivate, 32)};
    // The configuration space in 48-byte pieces, the others in the device's 512-byte payload.
    const UInt64 config = spaceAt(ksv::kConfigurationSpace);
    for (UInt32 at = 0; at < s[ksv::kConfigurationSpace].size; at += 48)
        expected.push_back(readBlock(config + at, std::min<UInt32>(48, s[ksv::kConfigurationSpace].size - at)));
    for (UInt32 at = 0; at < s[ksv::kCoreSpace].size; at += 512)
        expected.push_back(readBlock(spaceAt(ksv::kCoreSpace) + at, std::min<UInt32>(512, s[ksv::kCoreSpace].size - at)));
    expected.push_back(readBlock(spaceAt(ksv::kNodeControllerSpace), s[ksv::kNodeControllerSpace].size));
    // Then the init entry table of the device's bank, as it now stands, in block writes, and the rate lists,
    // read live from the device's plug layout table and sync sources in quadlet-sized blocks.
    ASSERT_GT(dev().log().size(), expected.size());
    EXPECT_EQ(TransactionLog(dev().log().begin(), dev().log().begin() + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
    for (auto it = dev().log().begin() + static_cast<std::ptrdiff_t>(expected.size()); it != dev().log().end(); ++it) {
        if (it->kind == TxKind::WriteBlock) continue;
        EXPECT_EQ(it->kind, TxKind::ReadBlock);
        EXPECT_EQ(it->length, 4u);
    }
    const std::vector<UInt8> table = shippedInitTable();
    EXPECT_EQ(dev().bytes(ksv::kSpaces[ksv::kConfigurationSpace].offset + ksv::kShippedBankOffset,
                          static_cast<UInt32>(table.size())),
              table);

    std::string name;
    EXPECT_EQ(t().GetNameString(kNameNickName, name), noErr);
    EXPECT_EQ(name, "KSV");
    EXPECT_EQ(t().GetNameString(CGenericTransporter::kNameFirmwareRevision, name), noErr);
    EXPECT_EQ(name, "1.0");
}

TEST_F(GenericTransporter, ADeviceClaimedByAnotherComputerIsRefusedWithoutWrites) {
    start();
    const UInt64 theirs = 0xFFC2'0000'1000'0000ull;
    dev().setEnablerAddress(theirs);
    EXPECT_EQ(t().SetEnablerAddress(), kTarnDeviceNotOurs);
    EXPECT_EQ(dev().enablerAddress(), theirs);
    EXPECT_FALSE(t().IsUnderControl());
    // The one swap offered our address against a free register; the device kept theirs and nothing else came.
    ASSERT_EQ(dev().log().size(), 1u);
    const LoggedTransaction& swap = dev().log().front();
    EXPECT_EQ(swap.kind, TxKind::Lock64);
    EXPECT_EQ(swap.offset, kEnabler);
    EXPECT_EQ(swap.value, CTransporter::kFreeAddress);
    EXPECT_EQ(swap.replacement & 0xFFFF000000000000ull, computerNodeAddress());
}

TEST_F(GenericTransporter, ABusResetDropsTheClaim) {
    startClaimed();
    sim().reset();
    EXPECT_EQ(dev().enablerAddress(), ksv::kFreeEnablerAddress);
    EXPECT_FALSE(t().IsUnderControl());
    dev().clearLog();
    EXPECT_EQ(t().SetTransporterMode(1), kTarnDeviceNotOurs);
    EXPECT_TRUE(dev().log().empty());
}

TEST_F(GenericTransporter, ANicknameIsCutTo31BytesAndKeptInTheInitEntryTable) {
    startClaimed(KsvDevice{.nickname = "Old"});
    const std::string forty(40, 'n');
    const std::string kept(31, 'n');
    EXPECT_EQ(t().SetNameString(kNameNickName, forty), noErr);
    EXPECT_EQ(dev().log(), (TransactionLog{writeBlock(kNickname, nameRecord(kept)), writeBlock(kModeEntry, modeEntry(0)),
                                           writeBlock(kNicknameEntry, nicknameEntry(kept))}));
    std::string name;
    t().GetNameString(kNameNickName, name);
    EXPECT_EQ(name, kept);
}

TEST_F(GenericTransporter, ANicknameGoesBackWhenItsInitEntryCannotBeWritten) {
    startClaimed(KsvDevice{.nickname = "Old"});
    // The entry's block and the quadlet that would finish it both fail.
    const UInt32 entryWindow = static_cast<UInt32>(kNicknameEntry - ksv::kWindowBase);
    dev().answerNext(ioErr, 2, entryWindow);
    EXPECT_EQ(t().SetNameString(kNameNickName, "New"), ioErr);
    EXPECT_EQ(dev().log(), (TransactionLog{writeBlock(kNickname, nameRecord("New")), writeBlock(kModeEntry, modeEntry(0)),
                                           writeBlock(kNicknameEntry, nicknameEntry("New")),
                                           writeBlock(kNicknameEntry, bytesOf({0x80000024})),
                                           writeBlock(kNickname, nameRecord("Old"))}));
    std::string name;
    t().GetNameString(kNameNickName, name);
    EXPECT_EQ(name, "Old");
}

TEST_F(GenericTransporter, ModeAndIdentifyAsTheDeviceSeesThem) {
    startClaimed(KsvDevice{.transporterMode = 7});
    UInt32 mode = 9;
    EXPECT_EQ(t().GetTransporterMode(&mode), noErr);
    EXPECT_EQ(mode, 1u);
    EXPECT_EQ(t().SetTransporterMode(2), kTarnBadState);
    EXPECT_TRUE(dev().log().empty());

    // The mode, then the node controller's entries rewritten in place.
    EXPECT_EQ(t().SetTransporterMode(0), noErr);
    EXPECT_EQ(dev().log(), (TransactionLog{writeQuadlet(kMode, 0), writeBlock(kModeEntry, modeEntry(0)),
                                           writeBlock(kNicknameEntry, nicknameEntry("KSV"))}));

    dev().clearLog();
    EXPECT_EQ(t().Identify(0xBEEF), noErr);
    EXPECT_EQ(dev().log(), (TransactionLog{writeQuadlet(kIdentify, 0x0000BEEF)}));
    EXPECT_EQ(dev().identifyCount(), 1u);
    UInt32 identify = 0;
    EXPECT_EQ(t().GetIdentificationStatus(&identify), noErr);
    EXPECT_EQ(identify, 0xBEEFu);
}

TEST_F(GenericTransporter, NodeOperationsNeedTheClaim) {
    start();
    UInt32 value = 5;
    EXPECT_EQ(t().GetTransporterMode(&value), kTarnDeviceNotOurs);
    EXPECT_EQ(t().SetTransporterMode(1), kTarnDeviceNotOurs);
    EXPECT_EQ(t().Identify(1), kTarnDeviceNotOurs);
    EXPECT_EQ(t().GetIdentificationStatus(&value), kTarnDeviceNotOurs);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(t().SetNameString(kNameNickName, "x"), kTarnDeviceNotOurs);
    EXPECT_TRUE(dev().log().empty());

    startClaimed();
    EXPECT_EQ(t().SetNameString(kNameModuleVendor, "x"), kTarnBadState);
    EXPECT_TRUE(dev().log().empty());
}

TEST_F(GenericTransporter, LinkSpeedCodesGiveTheMaximumSpeed) {
    const UInt32 expected[] = {100, 200, 400, 800, 1600, 3200, 3200, 3200};
    for (UInt32 code = 0; code < 8; ++code) {
        start(KsvDevice{.linkSpeedCode = code});
        UInt32 speed = 0;
        EXPECT_EQ(t().GetMaxSpeed(&speed), noErr);
        EXPECT_EQ(speed, expected[code]) << "code " << code;
    }
}

TEST_F(GenericTransporter, WholeParameterSets) {
    start();
    UInt8 buffer[4] = {};
    UInt32 size = 4;
    EXPECT_EQ(t().CaptureWholeParameters(buffer, &size), unimpErr);
    EXPECT_EQ(t().RestoreWholeParameters(buffer, 4), kTarnBadState);
}

TEST_F(GenericTransporter, TheKsvDeviceIsThisPlugInsDevice) {
    start();
    EXPECT_TRUE(CGenericTransporter::IsMyTransporter(sim().bus(), sim().node(1)));
    SimulatedBus other(SimNetwork::withComputerAnd(TestNode{}));
    EXPECT_FALSE(CGenericTransporter::IsMyTransporter(other.bus(), other.node(1)));
}
