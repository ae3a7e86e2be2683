// C1394Interface: transactions by absolute bus address, as the addressed node sees them.
#include <gtest/gtest.h>

#include <functional>

#include "C1394Interface.h"
#include "FireWireAddress.h"
#include "FireWireTestStack.h"
#include "fwsim/devices/testnode/TestNodeRegisterMap.h"

namespace {

using fw1394::BusAddress;
using fw1394::LocalNodeID;
using fwsim::TestNode;
using fwsim::TransactionLog;
namespace traffic = fwsim::traffic;
namespace testnode = fwsim::testnode;

constexpr UInt64 kRomBase = 0xFFFF'F000'0400ull;
const UInt64 kAppSpace = fwsim::kAddressMapBase + testnode::kSpaces[fwsim::kAppSpace].offset;

class InterfaceTest : public ::testing::Test {
protected:
    fwsim::SimNetwork net = fwsim::SimNetwork::withComputerAnd(TestNode{}, TestNode{});
    // Initialized after net because it takes the first interface of the machine net describes. It
    // starts closed; tests that need transactions open it themselves.
    C1394Interface interface{fw1394test::FirstInterface()};
    // Read afresh at each use, since a bus reset makes an earlier value stale.
    UInt32 generation() { return net.bus().generation(); }
    // A bus address has the 16-bit node id above a 48-bit offset. On the local bus, physical id 1
    // has the node id 0xFFC1.
    UInt64 at(UInt8 physicalId, UInt64 offset) { return BusAddress(LocalNodeID(physicalId), offset); }
};

TEST_F(InterfaceTest, HasOneBusWhoseHandleIsTheController) {
    IEEE1394BusObject* list[2] = {nullptr, nullptr};
    UInt32 count = 0;
    // With capacity 0 the call only counts: it reports one bus and leaves the list untouched.
    EXPECT_EQ(interface.GetBusOIDList(0, list, &count), noErr);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(list[0], nullptr);
    EXPECT_EQ(interface.GetBusOIDList(1, list, &count), noErr);
    // Bus and interface share one handle value, seen as two pointer types.
    EXPECT_EQ(list[0], reinterpret_cast<IEEE1394BusObject*>(interface.GetInterfaceOID()));
    EXPECT_EQ(list[1], nullptr);
    EXPECT_TRUE(interface.IsOnline());
}

TEST_F(InterfaceTest, ClosedInterfaceRefusesEveryTransactionAndSendsNothing) {
    UInt32 value = 0;
    UInt64 value64 = 0;
    UInt32 size = 4;
    UInt8 bytes[4] = {};
    // The address and generation are both valid, so the closed interface is the only reason for a
    // refusal.
    const UInt64 a = at(1, kAppSpace);
    const std::function<OSStatus()> calls[] = {
        [&] { return interface.ReadQuadletAbsolute(a, generation(), &value); },
        [&] { return interface.ReadBlockAbsolute(a, generation(), &size, bytes); },
        [&] { return interface.WriteQuadletAbsolute(a, generation(), 1); },
        [&] { return interface.WriteBlockAbsolute(a, generation(), &size, bytes); },
        [&] { return interface.CompareAndSwapAbsolute(a, generation(), UInt32{0}, UInt32{1}, &value); },
        [&] { return interface.CompareAndSwapAbsolute(a, generation(), UInt64{0}, UInt64{1}, &value64); },
    };
    for (const auto& call : calls) EXPECT_EQ(call(), notOpenErr);
    EXPECT_TRUE(net.node(1).log().empty());
}

TEST_F(InterfaceTest, OpenAndCloseAreIdempotent) {
    EXPECT_FALSE(interface.isOpen());
    // Closing an interface that was never opened succeeds.
    EXPECT_EQ(interface.close(), noErr);
    EXPECT_EQ(interface.open(), noErr);
    EXPECT_EQ(interface.open(), noErr);
    EXPECT_TRUE(interface.isOpen());
    // Opens are not counted: one close is enough after two opens.
    EXPECT_EQ(interface.close(), noErr);
    EXPECT_FALSE(interface.isOpen());
    EXPECT_EQ(interface.close(), noErr);
}

TEST_F(InterfaceTest, QuadletReadIsOneTransactionAtTheAddressedNode) {
    ASSERT_EQ(interface.open(), noErr);
    UInt32 value = 0;
    ASSERT_EQ(interface.ReadQuadletAbsolute(at(2, kRomBase), generation(), &value), noErr);
    // Both nodes have a config ROM at this offset, so the empty log of node 1 below is what shows
    // that the node id in the address was respected.
    EXPECT_EQ(value, net.node(2).configRom().at(0));
    EXPECT_EQ(net.node(2).log(), (TransactionLog{traffic::readQuadlet(kRomBase)}));
    EXPECT_TRUE(net.node(1).log().empty());
}

TEST_F(InterfaceTest, TransactionOfAPastGenerationFailsWithoutReachingTheNode) {
    ASSERT_EQ(interface.open(), noErr);
    // Saved before the reset. Node ids can change with a reset, so an absolute address is good
    // only for the generation it was formed in.
    const UInt32 old = generation();
    net.resetBus();
    UInt32 value = 0;
    // The caller has to fetch the new generation and form the address again; the interface does
    // not retry on its behalf.
    EXPECT_EQ(interface.ReadQuadletAbsolute(at(1, kRomBase), old, &value), kIOFireWireBusReset);
    EXPECT_EQ(interface.WriteQuadletAbsolute(at(1, kAppSpace), old, 7), kIOFireWireBusReset);
    EXPECT_TRUE(net.node(1).log().empty());
}

TEST_F(InterfaceTest, BlockWriteThenReadMovesTheBusBytes) {
    ASSERT_EQ(interface.open(), noErr);
    const UInt8 out[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // In and out: the requested length going in, the bytes transferred coming out.
    UInt32 size = sizeof out;
    ASSERT_EQ(interface.WriteBlockAbsolute(at(1, kAppSpace), generation(), &size, out), noErr);
    EXPECT_EQ(size, 8u);
    UInt8 in[8] = {};
    // Set again because the write used the same variable for its result.
    size = sizeof in;
    ASSERT_EQ(interface.ReadBlockAbsolute(at(1, kAppSpace), generation(), &size, in), noErr);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(std::vector<UInt8>(in, in + 8), std::vector<UInt8>(out, out + 8));
    EXPECT_EQ(net.node(1).log(), (TransactionLog{traffic::writeBlock(kAppSpace, {1, 2, 3, 4, 5, 6, 7, 8}),
                                                 traffic::readBlock(kAppSpace, 8)}));
}

TEST_F(InterfaceTest, LostCompareAndSwapAnswersSuccessWithTheValueFound) {
    ASSERT_EQ(interface.open(), noErr);
    // Node 2 is the isochronous resource manager on this bus, so its register is the one net.irm()
    // shows.
    const UInt64 hi = at(2, fwsim::kChannelsAvailableHiOffset);
    UInt32 old = 0;
    // The register holds 0xFFFFFFFF, not 0x12345678, so it stays unchanged, yet the call returns
    // noErr. Success means that the lock was answered, not that the swap took place.
    EXPECT_EQ(interface.CompareAndSwapAbsolute(hi, generation(), UInt32{0x12345678}, UInt32{0}, &old), noErr);
    EXPECT_EQ(old, 0xFFFFFFFFu);
    EXPECT_EQ(net.irm().channelsAvailableHi(), 0xFFFFFFFFu);
    EXPECT_EQ(interface.CompareAndSwapAbsolute(hi, generation(), UInt32{0xFFFFFFFF}, UInt32{0x7FFFFFFF}, &old), noErr);
    // The old value is the same as after the lost swap. This time it equals the expected value,
    // and that equality is the sign of winning.
    EXPECT_EQ(old, 0xFFFFFFFFu);
    EXPECT_EQ(net.irm().channelsAvailableHi(), 0x7FFFFFFFu);
    // The lost attempt reached the node as well, so both locks are logged.
    EXPECT_EQ(net.node(2).log(), (TransactionLog{traffic::lock(fwsim::kChannelsAvailableHiOffset, 0x12345678, 0),
                                                 traffic::lock(fwsim::kChannelsAvailableHiOffset, 0xFFFFFFFF,
                                                               0x7FFFFFFF)}));
}

TEST_F(InterfaceTest, SixtyFourBitCompareAndSwapClaimsARegister) {
    ASSERT_EQ(interface.open(), noErr);
    const UInt64 reg = testnode::tarnRegister(testnode::kEnablerAddress);
    const UInt64 mine = 0xFFC0'0001'0000'0000ull;
    UInt64 old = 0;
    ASSERT_EQ(interface.CompareAndSwapAbsolute(at(1, reg), generation(), testnode::kFreeAddress, mine, &old), noErr);
    // The value found is the free marker the claim expected, so the claim won and the register now
    // holds the new address.
    EXPECT_EQ(old, testnode::kFreeAddress);
    EXPECT_EQ(net.testNode(1).enablerAddress(), mine);
    EXPECT_EQ(net.node(1).log(), (TransactionLog{traffic::lock64(reg, testnode::kFreeAddress, mine)}));
}

TEST_F(InterfaceTest, SearchBusByBusIDFindsOnlyTheLocalBus) {
    IEEE1394BusObject* bus = nullptr;
    // A starting value that cannot pass for an answer: the call must replace it with 0.
    UInt32 generationFound = 77;
    // 0x3FF is the bus id that IEEE 1394 reserves for the local bus.
    EXPECT_TRUE(interface.SearchBusByBusID(0x3FF, &bus, &generationFound));
    EXPECT_EQ(bus, reinterpret_cast<IEEE1394BusObject*>(interface.GetInterfaceOID()));
    EXPECT_EQ(generationFound, 0u);
    // Any other id finds nothing, and the generation output may be null.
    EXPECT_FALSE(interface.SearchBusByBusID(0x3FE, &bus, nullptr));
}

}  // namespace
