// The isochronous resource manager as a bus client sees it: registers at the resource manager's node, real
// compare-and-swap, generations, contention and pre-allocated resources.
#include <gtest/gtest.h>

#include "fwsim/testing/SimNetwork.h"

using namespace fwsim;
using namespace fwsim::traffic;

namespace {

// Sends quadlet reads, writes and 32-bit locks from the computer to the nodes of a simulated bus
// and checks the answer, the register left behind and, in some tests, the node's transaction log.
// A swap that misses still answers success, so the tests tell a win from a loss by the old value
// and the register, not by the status. Channels count down from the top bit: channel 0 is
// 0x80000000 of the high register and channel 32 is the same bit of the low one. Each test builds
// its own network, so nothing carries over between them.
constexpr UInt8 kIrm = 2;  // computer 0, two test nodes: the last one is root and resource manager

// The generation is read from the bus at the moment of the call, so a lock sent through this
// helper belongs to the topology of that moment, even after a reset.
Response lockChannelsHi(SimNetwork& net, UInt32 expected, UInt32 replacement) {
    return net.fromComputer(Request::lock32(nodeIdOf(kIrm), kChannelsAvailableHiOffset, expected, replacement)
                                .inGeneration(net.bus().generation()));
}

}  // namespace

// Channel 5 is bit 31 - 5 = 26, mask 0x04000000, so taking it turns 0xFFFFFFFF into 0xFBFFFFFF.
TEST(IsochResources, AllocatingChannel5ClearsItsBitInChannelsAvailableHi) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{}, TestNode{});
    ASSERT_EQ(net.bus().resourceManagerId(), kIrm);

    const Response r = lockChannelsHi(net, 0xFFFFFFFF, 0xFBFFFFFF);

    EXPECT_EQ(r.status, kIOReturnSuccess);
    EXPECT_EQ(r.old, 0xFFFFFFFFu);
    EXPECT_EQ(net.irm().channelsAvailableHi(), 0xFBFFFFFFu);
    EXPECT_EQ(net.node(kIrm).log(), (TransactionLog{lock(0xFFFFF0000224, 0xFFFFFFFF, 0xFBFFFFFF)}));
}

// The first swap makes 0xFFFFFFFF out of date. The second tries to take channel 0 with it, gets
// 0xFBFFFFFF back, and channel 0 stays free.
TEST(IsochResources, SwapWithAStaleExpectedValueFailsAndReturnsTheCurrentValue) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{}, TestNode{});
    lockChannelsHi(net, 0xFFFFFFFF, 0xFBFFFFFF);

    const Response r = lockChannelsHi(net, 0xFFFFFFFF, 0x7FFFFFFF);

    EXPECT_EQ(r.status, kIOReturnSuccess);
    EXPECT_EQ(r.old, 0xFBFFFFFFu);
    EXPECT_EQ(net.irm().channelsAvailableHi(), 0xFBFFFFFFu);
}

TEST(IsochResources, ACompetingClientsSwapBetweenReadAndSwapIsVisibleToTheCaller) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{}, TestNode{});
    // Another bus client takes channel 7 just before our swap.
    net.faults().add(FaultRule::loseCompareSwap([](UInt64 hi) { return hi & ~UInt64{channelMask(7)}; })
                         .at(kChannelsAvailableHiOffset));

    // This read still sees 0xFFFFFFFF, because the rule acts at the lock and not at the read.
    const Response read = net.fromComputer(Request::readQuadlet(nodeIdOf(kIrm), kChannelsAvailableHiOffset));
    const Response swap = lockChannelsHi(net, read.quadlet, read.quadlet & ~channelMask(5));

    EXPECT_EQ(swap.status, kIOReturnSuccess);
    EXPECT_EQ(swap.old, 0xFEFFFFFFu);                      // what the competitor left
    EXPECT_EQ(net.irm().channelsAvailableHi(), 0xFEFFFFFFu);  // our swap did not happen
    // In order: our read, the competitor's read and winning lock, then our lock. Ours is logged as
    // sent although it changed nothing; the entry at index 2 is the competitor's lock, as its
    // source shows.
    const TransactionLog expected{readQuadlet(0xFFFFF0000224), readQuadlet(0xFFFFF0000224),
                                  lock(0xFFFFF0000224, 0xFFFFFFFF, 0xFEFFFFFF),
                                  lock(0xFFFFF0000224, 0xFFFFFFFF, 0xFBFFFFFF)};
    EXPECT_EQ(net.node(kIrm).log(), expected);
    EXPECT_EQ(net.node(kIrm).log()[2].source, Bus::kCompetingClientNodeId);
}

TEST(IsochResources, AStaleGenerationIsRefusedAndChangesNothing) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{}, TestNode{});
    // Must be taken before the reset, since the reset gives the bus a new generation.
    const UInt32 stale = net.bus().generation();
    net.resetBus();

    const Response r = net.fromComputer(
        Request::lock32(nodeIdOf(kIrm), kChannelsAvailableHiOffset, 0xFFFFFFFF, 0xFBFFFFFF).inGeneration(stale));

    EXPECT_EQ(r.status, kIOFireWireBusReset);
    EXPECT_EQ(net.irm().channelsAvailableHi(), 0xFFFFFFFFu);
    // The empty log shows that the refused lock was not recorded at the node, unlike a swap that
    // merely loses.
    EXPECT_TRUE(net.node(kIrm).log().empty());
}

TEST(IsochResources, BandwidthStartsAt4915AndChannelsLoCoversChannels32To63) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    // With a single test node the last node is 1, so kIrm does not fit here.
    const UInt8 irm = 1;
    EXPECT_EQ(net.fromComputer(Request::readQuadlet(nodeIdOf(irm), kBandwidthAvailableOffset)).quadlet, 4915u);
    const Response take33 = net.fromComputer(
        Request::lock32(nodeIdOf(irm), kChannelsAvailableLoOffset, 0xFFFFFFFF, 0xFFFFFFFF & ~channelMask(33)));
    EXPECT_EQ(take33.status, kIOReturnSuccess);
    // Channel 33 is the second bit of the low register: 33 - 32 = 1 from the top, mask 0x40000000,
    // which leaves 0xBFFFFFFF.
    EXPECT_EQ(net.irm().channelsAvailableLo(), 0xBFFFFFFFu);
    EXPECT_FALSE(net.irm().channelFree(33));
}

TEST(IsochResources, OnlyTheResourceManagerAnswersTheResourceRegisters) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{}, TestNode{});
    const Response atOther = net.fromComputer(Request::readQuadlet(nodeIdOf(1), kBandwidthAvailableOffset));
    // Node 1 is an ordinary node, so the register does not exist there and the answer is an
    // address error. The write below reaches a register that does exist, hence a type error.
    EXPECT_EQ(atOther.status, kIOFireWireAddressError);
    // Writes are not allowed on a resource register: only compare-and-swap changes it.
    const Response write = net.fromComputer(Request::writeQuadlet(nodeIdOf(kIrm), kBandwidthAvailableOffset, 0));
    EXPECT_EQ(write.status, kIOFireWireTypeError);
    EXPECT_EQ(net.irm().bandwidthAvailable(), 4915u);
}

TEST(IsochResources, BusManagerIdIsAnsweredAtTheNodeWithTheLargestPhysicalId) {
    // The last node is no contender, so the resource manager is node 1 and the root node 2.
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{}, TestNode{.contender = false});
    // The two roles part here: the highest contender manages the resources, while the highest
    // physical ID is root whether it contends or not.
    EXPECT_EQ(net.bus().resourceManagerId(), 1);
    EXPECT_EQ(net.bus().rootId(), 2);
    const Response atRoot = net.fromComputer(Request::readQuadlet(nodeIdOf(2), kBusManagerIdOffset));
    EXPECT_EQ(atRoot.status, kIOReturnSuccess);
    EXPECT_EQ(atRoot.quadlet & 0xFFFF, 0u);  // the computer (node 0) is the bus manager
    // The root answers for the bus manager ID but not for the bandwidth, which stays with node 1.
    EXPECT_EQ(net.fromComputer(Request::readQuadlet(nodeIdOf(2), kBandwidthAvailableOffset)).status,
              kIOFireWireAddressError);
    EXPECT_EQ(net.fromComputer(Request::readQuadlet(nodeIdOf(1), kBandwidthAvailableOffset)).quadlet, 4915u);
}

TEST(IsochResources, PreallocatedResourcesAreHeldFromTheStartAndAfterEveryReset) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    // Takes effect at once, without a reset: channel 0 clears the top bit of the high register,
    // channel 63 the lowest bit of the low one, and 4915 - 915 leaves 4000.
    net.irm().setPreallocated({0, 63}, 915);
    EXPECT_EQ(net.irm().channelsAvailableHi(), 0x7FFFFFFFu);
    EXPECT_EQ(net.irm().channelsAvailableLo(), 0xFFFFFFFEu);
    EXPECT_EQ(net.irm().bandwidthAvailable(), 4000u);
    // Takes a further 1000 units, so that the 4000 read after the reset shows the client's share
    // given back and the pre-allocated 915 still held.
    net.fromComputer(Request::lock32(nodeIdOf(1), kBandwidthAvailableOffset, 4000, 3000));
    net.resetBus();
    EXPECT_EQ(net.irm().bandwidthAvailable(), 4000u);
    EXPECT_EQ(net.irm().channelsAvailableHi(), 0x7FFFFFFFu);
}
