// The transporter base on simulated test nodes: Create and the plug-in it loads, the register address map, the
// claim of a node through its enabler-address register, interrupts and input-port data, names and identities,
// counted open and close. Register traffic is asserted as the node logged it.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "C1394Device.h"
#include "CTransporter.h"
#include "MacErrors.h"
#include "PlatformClock.h"
#include "TarnStatus.h"
#include "TestTransporterFixture.h"
#include "fwsim/rom/RomDescription.h"
#include "tCMS.h"

using namespace fwsim;
using tarn_test::CTestTransporter;
using tarn_test::TestTransporters;

namespace {

// Both claim registers, enabler and input port, hold this value while nobody owns them. Its top 16
// bits, 0xFFFF, are the broadcast node ID on the local bus, so no single computer's address can be
// mistaken for it. Claims compare against it and releases swap it back in.
constexpr UInt64 kFree = 0xFFFF000000000000ull;
// The test node's register map: the Tarn space at +0x1000, the core space at +0x100000.
constexpr UInt64 kEnablerRegister = 0xFFFFE0001000ull;
// Lies 0x20 bytes into the Tarn space. It is claimed separately from the enabler register, so
// holding one says nothing about the other.
constexpr UInt64 kInputPortRegister = 0xFFFFE0001020ull;
// Start of the 32-byte block the transporter reads at construction to learn where the node keeps
// its spaces.
constexpr UInt64 kAddressMap = 0xFFFFE0000000ull;
// Selects the low 48 bits of a 64-bit bus address, the offset inside a node. The 16 bits above are
// the node ID: 0xFFC5000100000000 splits into node 0xFFC5 and offset 0x000100000000.
constexpr UInt64 kOffsetBits = 0x0000FFFFFFFFFFFFull;
// Another computer on the bus, as its claim would leave the register.
constexpr UInt64 kOtherComputersAddress = 0xFFC5000100000000ull;

// Shared steps for tests with one node under test. Helpers look at the simulated node directly
// rather than over the bus, so checking a register adds nothing to the log under test.
class TransporterTest : public TestTransporterFixture {
protected:
    // A test node (node 1) loading the test transporter, its log cleared after the transporter is made.
    TransporterPtr startWithTestNode(TestNode node = TestNode{}) {
        // The node has to be on the bus before create can open it. Construction itself reads the
        // address map, and many tests compare the whole log, so the log is emptied once the
        // transporter exists.
        start(node);
        TransporterPtr transporter = create(1);
        net().node(1).clearLog();
        return transporter;
    }
    TestNodeModel& testNode() { return net().testNode(1); }
    // Returns a reference to the live log, not a snapshot: later traffic and clearLog change what
    // it shows. Tests copy out a value such as a swap's replacement before going on.
    const TransactionLog& log() { return net().node(1).log(); }
    // Whether the computer's node answers writes at that bus address (a pseudo address space lies there).
    bool computerHasSpaceAt(UInt64 address) {
        // The space lookup works on offsets within the computer's node, so the node ID is masked
        // off first. Four bytes is the size of an interrupt write.
        return net().computer().space().find(address & kOffsetBits, 4).has_value();
    }
};

// The refcon is kept with the value because tests register the same function more than once, and
// only the refcon tells the registrations apart.
struct Received {
    UInt32 value;
    void* refcon;
};
// Global because the callback is a plain function whose refcon is itself under test. It keeps its
// contents from one test to the next, so a test clears it right before sending what it wants to
// count.
std::vector<Received> g_interrupts;
void onInterrupt(UInt32 value, void* refcon) { g_interrupts.push_back({value, refcon}); }

struct InputData {
    std::vector<UInt8> bytes;
    void* refcon;
};
std::vector<InputData> g_input;
// Copies the bytes during the call, so the record does not depend on the caller's buffer once the
// callback has returned.
void onInput(UInt32 length, const UInt8* data, void* refcon) { g_input.push_back({{data, data + length}, refcon}); }

}  // namespace

// --- Create ---

TEST_F(TransporterTest, CreateLoadsTheBundleTheUnitKeysNameAndHandsItTheService) {
    start(TestNode{});
    std::string trace;
    // Starts at a value that is neither noErr nor an expected error, so the check fails if create
    // leaves the status unwritten.
    OSStatus status = -1;
    TransporterPtr transporter = create(1, &status, &trace);
    ASSERT_EQ(status, noErr) << trace;
    // The leaf name is built from the unit's Tarn vendor and model, each as six lowercase hex
    // digits with leading zeros: 0x4C7E15 and 0x00F0FF give HAL-4c7e15-00f0ff.
    EXPECT_NE(trace.find("Plugin name is: HAL-4c7e15-00f0ff.bundle\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("Matched transporter\n"), std::string::npos) << trace;

    const std::vector<tarn_test::MakeHALCall> calls = TestTransporters::calls();
    // An ASSERT, because the lines after it index the first call and must not run on an empty
    // list.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].bus, sim().bus());
    EXPECT_EQ(calls[0].device, sim().node(1));
    EXPECT_EQ(calls[0].model.vendorID, 0x4C7E15u);
    EXPECT_EQ(calls[0].model.modelID, 0x00F0FFu);
    EXPECT_EQ(calls[0].subject, &subject);
    // Compares pointers: the plug-in must get the application's own properties object, not an
    // equal one.
    EXPECT_EQ(calls[0].properties, tCMS::gettCMS()->getApplicationProperties());
    EXPECT_EQ(TestTransporters::forGUID(guidOf(1)), transporter.get());

    // Releasing the pointer must destroy the transporter, which is seen by its entry for this GUID
    // disappearing.
    transporter.reset();
    EXPECT_EQ(TestTransporters::forGUID(guidOf(1)), nullptr);
}

TEST_F(TransporterTest, CreateForUnitKeys4C7E15And00F0FELoadsThatBundle) {
    // Only the model differs from the default node, so the changed bundle name can come from
    // nothing but the unit's model key.
    start(TestNode{.tarnModel = 0x00F0FE});
    std::string trace;
    OSStatus status = -1;
    TransporterPtr transporter = create(1, &status, &trace);
    EXPECT_EQ(status, noErr) << trace;
    EXPECT_NE(trace.find("CPlugInManager::LoadPluginByLeafName Full pathname was /Library/Application "
                         "Support/Tarn/HAL/HAL-4c7e15-00f0fe.bundle\n"),
              std::string::npos)
        << trace;
    // Uses at(0) so that a missing call throws and fails the test instead of reading past the end.
    EXPECT_EQ(TestTransporters::calls().at(0).model.modelID, 0x00F0FEu);
}

// Three different failures end in the same status, 1. Only the trace tells a bundle that did not
// load from one that loaded but produced no transporter.
TEST_F(TransporterTest, CreateWithoutAPluginOrTransporterReportsOne) {
    struct Case {
        const char* what;
        UInt32 tarnModel;
        const char* printed;
    };
    const Case cases[] = {
        {"no such bundle", 0x123456, "Failed to load plugin HAL-4c7e15-123456.bundle\n"},
        {"a factory that makes nothing", 0x000007, "Failed to match transporter\n"},
    };
    // Each case restarts the simulation with its own model, so nothing from the previous case can
    // supply a bundle or a transporter.
    for (const Case& c : cases) {
        start(TestNode{.tarnModel = c.tarnModel});
        std::string trace;
        OSStatus status = -1;
        TransporterPtr transporter = create(1, &status, &trace);
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_EQ(transporter, nullptr) << c.what;
        EXPECT_NE(trace.find(c.printed), std::string::npos) << c.what << ": " << trace;
        EXPECT_EQ(trace.find("Matched transporter"), std::string::npos) << c.what;
    }

    start(TestNode{});
    // Here the bundle is the good one and its factory reports an error. The caller still sees 1,
    // not E_FAIL, and the trace matches that of a factory that makes nothing.
    TestTransporters::failMakeHAL(guidOf(1), E_FAIL);
    std::string trace;
    OSStatus status = -1;
    EXPECT_EQ(create(1, &status, &trace), nullptr);
    EXPECT_EQ(status, 1);
    EXPECT_NE(trace.find("Failed to match transporter\n"), std::string::npos) << trace;
    EXPECT_TRUE(TestTransporters::live().empty());
}

TEST_F(TransporterTest, CreateOnANodeWithoutATarnUnitIsMinus21AndLoadsNothing) {
    start(TestNode{});
    // Replaces the node's ROM with one whose only unit carries no Tarn vendor or model. The GUID
    // stays that of node 1, so the device keeps its identity and only the unit lookup can fail.
    RomDescription rom;
    rom.busInfo.guid = guidOf(1);
    rom.vendorId = 0x00A02D;
    UnitDescription unit;
    unit.specifierId = 0x00A02D;
    unit.softwareVersion = 0x010001;
    rom.units.push_back(unit);
    net().node(1).setConfigRom(buildConfigRom(rom));
    std::string trace;
    OSStatus status = -1;
    EXPECT_EQ(create(1, &status, &trace), nullptr);
    // The missing unit has its own status, unlike the plug-in failures that report 1. The check
    // comes before the factory is asked for anything, hence no recorded calls.
    EXPECT_EQ(status, kTarnNoSuchUnit);
    EXPECT_EQ(trace, "");
    EXPECT_TRUE(TestTransporters::calls().empty());
}

TEST_F(TransporterTest, AStatusThePlugInThrowsPassesThroughCreate) {
    start(TestNode{});
    TestTransporters::throwFromConstructor(guidOf(1), 1002);
    // The inner catch checks which code was thrown, then rethrows. Without the rethrow
    // EXPECT_THROW would see no exception and fail.
    EXPECT_THROW(
        {
            try {
                create(1);
            } catch (ETarnCode code) {
                EXPECT_EQ(code, 1002);
                throw;
            }
        },
        ETarnCode);
    // The constructor threw, so no half-made transporter may stay registered.
    EXPECT_TRUE(TestTransporters::live().empty());
    // The node was closed again: a later Create opens it afresh and succeeds.
    EXPECT_NE(create(1), nullptr);
}

TEST_F(TransporterTest, DisposeTakesNull) { EXPECT_EQ(CTransporter::Dispose(nullptr), noErr); }

// --- Address map ---

TEST_F(TransporterTest, ConstructionReadsTheAddressMapInOneBlock) {
    // Does not use startWithTestNode, because that clears the log and with it the construction
    // traffic examined here.
    start(TestNode{});
    TransporterPtr transporter = create(1);
    // The map is read once, in one block; the test node's transporter then reads the rate the node keeps.
    const TransactionLog& received = net().node(1).log();
    // Guards the index below: size() is unsigned, so size() - 2 on a shorter log would wrap to a
    // huge number.
    ASSERT_GE(received.size(), 2u);
    // Position matters as well as count. The map must be the next-to-last transaction, with the
    // single quadlet read after it.
    EXPECT_EQ(received[received.size() - 2], traffic::readBlock(kAddressMap, 32));
    EXPECT_EQ(std::count(received.begin(), received.end(), traffic::readBlock(kAddressMap, 32)), 1);
    EXPECT_EQ(received.back().kind, TxKind::ReadQuadlet);

    EXPECT_EQ(transporter->GetAddressBootParamSpace(), 0xFFFFE0000100ull);
    EXPECT_EQ(transporter->GetSizeBootParamSpace(), 0x100u);
    EXPECT_EQ(transporter->GetAddressCoreSpace(), 0xFFFFE0100000ull);
    EXPECT_EQ(transporter->GetSizeCoreSpace(), 0x00C10000u);
    EXPECT_EQ(transporter->GetAddressTARNSpace(), 0xFFFFE0001000ull);
    EXPECT_EQ(transporter->GetSizeTARNSpace(), 0x200u);
    EXPECT_EQ(transporter->GetAddressAppSpace(), 0xFFFFE0002000ull);
    EXPECT_EQ(transporter->GetSizeAppSpace(), 0x1000u);
    // The core version lies at a fixed distance from the core space's start: 0xFFFFE0100000 +
    // 0x00C0FFC0 = 0xFFFFE0D0FFC0, which is 0x40 bytes before the end of a space 0x00C10000 long.
    EXPECT_EQ(transporter->GetAddressCoreSpaceVersion(), 0xFFFFE0100000ull + 0x00C0FFC0);
    EXPECT_EQ(transporter->GetAddressTARNEnablerAddress(), kEnablerRegister);
    // Request registers step four bytes per index, with the channel two bytes after the bandwidth.
    // Index 2 therefore gives 0xFFFFE0001014 for bandwidth and 0xFFFFE0001016 for channel.
    EXPECT_EQ(transporter->GetAddressTARNBandwidthRequest(2), 0xFFFFE0001000ull + 12 + 8);
    EXPECT_EQ(transporter->GetAddressTARNChannelRequest(2), 0xFFFFE0001000ull + 14 + 8);
    EXPECT_EQ(transporter->GetAddressTARNSerialPortDataAddress(), kInputPortRegister);
    EXPECT_EQ(transporter->GetAddressTARNSerialPortDataOut(), 0xFFFFE0001028ull);
    EXPECT_EQ(transporter->GetAddressTARNIdentify(), 0xFFFFE0001100ull);
}

TEST_F(TransporterTest, ABusyAddressMapIsRetriedFiveTimesThenThrown1002) {
    // Makes the pauses between retries pass on a simulated clock, so the elapsed time can be
    // compared exactly rather than within a tolerance.
    platform::VirtualTimeScope virtualTime;
    start(TestNode{});
    net().faults().add(FaultRule::busy().onNode(guidOf(1)).at(kAddressMap).always());
    const std::uint64_t before = platform::Clock::nowMs();
    EXPECT_THROW(create(1), ETarnCode);
    // Five tries have four gaps of 3 ms between them, 12 ms in total. There is no pause after the
    // last failure.
    EXPECT_EQ(platform::Clock::nowMs() - before, 4u * 3u);
    TransactionLog reads;
    // Picks out the transactions at the map's address, so other traffic logged while the node is
    // being opened cannot upset the count.
    for (const LoggedTransaction& t : net().node(1).log()) {
        if (t.offset == kAddressMap) reads.push_back(t);
    }
    EXPECT_EQ(reads, TransactionLog(5, traffic::readBlock(kAddressMap, 32)));

    // Four busy answers, then the map: the transporter is made.
    net().faults().clear();
    // Four is the largest number of busy answers that still succeeds: the fifth and last try gets
    // the data.
    net().faults().add(FaultRule::busy().onNode(guidOf(1)).at(kAddressMap).repeat(4));
    EXPECT_NE(create(1), nullptr);
}

TEST_F(TransporterTest, AnAddressMapCutShortIsRefused) {
    start(TestNode{});
    // Delivers 16 of the 32 bytes. A partial map must count as a failure, since addresses taken
    // from the unread half would be meaningless.
    net().faults().add(FaultRule::shortTransfer(16).onNode(guidOf(1)).at(kAddressMap));
    EXPECT_THROW(create(1), ETarnCode);
}

// --- The claim ---

TEST_F(TransporterTest, AFreeNodeIsClaimedWithTheComputersInterruptAddress) {
    TransporterPtr transporter = startWithTestNode();
    // Making a transporter claims nothing; control starts with SetEnablerAddress.
    EXPECT_FALSE(transporter->IsUnderControl());
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    EXPECT_TRUE(transporter->IsUnderControl());

    const UInt64 claimed = testNode().enablerAddress();
    EXPECT_EQ(claimed >> 48, 0xFFC0u);  // the computer: bus 0x3FF, node 0
    // The register must point at memory the computer really serves, otherwise the node's
    // interrupts would have nowhere to land.
    EXPECT_TRUE(computerHasSpaceAt(claimed));
    // One swap claims it: the old value it returns says the register was free.
    EXPECT_EQ(log(), (TransactionLog{traffic::lock64(kEnablerRegister, kFree, claimed)}));
}

TEST_F(TransporterTest, ANodeHeldByAnotherComputerIsMinus17) {
    TransporterPtr transporter = startWithTestNode();
    // Puts the foreign address straight into the model without bus traffic, so the log below holds
    // the transporter's swap alone.
    testNode().setEnablerAddress(kOtherComputersAddress);
    EXPECT_EQ(transporter->SetEnablerAddress(), kTarnDeviceNotOurs);
    EXPECT_FALSE(transporter->IsUnderControl());
    EXPECT_EQ(testNode().enablerAddress(), kOtherComputersAddress);
    // The swap found the other computer's address and changed nothing; the space it offered is gone.
    ASSERT_EQ(log().size(), 1u);
    // The address offered in a failed swap is never stored in the register. The log is the one
    // place to learn it, and it is needed to check that its space was released.
    const UInt64 tried = log()[0].replacement;
    EXPECT_EQ(log(), (TransactionLog{traffic::lock64(kEnablerRegister, kFree, tried)}));
    EXPECT_EQ(tried >> 48, 0xFFC0u);
    EXPECT_FALSE(computerHasSpaceAt(tried));
    TransporterModelID id{};
    // Even identities are refused without the claim, with the same status as the failed claim
    // itself.
    EXPECT_EQ(transporter->GetModelID(kModelIDTransporter, &id), kTarnDeviceNotOurs);
}

TEST_F(TransporterTest, AClaimLostToAnotherComputerLeavesNoAddressSpaceBehind) {
    TransporterPtr transporter = startWithTestNode();
    // The other computer swaps its address in just before our swap.
    net().faults().add(FaultRule::loseCompareSwap([](UInt64) { return kOtherComputersAddress; })
                           .onNode(guidOf(1))
                           .at(kEnablerRegister));
    EXPECT_EQ(transporter->SetEnablerAddress(), kTarnDeviceNotOurs);
    // The other computer's read and swap, then ours, lost: decided on the value it returned, without a read.
    ASSERT_EQ(log().size(), 3u);
    // Entries 0 and 1 belong to the rival, so our own swap is the third.
    const UInt64 tried = log()[2].replacement;
    EXPECT_EQ(log(), (TransactionLog{traffic::readBlock(kEnablerRegister, 8),
                                     traffic::lock64(kEnablerRegister, kFree, kOtherComputersAddress),
                                     traffic::lock64(kEnablerRegister, kFree, tried)}));
    EXPECT_EQ(tried >> 48, 0xFFC0u);
    EXPECT_FALSE(computerHasSpaceAt(tried));
    EXPECT_EQ(testNode().enablerAddress(), kOtherComputersAddress);
    // A lost race must leave the transporter unclaimed, not merely return an error, so
    // notifications are still refused.
    EXPECT_EQ(transporter->InterruptSetNotify(onInterrupt, nullptr), kTarnDeviceNotOurs);
}

TEST_F(TransporterTest, OurOwnAddressCountsAsClaimedAndIsLeftAsItIs) {
    // Keep makes the node hold its register through a reset, so the transporter later meets its
    // own old address there.
    TransporterPtr transporter = startWithTestNode(TestNode{.claimAtReset = ClaimAtReset::Keep});
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    const UInt64 claimed = testNode().enablerAddress();

    sim().reset();
    // The transporter drops control at the reset even though the register still holds its address.
    // It has to ask again before it may rely on the claim.
    EXPECT_FALSE(transporter->IsUnderControl());
    TransporterModelID id{};
    EXPECT_EQ(transporter->GetModelID(kModelIDTransporter, &id), kTarnDeviceNotOurs);

    net().node(1).clearLog();
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    EXPECT_TRUE(transporter->IsUnderControl());
    // The swap expects a free register, so it fails and returns the old value. That value equals
    // the address being offered, which counts as success. The replacement is the same address as
    // before the reset, so the space was kept.
    EXPECT_EQ(log(), (TransactionLog{traffic::lock64(kEnablerRegister, kFree, claimed)}));
    EXPECT_EQ(testNode().enablerAddress(), claimed);
    // Finding its own address gives full ownership, unlike finding that of another transporter on
    // the same computer.
    EXPECT_EQ(transporter->InterruptSetNotify(onInterrupt, nullptr), noErr);
}

TEST_F(TransporterTest, AfterABusResetTheNodeMustBeClaimedAgain) {
    TransporterPtr transporter = startWithTestNode();
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    sim().reset();  // the test node clears its claim at a reset
    EXPECT_FALSE(transporter->IsUnderControl());
    EXPECT_EQ(testNode().enablerAddress(), kFree);
    EXPECT_EQ(transporter->InterruptSetNotify(onInterrupt, nullptr), kTarnDeviceNotOurs);

    // Drops the traffic from before the reset so that exactly one new claiming swap can be
    // demanded.
    net().node(1).clearLog();
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    EXPECT_TRUE(transporter->IsUnderControl());
    const UInt64 claimed = testNode().enablerAddress();
    EXPECT_EQ(log(), (TransactionLog{traffic::lock64(kEnablerRegister, kFree, claimed)}));
}

TEST_F(TransporterTest, AnotherTransporterOfThisComputerHasControlButNotOwnership) {
    TransporterPtr first = startWithTestNode();
    ASSERT_EQ(first->SetEnablerAddress(), noErr);
    TransporterPtr second = create(1);
    net().node(1).clearLog();
    // The swap returns the first transporter's address. It belongs to this computer, so the call
    // succeeds although the register is not changed.
    EXPECT_EQ(second->SetEnablerAddress(), noErr);
    EXPECT_TRUE(second->IsUnderControl());
    ASSERT_EQ(log().size(), 1u);
    const UInt64 tried = log()[0].replacement;
    EXPECT_EQ(log(), (TransactionLog{traffic::lock64(kEnablerRegister, kFree, tried)}));
    // The register still points at the first transporter's space. The second one's space would
    // never receive anything, so it is released.
    EXPECT_NE(testNode().enablerAddress(), tried);
    EXPECT_FALSE(computerHasSpaceAt(tried));
    // Notifications need ownership; giving the claim back needs it too.
    EXPECT_EQ(second->InterruptSetNotify(onInterrupt, nullptr), kTarnDeviceNotOurs);
    // Returns noErr but must not free the register: doing so would take the claim away from the
    // first transporter.
    EXPECT_EQ(second->ClearEnablerAddress(), noErr);
    EXPECT_NE(testNode().enablerAddress(), kFree);
}

TEST_F(TransporterTest, ClearingTheClaimSwapsTheRegisterBackToFree) {
    TransporterPtr transporter = startWithTestNode();
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    const UInt64 claimed = testNode().enablerAddress();
    net().node(1).clearLog();
    EXPECT_EQ(transporter->ClearEnablerAddress(), noErr);
    EXPECT_FALSE(transporter->IsUnderControl());
    EXPECT_EQ(testNode().enablerAddress(), kFree);
    EXPECT_FALSE(computerHasSpaceAt(claimed));
    // The release compares with our own address rather than writing blindly, so the register is
    // freed only if it still holds our claim.
    EXPECT_EQ(log(), (TransactionLog{traffic::lock64(kEnablerRegister, claimed, kFree)}));
    // Nothing to give back: no traffic.
    net().node(1).clearLog();
    EXPECT_EQ(transporter->ClearEnablerAddress(), noErr);
    EXPECT_TRUE(log().empty());
}

TEST_F(TransporterTest, BusyClaimRegistersAreRetriedFiveTimesThreeMillisecondsApartThenReported) {
    platform::VirtualTimeScope virtualTime;
    TransporterPtr transporter = startWithTestNode();

    // The claiming swap: busy on every try.
    net().faults().add(FaultRule::busy().onNode(guidOf(1)).at(kEnablerRegister).always());
    std::uint64_t before = platform::Clock::nowMs();
    EXPECT_EQ(transporter->SetEnablerAddress(), kFWBusyErr);
    EXPECT_EQ(platform::Clock::nowMs() - before, 4u * 3u);
    ASSERT_EQ(log().size(), 5u);
    // Each retry must offer the same address. A new space per try would leave several to clean up;
    // as it is, one check covers them.
    const UInt64 tried = log()[0].replacement;
    EXPECT_EQ(log(), TransactionLog(5, traffic::lock64(kEnablerRegister, kFree, tried)));
    EXPECT_FALSE(computerHasSpaceAt(tried));
    EXPECT_FALSE(transporter->IsUnderControl());
    // A busy answer means the node did not carry out the swap, so the register is still free after
    // five of them.
    EXPECT_EQ(testNode().enablerAddress(), kFree);

    // Four busy answers, then it goes through.
    net().faults().clear();
    net().faults().add(FaultRule::busy().onNode(guidOf(1)).at(kEnablerRegister).repeat(4));
    net().node(1).clearLog();
    before = platform::Clock::nowMs();
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    EXPECT_EQ(platform::Clock::nowMs() - before, 4u * 3u);
    const UInt64 claimed = testNode().enablerAddress();
    // The log holds the four busy tries as well as the one that worked, which is why there are
    // five identical swaps for one claim.
    EXPECT_EQ(log(), TransactionLog(5, traffic::lock64(kEnablerRegister, kFree, claimed)));

    // Giving the claim back: busy five times, reported.
    net().faults().clear();
    net().faults().add(FaultRule::busy().onNode(guidOf(1)).at(kEnablerRegister).always());
    net().node(1).clearLog();
    // The release follows the same retry limit as the claim, and its failure reaches the caller
    // instead of being passed over.
    EXPECT_EQ(transporter->ClearEnablerAddress(), kFWBusyErr);
    EXPECT_EQ(log(), TransactionLog(5, traffic::lock64(kEnablerRegister, claimed, kFree)));
}

TEST_F(TransporterTest, ClaimingNeedsTheComputerAndTheNodeInOneGeneration) {
    platform::VirtualTimeScope virtualTime;
    TransporterPtr transporter = startWithTestNode();
    // A reset just before the claim's read: the swap is asked in a generation that has passed.
    net().faults().add(FaultRule::resetBefore().onNode(guidOf(1)).at(kEnablerRegister));
    // Bus requests carry the generation they were prepared for, and node IDs may change at a
    // reset. A swap from the old generation is therefore refused and reported, not quietly sent
    // again.
    EXPECT_EQ(transporter->SetEnablerAddress(), kIOFireWireBusReset);
    EXPECT_FALSE(transporter->IsUnderControl());
    // Lets the work queued by the reset run, so the next claim starts from the new generation.
    SimulatedBus::pump();
    net().faults().clear();
    EXPECT_EQ(transporter->SetEnablerAddress(), noErr);
}

// --- Interrupts and input-port data ---

TEST_F(TransporterTest, AFourByteInterruptReachesEveryCallbackNewestFirstWithItsFirstByte) {
    TransporterPtr transporter = startWithTestNode();
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    // Only the addresses of a and b matter, as two distinct refcons for the same callback. Their
    // values are not used.
    int a = 0;
    int b = 0;
    ASSERT_EQ(transporter->InterruptSetNotify(onInterrupt, &a), noErr);
    ASSERT_EQ(transporter->InterruptSetNotify(onInterrupt, &b), noErr);
    g_interrupts.clear();
    // The interrupt value travels in the first byte of the big-endian quadlet: 0x81000000 arrives
    // as 0x81.
    ASSERT_EQ(testNode().sendInterrupt(0x81000000), kIOReturnSuccess);
    // Delivery is queued; the callbacks run while the simulation is pumped, so the list is checked
    // afterwards.
    SimulatedBus::pump();
    ASSERT_EQ(g_interrupts.size(), 2u);
    // &b was registered last and is called first.
    EXPECT_EQ(g_interrupts[0].value, 0x81u);
    EXPECT_EQ(g_interrupts[0].refcon, &b);
    EXPECT_EQ(g_interrupts[1].value, 0x81u);
    EXPECT_EQ(g_interrupts[1].refcon, &a);

    // Removed: only the other one hears the next interrupt.
    EXPECT_EQ(transporter->InterruptClearNotify(onInterrupt, &b), noErr);
    EXPECT_EQ(transporter->InterruptClearNotify(onInterrupt, &b), noErr);
    g_interrupts.clear();
    ASSERT_EQ(testNode().sendInterrupt(0x05000000), kIOReturnSuccess);
    SimulatedBus::pump();
    ASSERT_EQ(g_interrupts.size(), 1u);
    EXPECT_EQ(g_interrupts[0].value, 0x05u);
    EXPECT_EQ(g_interrupts[0].refcon, &a);
}

TEST_F(TransporterTest, InterruptWritesOfOtherLengthsAreIgnored) {
    TransporterPtr transporter = startWithTestNode();
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    ASSERT_EQ(transporter->InterruptSetNotify(onInterrupt, nullptr), noErr);
    const UInt64 address = testNode().enablerAddress();
    g_interrupts.clear();
    // One, two and three bytes: the lengths just below the four that make an interrupt.
    for (std::vector<UInt8> bytes : {std::vector<UInt8>{0x81}, {0x81, 0}, {0x81, 0, 0}}) {
        // Built as a raw request because sendInterrupt takes a whole quadlet. The target is split
        // into node ID and offset, and the request comes from the claimed node, so length is the
        // one thing that differs from a real interrupt.
        net().bus().execute(Request::writeBlock(static_cast<NodeId>(address >> 48), address & kOffsetBits, bytes)
                                .from(net().node(1).nodeId()));
    }
    SimulatedBus::pump();
    EXPECT_TRUE(g_interrupts.empty());
}

TEST_F(TransporterTest, InputPortDataOfOneToFourBytesArrives) {
    TransporterPtr transporter = startWithTestNode();
    int refcon = 0;
    // Ownership of the node comes first: without it even a valid port number is refused.
    EXPECT_EQ(transporter->InputPortSetNotify(0, onInput, &refcon), kTarnDeviceNotOurs);  // not claimed
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    // Port 0 is accepted further down, and port 1 already is out of range. The claim is held here,
    // so paramErr can only concern the port.
    EXPECT_EQ(transporter->InputPortSetNotify(1, onInput, &refcon), paramErr);
    net().node(1).clearLog();
    ASSERT_EQ(transporter->InputPortSetNotify(0, onInput, &refcon), noErr);
    const UInt64 inputAddress = testNode().inputPortAddress();
    EXPECT_EQ(inputAddress >> 48, 0xFFC0u);
    // The first swap replaces free with free. It changes nothing whatever the register holds, and
    // the old value it returns serves as a read. The second swap then puts in the computer's
    // address.
    EXPECT_EQ(log(), (TransactionLog{traffic::lock64(kInputPortRegister, kFree, kFree),
                                     traffic::lock64(kInputPortRegister, kFree, inputAddress)}));

    g_input.clear();
    for (std::vector<UInt8> bytes : {std::vector<UInt8>{0x90}, {0x90, 0x3C}, {0x90, 0x3C, 0x7F}, {1, 2, 3, 4}}) {
        ASSERT_EQ(testNode().sendInputPort(bytes), kIOReturnSuccess);
        // The data is read from the space's store when the handler runs, so each write is handled before the
        // next lands.
        SimulatedBus::pump();
    }
    ASSERT_EQ(g_input.size(), 4u);
    EXPECT_EQ(g_input[0].bytes, (std::vector<UInt8>{0x90}));
    EXPECT_EQ(g_input[2].bytes, (std::vector<UInt8>{0x90, 0x3C, 0x7F}));
    EXPECT_EQ(g_input[3].bytes, (std::vector<UInt8>{1, 2, 3, 4}));
    EXPECT_EQ(g_input[3].refcon, &refcon);

    // The last registration removed gives the input-port register back.
    net().node(1).clearLog();
    // Frees the register with one swap that expects our own address, the same pattern as releasing
    // the enabler claim.
    EXPECT_EQ(transporter->InputPortClearNotify(0, onInput, &refcon), noErr);
    EXPECT_EQ(testNode().inputPortAddress(), kFree);
    EXPECT_EQ(log(), (TransactionLog{traffic::lock64(kInputPortRegister, inputAddress, kFree)}));
}

TEST_F(TransporterTest, AnInputPortHeldByAnotherPartyIsMinus17) {
    TransporterPtr transporter = startWithTestNode();
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    // The node itself is ours, but its input port is taken. The two registers have separate
    // owners, so a successful node claim does not promise the port.
    testNode().setInputPortAddress(kOtherComputersAddress);
    EXPECT_EQ(transporter->InputPortSetNotify(0, onInput, nullptr), kTarnDeviceNotOurs);
    EXPECT_EQ(testNode().inputPortAddress(), kOtherComputersAddress);
}

TEST_F(TransporterTest, InputPortNotificationsSurviveABusResetOnceTheNodeIsClaimedAgain) {
    TransporterPtr transporter = startWithTestNode();
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    ASSERT_EQ(transporter->InputPortSetNotify(0, onInput, nullptr), noErr);
    // The reset clears both registers, while the transporter keeps its list of registrations.
    sim().reset();
    EXPECT_EQ(testNode().inputPortAddress(), kFree);
    // Claiming the node again also restores the input-port address. No second InputPortSetNotify
    // is made, yet the data sent below still arrives.
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    EXPECT_NE(testNode().inputPortAddress(), kFree);
    g_input.clear();
    ASSERT_EQ(testNode().sendInputPort({7}), kIOReturnSuccess);
    SimulatedBus::pump();
    EXPECT_EQ(g_input.size(), 1u);
}

// --- Identities and names ---

TEST_F(TransporterTest, IdentitiesComeFromTheROMOnceTheNodeIsClaimed) {
    TransporterPtr transporter = startWithTestNode();
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    // Pairs each selector with its expected status and identity. The values 0 and 6 are outside
    // the known selectors and must answer unimpErr.
    struct Case {
        UInt32 which;
        OSStatus status;
        TransporterModelID id;
    };
    const Case cases[] = {
        {kModelIDChosen, noErr, {0x4C7E15, 0x00F0FF}},
        {kModelIDRoot, noErr, {0x4C7E15, 0x00F0FF}},
        {kModelIDUnitSpec, noErr, {0x4C7E15, 0xFFFFFF}},
        {kModelIDUnit, resNotFound, {}},  // the test node's unit has no vendor id
        {kModelIDTransporter, noErr, {0x4C7E15, 0x00F0FF}},
        {0, unimpErr, {}},
        {6, unimpErr, {}},
    };
    for (const Case& c : cases) {
        TransporterModelID id{};
        EXPECT_EQ(transporter->GetModelID(c.which, &id), c.status) << c.which;
        // After a failure the identity is not checked, since only the status is promised.
        if (c.status != noErr) continue;
        EXPECT_EQ(id.vendorID, c.id.vendorID) << c.which;
        EXPECT_EQ(id.modelID, c.id.modelID) << c.which;
    }
}

TEST_F(TransporterTest, NameStringsAndTheirLabels) {
    TransporterPtr transporter = startWithTestNode(TestNode{.modelName = "Studio Box"});
    // Seeded to show that labels are merged into the caller's map: key 0, which has no name
    // string, survives, and key 1 is overwritten.
    std::map<unsigned int, std::string> labels{{0, "kept"}, {1, "replaced"}};
    EXPECT_EQ(transporter->EnumerateNameStrings(labels), noErr);
    EXPECT_EQ(labels, (std::map<unsigned int, std::string>{
                          {0, "kept"},
                          {1, "ModuleVendor"},
                          {2, "ModuleModel"},
                          {3, "NodeVendor"},
                          {4, "NodeModel"},
                          {5, "NickName"},
                          {0x1001, "Specifier ID"},
                          {0x1002, "PackageVendor"},
                          {0x1003, "PackageModel"},
                          {0x1004, "Tarn HAL Vendor"},
                          {0x1005, "Tarn HAL Model"},
                      }));
    std::string value;
    EXPECT_EQ(transporter->GetNameString(kNameModuleVendor, value), noErr);
    EXPECT_EQ(value, "Velmor");
    EXPECT_EQ(transporter->GetNameString(kNameNodeModel, value), noErr);
    EXPECT_EQ(value, "Studio Box");
    EXPECT_EQ(transporter->GetNameString(kNameNickName, value), noErr);
    EXPECT_EQ(value, "Studio Box");
    // An unknown selector must leave the caller's string alone, so it is set to a recognisable
    // text first.
    value = "unchanged";
    EXPECT_EQ(transporter->GetNameString(0, value), unimpErr);
    EXPECT_EQ(transporter->GetNameString(6, value), unimpErr);
    EXPECT_EQ(value, "unchanged");
}

TEST_F(TransporterTest, ModuleNamesAreShownPlainly) {
    start(TestNode{});
    RomDescription rom;
    rom.busInfo.guid = guidOf(1);
    rom.vendorId = 0x4C7E15;
    rom.vendorName = "Root Vendor";
    rom.modelId = 0x42;
    rom.modelName = "Root Model";
    // The module's names are the raw forms to be tidied: "VELMOR AUDIO GMBH" is shown as "Velmor",
    // and "Nexa QT rev 2" loses its revision and becomes "Nexa QT".
    rom.module = ModuleDescription{0x4C7E15, "VELMOR AUDIO GMBH", 0x000123, "Nexa QT rev 2"};
    UnitDescription unit;
    unit.specifierId = 0x4C7E15;
    unit.softwareVersion = 0xFFFFFF;
    unit.tarnVendor = 0x4C7E15;
    unit.tarnModel = 0x00F0FF;
    unit.softwareVersionText = "Tarn unit";
    rom.units.push_back(unit);
    // The ROM has to be in place before create, so that the plug-in choice and the names both come
    // from it.
    net().node(1).setConfigRom(buildConfigRom(rom));
    TransporterPtr transporter = create(1);
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);

    std::string value;
    transporter->GetNameString(kNameModuleVendor, value);
    EXPECT_EQ(value, "Velmor");
    transporter->GetNameString(kNameModuleModel, value);
    EXPECT_EQ(value, "Nexa QT");
    transporter->GetNameString(kNameNodeVendor, value);
    EXPECT_EQ(value, "Root Vendor");
    transporter->GetNameString(kNameSpecifierId, value);
    EXPECT_EQ(value, "Tarn unit");
    TransporterModelID id{};
    EXPECT_EQ(transporter->GetModelID(kModelIDChosen, &id), noErr);
    EXPECT_EQ(id.vendorID, 0x4C7E15u);
    // Three models are on offer: 0x42 from the root, 0x00F0FF from the unit and 0x000123 from the
    // module. The module's is the one chosen.
    EXPECT_EQ(id.modelID, 0x000123u);
}

TEST_F(TransporterTest, ANodeWhoseROMNoLongerNamesATransporterAnswersNoUnitIdentities) {
    // The ROM changed between the plug-in's choice and the transporter's own read: no Tarn unit any more.
    start(TestNode{});
    RomDescription rom;
    rom.busInfo.guid = guidOf(1);
    rom.vendorId = 0x4C7E15;
    rom.vendorName = "Velmor";
    net().node(1).setConfigRom(buildConfigRom(rom));
    // Constructed directly because Create would stop at the missing Tarn unit. This reaches the
    // state where a transporter exists for a ROM that no longer describes one.
    CTestTransporter transporter(sim().bus(), sim().node(1), nullptr);
    ASSERT_EQ(transporter.SetEnablerAddress(), noErr);
    TransporterModelID id{};
    for (UInt32 which : {kModelIDUnitSpec, kModelIDUnit, kModelIDTransporter}) {
        EXPECT_EQ(transporter.GetModelID(which, &id), resNotFound) << which;
    }
    // The root identity does not depend on a unit. Its vendor is present and its model is not, so
    // the call succeeds with the absent marker in the model field.
    EXPECT_EQ(transporter.GetModelID(kModelIDRoot, &id), noErr);
    EXPECT_EQ(id.vendorID, 0x4C7E15u);
    EXPECT_EQ(id.modelID, kAbsentConfigROMValue);
    std::string value = "unchanged";
    // A missing name is no error, whereas a missing identity answers resNotFound. Callers cannot
    // use the status to tell whether a name exists.
    EXPECT_EQ(transporter.GetNameString(kNameHALModel, value), noErr);
    EXPECT_EQ(value, "");
    // This ROM has no module, so the module vendor falls back on the root's vendor name.
    EXPECT_EQ(transporter.GetNameString(kNameModuleVendor, value), noErr);
    EXPECT_EQ(value, "Velmor");
}

TEST_F(TransporterTest, TheDevicesGUIDNodeAndPathSpeed) {
    TransporterPtr transporter = startWithTestNode(TestNode{.speed = Speed::S200});
    UInt64 guid = 0;
    EXPECT_EQ(transporter->GetGUID(&guid), noErr);
    EXPECT_EQ(guid, guidOf(1));
    UInt16 node = 0;
    UInt32 generation = 0;
    EXPECT_EQ(transporter->GetNodeID(&node, &generation), noErr);
    // The node number alone, without the bus part: 1 rather than 0xFFC1. It holds only for the
    // generation returned with it.
    EXPECT_EQ(node, 1u);
    EXPECT_EQ(generation, net().bus().generation());
    // Speed is given as a plain number, 200 for an S200 path.
    EXPECT_EQ(transporter->GetMaxBusSpeedToDevice(), 200u);
}

TEST_F(TransporterTest, TheBaseLeavesModesSequenceDataAndTheSerialPortToPlugIns) {
    TransporterPtr transporter = startWithTestNode();
    UInt32 value = 0;
    UInt8 byte = 0;
    EXPECT_EQ(transporter->OutputPortSend(0, &value, &byte), unimpErr);
    EXPECT_EQ(transporter->GetTransporterMode(&value), unimpErr);
    EXPECT_EQ(transporter->SetTransporterMode(1), unimpErr);
    EXPECT_EQ(transporter->Identify(1), unimpErr);
    // The qualified name skips virtual dispatch, so the base's own answer is tested even where the
    // test transporter overrides the method.
    EXPECT_EQ(transporter->CTransporter::GetSequenceInfo(false, 0, 0, 0, 0, 4, &value), unimpErr);
    EXPECT_EQ(transporter->CTransporter::SetSequenceInfo(false, 0, 0, 0, 0, 4, &value), unimpErr);
    // The refusals come from the base itself, before anything is sent to the node.
    EXPECT_TRUE(log().empty());
}

TEST_F(TransporterTest, TheParameterGenerationWrapsBeforeAllOnes) {
    TransporterPtr transporter = startWithTestNode();
    // The cast holds because the test plug-in makes a CTestTransporter, which exposes the setter
    // used below.
    auto* test = static_cast<CTestTransporter*>(transporter.get());
    EXPECT_EQ(test->GetParameterGeneration(), 0u);
    test->UpdateParameterGeneration();
    EXPECT_EQ(test->GetParameterGeneration(), 1u);
    // Starts close to the limit instead of counting there: 0xFFFFFFFD steps to 0xFFFFFFFE, and the
    // next step goes to 0. The value 0xFFFFFFFF is skipped.
    test->setParameterGeneration(0xFFFFFFFD);
    test->UpdateParameterGeneration();
    EXPECT_EQ(test->GetParameterGeneration(), 0xFFFFFFFEu);
    test->UpdateParameterGeneration();
    EXPECT_EQ(test->GetParameterGeneration(), 0u);
}

// --- Counted open and close ---

TEST_F(TransporterTest, TheLastCloseGivesTheClaimBackAndClosesTheNode) {
    TransporterPtr transporter = startWithTestNode();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(transporter->Open(), noErr);
    EXPECT_EQ(transporter->GetOpenCount(), 3u);
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    const UInt64 claimed = testNode().enablerAddress();

    // Two closes take the count from 3 to 1. Neither may touch the claim, because another opener
    // is still relying on it.
    EXPECT_EQ(transporter->Close(), noErr);
    EXPECT_EQ(transporter->Close(), noErr);
    EXPECT_TRUE(transporter->IsOpen());
    EXPECT_EQ(transporter->GetOpenCount(), 1u);
    EXPECT_TRUE(transporter->IsUnderControl());

    net().node(1).clearLog();
    EXPECT_EQ(transporter->Close(), noErr);
    EXPECT_FALSE(transporter->IsOpen());
    EXPECT_FALSE(transporter->IsUnderControl());
    EXPECT_EQ(testNode().enablerAddress(), kFree);
    // The release has to happen while the node is still open, since it needs a bus transaction. It
    // is the only traffic of the last close.
    EXPECT_EQ(log(), (TransactionLog{traffic::lock64(kEnablerRegister, claimed, kFree)}));
    UInt64 guid = 0;
    EXPECT_EQ(transporter->GetGUID(&guid), kTarnDeviceNotOpen);  // the node is closed

    // Closed already: the count stays 0. Opening again opens the node.
    EXPECT_EQ(transporter->Close(), noErr);
    EXPECT_EQ(transporter->GetOpenCount(), 0u);
    // The surplus close before this must not push the count below zero, or this single Open would
    // not bring it to 1 and open the node.
    EXPECT_EQ(transporter->Open(), noErr);
    EXPECT_EQ(transporter->GetOpenCount(), 1u);
    EXPECT_EQ(transporter->GetGUID(&guid), noErr);
}

TEST_F(TransporterTest, AFailedClaimReleaseKeepsTheNodeOpen) {
    TransporterPtr transporter = startWithTestNode();
    ASSERT_EQ(transporter->Open(), noErr);
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    net().faults().add(FaultRule::busy().onNode(guidOf(1)).at(kEnablerRegister).always());
    // Keeps the pauses between the five release attempts on the simulated clock.
    platform::VirtualTimeScope virtualTime;
    // With the claim still in the node's register, Close reports the failure rather than
    // finishing.
    EXPECT_EQ(transporter->Close(), kFWBusyErr);
    UInt64 guid = 0;
    // GetGUID serves as the probe: on a closed node it would answer kTarnDeviceNotOpen.
    EXPECT_EQ(transporter->GetGUID(&guid), noErr);
}
