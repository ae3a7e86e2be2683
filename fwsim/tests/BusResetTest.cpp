// Bus resets in the order a real bus gives them: generation, topology, resource registers, pending transactions,
// device models, then the registry and its messages.
#include <gtest/gtest.h>

#include "fwsim/bus/SelfId.h"
#include "fwsim/devices/testnode/TestNodeRegisterMap.h"
#include "fwsim/testing/SimNetwork.h"

using namespace fwsim;

TEST(BusReset, IncrementsTheGenerationAndRestoresTheResourceRegisters) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    const UInt32 before = net.bus().generation();
    // Both locks move a register away from its initial value, bandwidth from 4915 to 4000 and the
    // top channel bit from 1 to 0. Without them the checks after the reset would pass even if
    // nothing were restored.
    net.fromComputer(Request::lock32(nodeIdOf(1), kBandwidthAvailableOffset, 4915, 4000));
    net.fromComputer(Request::lock32(nodeIdOf(1), kChannelsAvailableLoOffset, 0xFFFFFFFF, 0x7FFFFFFF));

    net.resetBus();

    EXPECT_EQ(net.bus().generation(), before + 1);
    EXPECT_EQ(net.irm().bandwidthAvailable(), 4915u);
    EXPECT_EQ(net.irm().channelsAvailableLo(), 0xFFFFFFFFu);
    // The register holds physical id 0, the computer, and not 0x3F, which stands for no bus
    // manager in IEEE 1394.
    EXPECT_EQ(net.irm().busManagerId(), 0u);
}

TEST(BusReset, FailsPendingFailOnResetTransactionsOfTheOldGenerationOnly) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    Request guarded = Request::readQuadlet(nodeIdOf(1), kConfigRomOffset).inGeneration(net.bus().generation());
    // submit() takes the request as it is, unlike fromComputer(), so the source has to be filled
    // in here.
    guarded.source = net.computer().nodeId();
    Request plain = guarded;
    // The copy still carries the old generation number. With this flag off, the reset does not
    // fail it.
    plain.failOnReset = false;
    const UInt64 a = net.bus().submit(guarded);
    const UInt64 b = net.bus().submit(plain);

    net.resetBus();

    EXPECT_EQ(net.bus().complete(a)->status, kIOFireWireBusReset);
    EXPECT_EQ(net.bus().complete(b)->status, kIOReturnSuccess);
    // The one entry is the plain read; the guarded one failed without reaching the node.
    EXPECT_EQ(net.node(1).log().size(), 1u);
    EXPECT_EQ(net.bus().pendingCount(), 0u);
}

TEST(BusReset, NodesLeaveAndJoinAndPhysicalIdsFollowTheOrderOnTheBus) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{}, TestNode{}, TestNode{});
    // The GUIDs are kept because physical ids are handed out anew at a reset, so an id alone would
    // not follow a device through this test.
    const UInt64 first = net.node(1).guid(), second = net.node(2).guid(), third = net.node(3).guid();
    std::vector<ResetReport> reports;
    // The observer is added after the power-on reset, so reports[0] belongs to the first reset
    // made below.
    net.bus().addResetObserver([&](const ResetReport& r) { reports.push_back(r); });

    net.bus().setPresent(second, false);
    net.resetBus();
    ASSERT_EQ(net.bus().nodes().size(), 3u);
    EXPECT_EQ(net.node(1).guid(), first);
    // The third device closes the gap and moves from physical id 3 to 2.
    EXPECT_EQ(net.node(2).guid(), third);
    EXPECT_EQ(net.bus().nodeByGuid(second), nullptr);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].left, (std::vector<UInt64>{second}));
    EXPECT_TRUE(reports[0].joined.empty());

    net.bus().setPresent(second, true);
    net.resetBus();
    // The returning device takes its old place between the other two, not the end of the bus, and
    // the third goes back to id 3.
    EXPECT_EQ(net.node(2).guid(), second);
    EXPECT_EQ(reports[1].joined, (std::vector<UInt64>{second}));
    const std::vector<UInt32> selfIds = net.bus().selfIds();
    ASSERT_EQ(selfIds.size(), 4u);
    for (UInt8 i = 0; i < 4; ++i) EXPECT_EQ(SelfId::decode(selfIds[i]).physicalId, i);
    EXPECT_EQ(SelfId::decode(selfIds[3]).ports[1], PortState::NotConnected);  // the root has no parent
    EXPECT_EQ(SelfId::decode(selfIds[2]).ports[1], PortState::Parent);
}

TEST(BusReset, ATestNodeClearsOrKeepsItsClaimAsItsDescriptionSays) {
    SimNetwork net =
        SimNetwork::withComputerAnd(TestNode{}, TestNode{.claimAtReset = ClaimAtReset::Keep});
    // The upper 16 bits, 0xFFC0, are the node id of the computer on the local bus; the lower 48
    // bits are an address on it.
    const UInt64 claim = 0xFFC0000100000000ull;
    for (UInt8 node : {UInt8{1}, UInt8{2}}) {
        const Response r = net.fromComputer(Request::lock64(
            nodeIdOf(node), testnode::tarnRegister(testnode::kEnablerAddress), testnode::kFreeAddress, claim));
        // The lock answers with the old value. Finding the free address there shows that the
        // compare matched and the claim was stored, without which the check of the cleared claim
        // would prove nothing.
        ASSERT_EQ(r.old, testnode::kFreeAddress);
    }
    net.resetBus();
    EXPECT_EQ(net.testNode(1).enablerAddress(), testnode::kFreeAddress);
    EXPECT_EQ(net.testNode(2).enablerAddress(), claim);
}

TEST(BusReset, TheRegistryFollowsTheBusAndPostsItsMessages) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{}, TestNode{});
    Registry& registry = net.network().registry();
    Controller& controller = net.controller();
    // The entry ids are looked up before the reset, while the node that is about to leave can
    // still be found by its physical id.
    const EntryId computer = controller.entryOf(net.computer().guid());
    const EntryId leaving = controller.entryOf(net.node(1).guid());
    const EntryId staying = controller.entryOf(net.node(2).guid());
    std::vector<std::pair<EntryId, UInt32>> messages;
    for (EntryId e : {controller.entry(), computer, leaving, staying})
        registry.addInterest(e, [&](EntryId id, UInt32 type) { messages.emplace_back(id, type); });

    net.bus().setPresent(net.node(1).guid(), false);
    net.resetBus();

    // The topology change reaches the computer's node only: whoever watches it and the controller hears it once.
    EXPECT_EQ(messages, (std::vector<std::pair<EntryId, UInt32>>{{computer, kIOMessageServiceIsSuspended},
                                                                  {leaving, kIOFWMessageServiceIsRequestingClose},
                                                                  {computer, kIOMessageServiceIsResumed},
                                                                  {staying, kIOMessageServiceIsResumed},
                                                                  {computer, kIOFWMessageTopologyChanged}}));
    EXPECT_FALSE(registry.exists(leaving));
    // The staying node moved from physical id 2 to 1, and 0xFFC0 + 1 is its new node id.
    EXPECT_EQ(registry.property(staying, "FireWire Node ID")->number, 0xFFC1u);
    // Two nodes remain, the computer and one device, with one self-ID quadlet each: 2 * 4 = 8
    // bytes.
    EXPECT_EQ(registry.property(controller.entry(), "FireWire Self IDs")->data.size(), 8u);
}
