// The FireWire interface objects over the simulated controllers: listing, and absolute transactions as the nodes
// see them.
#include <gtest/gtest.h>

#include <vector>

#include "C1394.h"
#include "C1394Interface.h"
#include "MacErrors.h"
#include "fwsim/testing/SimNetwork.h"

using namespace tarnasync;
using fwsim::SimNetwork;
using fwsim::TestNode;
namespace traffic = fwsim::traffic;

namespace {

// The test node's application space is plain memory.
constexpr UInt64 kAppSpace = 0xFFFF'E000'2000ull;
constexpr UInt64 kEnablerAddress = 0xFFFF'E000'1000ull;
// What the 64-bit register at kEnablerAddress holds before a swap has changed it; the first 64-bit
// swap below expects this value and gets it back.
constexpr UInt64 kFreeAddress = 0xFFFF'0000'0000'0000ull;

// Builds a full 64-bit bus address: the node ID fills the top 16 bits and the offset the lower 48.
// The ID is widened before the shift, and an offset must stay below 2^48 or it would alter the
// node ID.
UInt64 absolute(UInt8 physicalId, UInt64 offset) { return (UInt64{fwsim::nodeIdOf(physicalId)} << 48) | offset; }

SimNetwork withControllers(std::size_t count) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    // The network already comes with one controller, so counting starts at 1: five controllers
    // mean four added here. Adding i keeps their GUIDs distinct.
    for (std::size_t i = 1; i < count; ++i)
        net.network().addController(fwsim::Computer{.guid = 0x000A270000000100ull + i});
    return net;
}

// Asks for a list with room for one entry, so the first controller comes back however many there
// are. The array starts zeroed, so a list that writes nothing yields a null handle.
IEEE1394InterfaceObject firstController() {
    C1394 firewire;
    IEEE1394InterfaceObject interfaces[1] = {};
    UInt32 count = 0;
    // EXPECT rather than ASSERT, because ASSERT leaves with a bare return and this function has to
    // return a value.
    EXPECT_EQ(firewire.GetInterfaceOIDList(1, interfaces, &count), kIOReturnSuccess);
    return interfaces[0];
}

}  // namespace

TEST(InterfaceList, ReportsAtMostEightControllersAndWritesOnlyWhatFits) {
    struct Case {
        std::size_t controllers;
        UInt32 capacity;
        UInt32 count;
        UInt32 written;
    };
    // The reported count is the number of controllers capped at eight, while the entries written
    // are limited by the capacity as well. Five controllers with room for two report 5 and fill 2;
    // nine with room for ten report 8 and fill 8; a capacity of 0 still reports all 3.
    for (const Case& c : {Case{1, 8, 1, 1}, Case{5, 2, 5, 2}, Case{9, 10, 8, 8}, Case{3, 0, 3, 0}}) {
        SimNetwork net = withControllers(c.controllers);
        C1394 firewire;
        // Ten null entries are enough for the largest capacity used, and they let the loop below
        // see a write beyond the expected number.
        std::vector<IEEE1394InterfaceObject> interfaces(10, nullptr);
        // 99 is no expected result, so a call that leaves count alone fails the comparison.
        UInt32 count = 99;
        EXPECT_EQ(firewire.GetInterfaceOIDList(c.capacity, interfaces.data(), &count), kIOReturnSuccess);
        EXPECT_EQ(count, c.count) << c.controllers << " controllers";
        for (UInt32 i = 0; i < 10; ++i) EXPECT_EQ(interfaces[i] != nullptr, i < c.written) << "entry " << i;
    }
}

TEST(InterfaceObject, HasOneBusThatIsTheControllerItself) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    C1394 firewire;
    C1394Interface interface(&firewire, firstController());
    IEEE1394BusObject buses[2] = {};
    UInt32 count = 0;
    EXPECT_EQ(interface.GetBusOIDList(2, buses, &count), kIOReturnSuccess);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(IOObjectOf(buses[0]), IOObjectOf(interface.GetInterfaceOID()));
    // With no room and no buffer the call still succeeds, which makes it a way to ask for the
    // count alone.
    EXPECT_EQ(interface.GetBusOIDList(0, nullptr, &count), kIOReturnSuccess);
    EXPECT_EQ(count, 1u);
    EXPECT_TRUE(interface.IsOnline());
}

TEST(InterfaceObject, AClosedInterfaceAnswersNotOpenWithoutTouchingTheBus) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    C1394 firewire;
    C1394Interface interface(&firewire, firstController());
    // The generation is current and the addresses name a present node, so the missing Open() is
    // what the calls below are refused for.
    const UInt32 generation = net.bus().generation();
    UInt32 quadlet = 0;
    UInt64 old64 = 0;
    UInt8 bytes[8] = {};
    UInt32 count = sizeof bytes;
    EXPECT_EQ(interface.ReadQuadletAbsolute(absolute(1, kAppSpace), generation, &quadlet), kIOReturnNotOpen);
    EXPECT_EQ(interface.ReadBlockAbsolute(absolute(1, kAppSpace), generation, &count, bytes), kIOReturnNotOpen);
    EXPECT_EQ(interface.WriteQuadletAbsolute(absolute(1, kAppSpace), generation, 1), kIOReturnNotOpen);
    EXPECT_EQ(interface.WriteBlockAbsolute(absolute(1, kAppSpace), generation, &count, bytes), kIOReturnNotOpen);
    // The braces fix the operand width, which picks the 32-bit overload here and the 64-bit one in
    // the next call.
    EXPECT_EQ(interface.CompareAndSwapAbsolute(absolute(1, kAppSpace), generation, UInt32{0}, UInt32{1}, &quadlet),
              kIOReturnNotOpen);
    EXPECT_EQ(interface.CompareAndSwapAbsolute(absolute(1, kEnablerAddress), generation, kFreeAddress, UInt64{1},
                                               &old64),
              kIOReturnNotOpen);
    // An empty log shows that the refusal came before a request was sent, which the return codes
    // alone would not prove.
    EXPECT_TRUE(net.node(1).log().empty());
}

TEST(InterfaceObject, AbsoluteTransactionsReachTheNodeNamedInTheAddress) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    C1394 firewire;
    C1394Interface interface(&firewire, firstController());
    ASSERT_EQ(interface.Open(), kIOReturnSuccess);
    const UInt32 generation = net.bus().generation();

    EXPECT_EQ(interface.WriteQuadletAbsolute(absolute(1, kAppSpace), generation, 0x12345678), kIOReturnSuccess);
    UInt32 quadlet = 0;
    EXPECT_EQ(interface.ReadQuadletAbsolute(absolute(1, kAppSpace), generation, &quadlet), kIOReturnSuccess);
    EXPECT_EQ(quadlet, 0x12345678u);
    const UInt8 block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    UInt32 count = sizeof block;
    EXPECT_EQ(interface.WriteBlockAbsolute(absolute(1, kAppSpace + 8), generation, &count, block), kIOReturnSuccess);
    UInt8 read[8] = {};
    // count carries the buffer size in and the transferred length out, so it is set again and the
    // read does not rely on what the write left there.
    count = sizeof read;
    EXPECT_EQ(interface.ReadBlockAbsolute(absolute(1, kAppSpace + 8), generation, &count, read), kIOReturnSuccess);
    EXPECT_EQ(count, 8u);
    EXPECT_EQ(std::vector<UInt8>(read, read + 8), std::vector<UInt8>(block, block + 8));

    // The node logs offsets without the node ID, hence kAppSpace rather than absolute(1,
    // kAppSpace). Comparing the whole log also fixes the order and rules out extra or repeated
    // requests.
    EXPECT_EQ(net.node(1).log(), (fwsim::TransactionLog{
                                     traffic::writeQuadlet(kAppSpace, 0x12345678),
                                     traffic::readQuadlet(kAppSpace),
                                     traffic::writeBlock(kAppSpace + 8, {1, 2, 3, 4, 5, 6, 7, 8}),
                                     traffic::readBlock(kAppSpace + 8, 8),
                                 }));
}

TEST(InterfaceObject, ALostCompareAndSwapSucceedsWithTheRegistersValueAsTheOldOne) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    C1394 firewire;
    C1394Interface interface(&firewire, firstController());
    ASSERT_EQ(interface.Open(), kIOReturnSuccess);
    const UInt32 generation = net.bus().generation();

    // The test node is the resource manager: channel 5 taken, then a swap that expects a stale value.
    UInt32 old = 0;
    // Channels count from the top bit, so channel 5 is bit 26: 0xFFFFFFFF without 0x04000000 is
    // 0xFBFFFFFF.
    EXPECT_EQ(interface.CompareAndSwapAbsolute(absolute(1, fwsim::kChannelsAvailableHiOffset), generation,
                                               0xFFFFFFFFu, 0xFBFFFFFFu, &old),
              kIOReturnSuccess);
    EXPECT_EQ(old, 0xFFFFFFFFu);
    // This swap tries to take channel 0 but still expects 0xFFFFFFFF. The register holds
    // 0xFBFFFFFF, so nothing is stored, and yet the call returns success. A caller learns that it
    // lost by comparing the old value with the one it expected.
    EXPECT_EQ(interface.CompareAndSwapAbsolute(absolute(1, fwsim::kChannelsAvailableHiOffset), generation,
                                               0xFFFFFFFFu, 0x7FFFFFFFu, &old),
              kIOReturnSuccess);
    EXPECT_EQ(old, 0xFBFFFFFFu);
    EXPECT_EQ(net.irm().channelsAvailableHi(), 0xFBFFFFFFu);

    UInt64 old64 = 0;
    EXPECT_EQ(interface.CompareAndSwapAbsolute(absolute(1, kEnablerAddress), generation, kFreeAddress,
                                               UInt64{0xFFC0'0001'0000'0000ull}, &old64),
              kIOReturnSuccess);
    EXPECT_EQ(old64, kFreeAddress);
    // The same loss in 64 bits: the register now holds the address stored by the first swap, and
    // that comes back in place of kFreeAddress.
    EXPECT_EQ(interface.CompareAndSwapAbsolute(absolute(1, kEnablerAddress), generation, kFreeAddress,
                                               UInt64{0xFFC0'0002'0000'0000ull}, &old64),
              kIOReturnSuccess);
    EXPECT_EQ(old64, 0xFFC0'0001'0000'0000ull);
}

TEST(InterfaceObject, ATransactionOfAnEarlierGenerationFailsWithTheBusReset) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    C1394 firewire;
    C1394Interface interface(&firewire, firstController());
    ASSERT_EQ(interface.Open(), kIOReturnSuccess);
    const UInt32 generation = net.bus().generation();
    // The reset moves the bus to a new generation, so the number saved above is stale although
    // node 1 is still there.
    net.resetBus();
    UInt32 quadlet = 0;
    EXPECT_EQ(interface.ReadQuadletAbsolute(absolute(1, kAppSpace), generation, &quadlet), kIOFireWireBusReset);
    // The interface stays open across the reset, and closing it afterwards works as usual.
    EXPECT_EQ(interface.Close(), kIOReturnSuccess);
    EXPECT_FALSE(interface.IsOpen());
}
