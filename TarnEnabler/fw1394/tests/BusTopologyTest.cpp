// C1394Bus: the topology snapshot, the node list and searches, bus id and reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "C1394Bus.h"
#include "FailureOf.h"
#include "FireWireTestStack.h"
#include "fwsim/bus/SelfId.h"

namespace {

using fwsim::TestNode;
using tarn_test::failureOf;
using fwsim::TransactionLog;
namespace traffic = fwsim::traffic;

// Keeps the quadlets in host byte order. The empty check matters because data() of an empty vector
// may be null, which memcpy must not be given.
std::vector<UInt8> propertyBytes(const std::vector<UInt32>& quadlets) {
    std::vector<UInt8> bytes(quadlets.size() * 4);
    if (!bytes.empty()) std::memcpy(bytes.data(), quadlets.data(), bytes.size());
    return bytes;
}

// Four nodes: the computer at physical id 0 and test nodes at 1 to 3. stack is declared after net,
// so it is built on a running network and torn down before it.
class BusTest : public ::testing::Test {
protected:
    // Replaces the controller's self-ID property, as a controller would after a reset.
    void setSelfIDs(std::vector<UInt8> bytes) {
        // Only the registry property changes; the simulated bus keeps its own self-IDs and
        // generation. A test must therefore call RecacheBusParameters itself to have the new list
        // read.
        net.network().registry().setProperty(net.controller().entry(), "FireWire Self IDs",
                                             fwsim::Property::ofData(std::move(bytes)));
    }
    UInt64 guid(UInt8 physicalId) { return net.node(physicalId).guid(); }

    fwsim::SimNetwork net = fwsim::SimNetwork::withComputerAnd(TestNode{}, TestNode{}, TestNode{});
    fw1394test::FireWireStack stack;
};

TEST_F(BusTest, TopologyMapHoldsTheSelfIDsOfTheGenerationAndTheManagers) {
    C1394Bus::TopologyMap* map = nullptr;
    ASSERT_EQ(stack.bus().GetTopologyMap(&map), noErr);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getGeneration(), net.bus().generation());
    EXPECT_EQ(map->getSelfIDs(), net.bus().selfIds());
    EXPECT_EQ(map->getResourceManagerID(), 3u);  // the last link-active contender
    EXPECT_EQ(map->getBusManagerID(), net.irm().busManagerId() & 0xFFFF);
    // Taking the snapshot does not build the node tree; the parsing of packets into nodes is
    // tested separately below.
    EXPECT_TRUE(map->getNodes().empty());
    // BUS_MANAGER_ID is read once, at the node with the largest physical id.
    EXPECT_EQ(net.node(3).log(), (TransactionLog{traffic::readQuadlet(fwsim::kBusManagerIdOffset)}));
    EXPECT_TRUE(net.node(1).log().empty());

    UInt16 node = 0;
    UInt32 generation = 0;
    EXPECT_EQ(stack.bus().GetResourceManagerNodeID(&node, &generation), noErr);
    EXPECT_EQ(node, 3u);
    EXPECT_EQ(generation, net.bus().generation());
    // The generation pointer may be null when the caller has no use for it.
    EXPECT_EQ(stack.bus().GetBusManagerNodeID(&node, nullptr), noErr);
    EXPECT_EQ(node, map->getBusManagerID());
}

// The reported generation is the bus's own at the time of the call, not the one stored with the
// snapshot. Until the run loop delivers the reset, the query therefore gives before + 1 while the
// map still counts as changed.
TEST_F(BusTest, ManagerQueriesReportTheCurrentGenerationEvenBeforeTheRecache) {
    const UInt32 before = net.bus().generation();
    net.resetBus();  // notifications not yet delivered
    UInt16 node = 0;
    UInt32 generation = 0;
    EXPECT_EQ(stack.bus().GetResourceManagerNodeID(&node, &generation), noErr);
    EXPECT_EQ(generation, before + 1);
    EXPECT_EQ(stack.bus().isChangedTopologyMap(), 1u);
    fw1394test::PumpRunLoop();
    EXPECT_EQ(stack.bus().isChangedTopologyMap(), 0u);
}

TEST_F(BusTest, SelfIDListsUpToSixtyThreeQuadletsAreAcceptedAndZerosDropped) {
    std::vector<UInt32> quadlets = net.bus().selfIds();
    // One zero goes between real packets and the rest pad the end, so the test would fail if the
    // list were merely cut off at the first zero.
    quadlets.insert(quadlets.begin() + 1, 0);
    quadlets.resize(63, 0);
    setSelfIDs(propertyBytes(quadlets));
    stack.bus().RecacheBusParameters();
    C1394Bus::TopologyMap* map = nullptr;
    stack.bus().GetTopologyMap(&map);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getSelfIDs(), net.bus().selfIds());
}

// 64 quadlets is one more than the accepted maximum, and the ragged list has one byte beyond a
// multiple of four. A failed recache does not keep the previous snapshot: the map reads as null,
// and the calls that depend on it raise 1011 until a later recache succeeds.
TEST_F(BusTest, MalformedSelfIDListsRaiseAndLeaveNoMap) {
    struct Case {
        const char* name;
        std::vector<UInt8> bytes;
    };
    std::vector<UInt32> sixtyFour = net.bus().selfIds();
    sixtyFour.resize(64, 0);
    std::vector<UInt8> ragged = propertyBytes(net.bus().selfIds());
    ragged.push_back(0);
    const Case cases[] = {{"64 quadlets", propertyBytes(sixtyFour)}, {"not whole quadlets", ragged}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSelfIDs(c.bytes);
        EXPECT_EQ(failureOf([&] { stack.bus().RecacheBusParameters(); }), 1011);
        // Starts as a non-null dummy, never dereferenced, to prove that GetTopologyMap writes the
        // null itself.
        C1394Bus::TopologyMap* map = reinterpret_cast<C1394Bus::TopologyMap*>(1);
        stack.bus().GetTopologyMap(&map);
        EXPECT_EQ(map, nullptr);
        EXPECT_EQ(failureOf([&] { stack.bus().GetResourceManagerNodeID(nullptr, nullptr); }), 1011);
        UInt32 channel = 0;
        EXPECT_EQ(failureOf([&] { stack.bus().AllocateChannel(&channel, 0); }), 1011);
    }
    net.resetBus();  // the controller's own list comes back
    // The recache happens when the reset's notification is delivered, so the map would still be
    // null without this turn.
    fw1394test::PumpRunLoop();
    C1394Bus::TopologyMap* map = nullptr;
    stack.bus().GetTopologyMap(&map);
    EXPECT_NE(map, nullptr);
}

TEST_F(BusTest, DeviceListHoldsEveryNodeOnceComputerFirstAndAppends) {
    // The null entry stands for earlier content. The call must leave it in place and add the four
    // nodes behind it, making five: the computer at index 1 and physical id n at index 1 + n, so
    // id 3 lands at 4.
    std::vector<IEEE1394DeviceObject*> list{nullptr};
    ASSERT_EQ(stack.bus().GetDeviceOIDList(list), noErr);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0], nullptr);
    IEEE1394DeviceObject* local = nullptr;
    stack.bus().GetLocalDeviceOID(&local);
    EXPECT_EQ(list[1], local);
    for (UInt8 id = 1; id <= 3; ++id) EXPECT_EQ(list[1 + id], stack.node(guid(id)));
}

TEST_F(BusTest, DevicesAreFoundByGUIDAndByNodeID) {
    IEEE1394DeviceObject* found = nullptr;
    EXPECT_TRUE(stack.bus().SearchDeviceByGUID(guid(2), &found));
    EXPECT_FALSE(stack.bus().SearchDeviceByGUID(0x1234, &found));

    IEEE1394DeviceObject* byNode = nullptr;
    EXPECT_TRUE(stack.bus().SearchDeviceByNodeID(2, &byNode, nullptr));
    EXPECT_EQ(byNode, found);
    UInt32 generation = 0;
    // Cleared so that the match below cannot be left over from the search before.
    byNode = nullptr;
    EXPECT_TRUE(stack.bus().SearchDeviceByNodeID(2, &byNode, &generation));
    EXPECT_EQ(byNode, found);
    EXPECT_EQ(generation, net.bus().generation());
    EXPECT_FALSE(stack.bus().SearchDeviceByNodeID(9, &byNode, nullptr));
}

// Passing a generation pointer makes the search stricter. Without it the registry's node id is
// enough; with it the answer must also agree with the bus, and a lasting disagreement ends in
// false with the generation set to 0xFFFFFFFF.
TEST_F(BusTest, SearchByNodeIDGivesUpWhenTheRegistryKeepsDisagreeingWithTheBus) {
    // The registry says node 3 is the one with the second device's GUID; the bus says 2.
    net.network().registry().setProperty(net.controller().entryOf(guid(2)), "FireWire Node ID",
                                         fwsim::Property::ofNumber(fwsim::nodeIdOf(3), 16));
    IEEE1394DeviceObject* found = nullptr;
    EXPECT_TRUE(stack.bus().SearchDeviceByNodeID(3, &found, nullptr));  // the registry alone
    UInt32 generation = 0;
    EXPECT_FALSE(stack.bus().SearchDeviceByNodeID(3, &found, &generation));
    EXPECT_EQ(generation, 0xFFFFFFFFu);
}

TEST_F(BusTest, BusIDIsTheLocalBusAndResetBusStartsANewGeneration) {
    UInt16 id = 0;
    // Starts at 9 so that the 0 expected below must have been written by GetBusID. That call does
    // not supply the current generation; GetBusGeneration does.
    UInt32 generation = 9;
    EXPECT_EQ(stack.bus().GetBusID(&id, &generation), noErr);
    EXPECT_EQ(id, 0x3FFu);
    EXPECT_EQ(generation, 0u);
    const UInt32 before = net.bus().generation();
    EXPECT_EQ(stack.bus().ResetBus(), noErr);
    // The new generation is visible as soon as ResetBus returns, before any notification is
    // delivered.
    EXPECT_EQ(net.bus().generation(), before + 1);
    EXPECT_EQ(stack.bus().GetBusGeneration(&generation), noErr);
    EXPECT_EQ(generation, before + 1);
}

TEST(TopologyMapNode, BuildsTheTreeFromTheRootsSelfIDFirst) {
    fwsim::SimNetwork net = fwsim::SimNetwork::withComputerAnd(TestNode{}, TestNode{});
    std::vector<UInt32> packets = net.bus().selfIds();
    // Self-IDs are listed by ascending physical id and the root has the highest, while the parser
    // wants a parent ahead of its children. Reversed, the three nodes read 2, 1, 0 and form a
    // chain, each the only child of the one before.
    std::reverse(packets.begin(), packets.end());  // root, then its child, then that one's child
    C1394Bus::TopologyMapNode root;
    auto it = packets.cbegin();
    root.populuteChildren(it, packets.cend());
    EXPECT_EQ(root.physicalID(), 2u);
    ASSERT_EQ(root.children().size(), 1u);
    EXPECT_EQ(root.children()[0].physicalID(), 1u);
    ASSERT_EQ(root.children()[0].children().size(), 1u);
    EXPECT_EQ(root.children()[0].children()[0].physicalID(), 0u);
}

// Each list breaks one rule of the self-ID format, and parsing must raise instead of returning a
// partial tree.
TEST(TopologyMapNode, MalformedPacketsRaise) {
    // Bit 23 marks an extended packet, and bit 0 announces that another packet of the same node
    // follows.
    constexpr UInt32 kExtended = 1u << 23;
    constexpr UInt32 kMore = 1;
    // The top bits 10 identify a self-ID packet, and the 1 in bits 29-24 is the physical id.
    constexpr UInt32 kNode = 0x80000000u | (1u << 24);
    // In the fourth list the last packet clears the more bit, so the chain is properly ended and
    // only its length is wrong. In the fifth, the value 3 in bits 7-6 says that the first port
    // leads to a child, yet no packet follows to describe it.
    const std::vector<std::vector<UInt32>> cases = {
        {},                                                                      // nothing
        {kNode | kExtended},                                                     // starts extended
        {kNode | kMore},                                                         // extended packet missing
        {kNode | kMore, kNode | kExtended | kMore, kNode | kExtended | kMore, kNode | kExtended | kMore,
         kNode | kExtended},                                                     // four extended packets
        {kNode | (3u << 6)},                                                     // child port, no child
    };
    for (const auto& packets : cases) {
        C1394Bus::TopologyMapNode node;
        auto it = packets.cbegin();
        EXPECT_THROW(node.populuteChildren(it, packets.cend()), C1394Bus::TopologyMapNode::TopologyMapNodeException);
    }
}

}  // namespace
