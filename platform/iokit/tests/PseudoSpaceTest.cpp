// Pseudo address spaces on the computer's node: what a device writes lands in the backing store before the
// write handler runs on the run loop; writes that do not fit the space reach nobody.
#include <gtest/gtest.h>

#include <cstring>

#include "IOKitTestSupport.h"
#include "fwsim/testing/SimNetwork.h"

using namespace fwsim;
using namespace iokittest;

namespace {

// The tests follow a device's write into a small address space on the computer. The simulated bus
// copies the bytes into the backing store at once and queues a notice; pump() then runs the write
// handler, which records the packet, its source and address, and a copy of the store at that
// moment. The fixture opens the interface on the run loop, creates the space and turns
// notification on, in that order. Tests compare store and deliveries before and after pumping to
// tell the two steps apart.
struct Delivery {
    UInt32 length;
    std::vector<UInt8> packet;
    UInt16 source;
    UInt64 address;
    std::vector<UInt8> storeAtCall;
};

// Its address serves as the handler's context pointer and its array as the backing store, so it
// must not move or die while the space exists.
struct Space {
    UInt8 store[4] = {};
    std::vector<Delivery> deliveries;
    IOFireWireLibPseudoAddressSpaceRef ref = nullptr;

    // The packet is copied before the command is completed, since completion gives its buffer back
    // to the queue. Each half of the address is widened before shifting, as shifting a 32-bit
    // value by 32 is undefined.
    static void written(IOFireWireLibPseudoAddressSpaceRef space, FWClientCommandID id, UInt32 length, void* packet,
                        UInt16 source, UInt32 hi, UInt32 lo, void* refCon) {
        auto* self = static_cast<Space*>(refCon);
        const auto* bytes = static_cast<const UInt8*>(packet);
        self->deliveries.push_back({length, {bytes, bytes + length}, source, (UInt64{hi} << 32) | lo,
                                    {self->store, self->store + 4}});
        (*space)->ClientCommandIsComplete(space, id, kIOReturnSuccess);
    }
    UInt64 busAddress() const {
        FWAddress a{};
        (*ref)->GetFWAddress(ref, &a);
        // The parts pack as 16 bits of node id, 16 of high and 32 of low address. With 0xFFC0, 1
        // and 0 this gives 0xFFC0000100000000.
        return (UInt64{a.nodeID} << 48) | (UInt64{a.addressHi} << 32) | a.addressLo;
    }
};

class PseudoSpaceTest : public ::testing::Test {
protected:
    // Members are built in this order, and the interface needs the services that the network
    // provides.
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    Device local{children(services("IOFireWireController").at(0), kIOServicePlane).at(0),
                 kIOFireWireControllerDeviceInterfaceID};
    Space space;

    void SetUp() override {
        local.openOnRunLoop();
        // The space is 4 bytes long, and the queue buffer gets 128 bytes more than that. The flags
        // make reads and writes work on the store without a handler's help.
        space.ref = local->CreatePseudoAddressSpace(*local, 4, &space, 4 + 128, space.store,
                                                    kFWAddressSpaceAutoReadReply | kFWAddressSpaceAutoCopyOnWrite,
                                                    CFUUIDGetUUIDBytes(kIOFireWirePseudoAddressSpaceInterfaceID));
        ASSERT_NE(space.ref, nullptr);
        (*space.ref)->SetWriteHandler(space.ref, Space::written);
        ASSERT_TRUE((*space.ref)->TurnOnNotification(space.ref));
    }
    // This runs before the members are destroyed, so the space is released while its interface is
    // still open.
    void TearDown() override { (*space.ref)->Release(space.ref); }

    // A write by the test node, as its link would send it.
    IOReturn deviceWrites(UInt64 address, std::vector<UInt8> bytes) {
        // The top 16 bits choose the destination node and the mask keeps the 48-bit offset within
        // it.
        return net.bus()
            .execute(Request::writeBlock(static_cast<NodeId>(address >> 48), address & kOffsetMask, std::move(bytes))
                         .from(net.node(1).nodeId()))
            .status;
    }
};

}  // namespace

TEST_F(PseudoSpaceTest, TheSpaceLiesInTheComputersAddressSpaceAtItsNodeId) {
    EXPECT_EQ(space.busAddress() >> 48, 0xFFC0u);
    // The space works on the caller's array itself, which is why tests may read and fill it
    // directly.
    EXPECT_EQ((*space.ref)->GetBuffer(space.ref), space.store);
    EXPECT_EQ((*space.ref)->GetBufferSize(space.ref), 4u);
}

TEST_F(PseudoSpaceTest, AnInterruptLandsInTheBackingStoreBeforeTheWriteHandlerRuns) {
    net.testNode(1).setEnablerAddress(space.busAddress());
    EXPECT_EQ(net.testNode(1).sendInterrupt(0x81000000), kIOReturnSuccess);
    // The quadlet is sent with its high byte first, so 0x81 is byte 0.
    EXPECT_EQ(space.store[0], 0x81);  // already there
    EXPECT_TRUE(space.deliveries.empty());

    pump();
    ASSERT_EQ(space.deliveries.size(), 1u);
    const Delivery& d = space.deliveries[0];
    EXPECT_EQ(d.length, 4u);
    EXPECT_EQ(d.packet, (std::vector<UInt8>{0x81, 0, 0, 0}));
    // The snapshot was taken inside the handler, so equality proves the store was filled before
    // the call.
    EXPECT_EQ(d.storeAtCall, d.packet);
    EXPECT_EQ(d.source, 0xFFC1);
    EXPECT_EQ(d.address, space.busAddress());
}

TEST_F(PseudoSpaceTest, InputPortDataOfOneToFourBytesIsDelivered) {
    net.testNode(1).setInputPortAddress(space.busAddress());
    EXPECT_EQ(net.testNode(1).sendInputPort({0x90, 0x3C, 0x7F}), kIOReturnSuccess);
    // Zero and five bytes are refused by the sender, which leaves one delivery from three calls.
    EXPECT_EQ(net.testNode(1).sendInputPort({}), kIOReturnBadArgument);
    EXPECT_EQ(net.testNode(1).sendInputPort({1, 2, 3, 4, 5}), kIOReturnBadArgument);
    pump();
    ASSERT_EQ(space.deliveries.size(), 1u);
    EXPECT_EQ(space.deliveries[0].packet, (std::vector<UInt8>{0x90, 0x3C, 0x7F}));
}

TEST_F(PseudoSpaceTest, AWriteThatStraddlesTheEndOfTheSpaceReachesNobody) {
    // The write covers bytes 2 to 5 of a 4-byte space. Bytes 2 and 3 would fit, but byte 2 stays
    // 0: nothing is written in part.
    EXPECT_EQ(deviceWrites(space.busAddress() + 2, {1, 2, 3, 4}), kIOFireWireAddressError);
    pump();
    EXPECT_TRUE(space.deliveries.empty());
    EXPECT_EQ(space.store[2], 0);
    const LoggedTransaction& logged = net.computer().log().back();
    EXPECT_EQ(logged.status, kIOFireWireAddressError);
}

TEST_F(PseudoSpaceTest, WithNotificationOffTheBytesLandButNoHandlerRuns) {
    (*space.ref)->TurnOffNotification(space.ref);
    EXPECT_EQ(deviceWrites(space.busAddress(), {9, 8, 7, 6}), kIOReturnSuccess);
    pump();
    EXPECT_TRUE(space.deliveries.empty());
    // Checking the last byte shows that the copy reached the end of the space.
    EXPECT_EQ(space.store[3], 6);
}

TEST_F(PseudoSpaceTest, RemoteReadsAreAnsweredFromTheBackingStore) {
    const UInt8 value[4] = {0xDE, 0xAD, 0xBE, 0xEF};
    std::memcpy(space.store, value, 4);
    const UInt64 address = space.busAddress();
    // No pump is needed: the read is answered straight from the store, and bytes DE AD BE EF form
    // 0xDEADBEEF.
    const Response read =
        net.bus().execute(Request::readQuadlet(static_cast<NodeId>(address >> 48), address & kOffsetMask)
                              .from(net.node(1).nodeId()));
    EXPECT_EQ(read.quadlet, 0xDEADBEEFu);
}

TEST_F(PseudoSpaceTest, AReleasedSpaceNoLongerAnswers) {
    const UInt64 address = space.busAddress();
    (*space.ref)->Release(space.ref);
    // The replacement has no backing store or flags. It gives TearDown a space to release, and its
    // different address shows that the old one is not handed out again at once.
    space.ref = local->CreatePseudoAddressSpace(*local, 4, &space, 0, nullptr, 0,
                                                CFUUIDGetUUIDBytes(kIOFireWirePseudoAddressSpaceInterfaceID));
    EXPECT_EQ(deviceWrites(address, {1, 2, 3, 4}), kIOFireWireAddressError);
    EXPECT_NE(space.busAddress(), address);
}
