// Pseudo address spaces: what a remote writer and reader see, and what reaches the space's handler.
#include <gtest/gtest.h>

#include <vector>

#include "C1394Interface.h"
#include "FireWireTestStack.h"
#include "IOFireWireLib.h"

namespace {

using fwsim::TestNode;

// One handler call as recorded. The bytes are copied, and offsetInBuffer keeps where the data
// pointer lay relative to the space's buffer, which the copy alone would lose.
struct Write {
    IEEE1394AddressSpace* space;
    UInt16 busID;
    UInt16 node;
    UInt64 address;
    std::vector<UInt8> data;
    std::ptrdiff_t offsetInBuffer;
};

// refcon is the vector given to AllocateAddressSpace. The pointer subtraction has a meaning only
// because the handler is expected to receive a pointer into the space's own buffer.
void recordWrite(IEEE1394AddressSpace* space, UInt16 busID, UInt16 node, UInt64 address, UInt32 length,
                 const UInt8* data, void* refcon) {
    static_cast<std::vector<Write>*>(refcon)->push_back(
        {space, busID, node, address, std::vector<UInt8>(data, data + length), data - space->buffer});
}

// Every test starts with an open interface and one 16-byte space whose handler appends to writes.
// net is declared ahead of interface so that the simulated controller exists when the interface is
// built and outlives it.
class AddressSpaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(interface.open(), noErr);
        ASSERT_EQ(interface.AllocateAddressSpace(16, &recordWrite, &writes, &space), noErr);
        ASSERT_EQ(interface.AddressSpaceGetAddress(space, &address), noErr);
    }
    // The device at physical id 1 writes to the computer.
    IOReturn remoteWrite(UInt64 at, std::vector<UInt8> bytes) {
        // The space's address carries the node id in its top 16 bits; the request names the node
        // separately, so only the 48-bit offset is passed on.
        fwsim::Request request = fwsim::Request::writeBlock(fwsim::nodeIdOf(0), at & 0xFFFF'FFFF'FFFFull, bytes);
        request.source = fwsim::nodeIdOf(1);
        return net.bus().execute(request).status;
    }

    fwsim::SimNetwork net = fwsim::SimNetwork::withComputerAnd(TestNode{});
    C1394Interface interface{fw1394test::FirstInterface()};
    std::vector<Write> writes;
    IEEE1394AddressSpace* space = nullptr;
    UInt64 address = 0;
};

// The computer sits at physical id 0, so its node id must fill bits 63-48 of the space's address.
TEST_F(AddressSpaceTest, SpaceLiesInTheComputersAddressSpace) {
    EXPECT_EQ(address >> 48, fwsim::nodeIdOf(0));
    EXPECT_EQ(space->owner, &interface);
    EXPECT_EQ(space->size, 16u);
    EXPECT_EQ(net.controller().computer().pseudoSpaceCount(), 1u);
}

TEST_F(AddressSpaceTest, RemoteWriteReachesTheHandlerWithTheBytesInTheBuffer) {
    ASSERT_EQ(remoteWrite(address + 4, {0x81, 0, 0, 1}), kIOReturnSuccess);
    EXPECT_TRUE(writes.empty());  // handlers run on the run loop
    fw1394test::PumpRunLoop();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].space, space);
    // The sender's node id arrives split in two: 0xFFC1 gives bus 0xFFC1 >> 6 = 0x3FF and physical
    // id 0xFFC1 & 0x3F = 1.
    EXPECT_EQ(writes[0].busID, 0x3FFu);
    EXPECT_EQ(writes[0].node, 1u);
    EXPECT_EQ(writes[0].address, address + 4);
    EXPECT_EQ(writes[0].data, (std::vector<UInt8>{0x81, 0, 0, 1}));
    // The handler's pointer lies as far into the buffer as the write's address lies into the
    // space.
    EXPECT_EQ(writes[0].offsetInBuffer, 4);
}

TEST_F(AddressSpaceTest, WritesNotWhollyInsideTheSpaceAreAcknowledgedWithoutTheHandler) {
    struct Case {
        const char* name;
        SInt64 offset;
        UInt32 length;
        bool handled;
    };
    // The space covers offsets 0 to 15. A write is handled when it is not empty, starts at 0 or
    // later and ends by 16: 15 + 1 = 16 passes, 12 + 8 = 20 does not.
    const Case cases[] = {
        {"inside", 0, 16, true},   {"last byte", 15, 1, true}, {"starts below", -4, 8, false},
        {"ends beyond", 12, 8, false}, {"starts beyond", 16, 4, false}, {"empty", 4, 0, false},
    };
    UInt8 packet[32] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writes.clear();
        // The cast turns -4 into a huge unsigned number, and the wrapping addition then yields
        // address - 4.
        const UInt64 destination = address + static_cast<UInt64>(c.offset);
        // Called directly because the bus itself refuses a write that runs off the space, so such
        // a case would not get as far as the callback's own check.
        C1394Interface::AddressSpaceCallback(space->space, nullptr, c.length, packet,
                                             static_cast<UInt16>(fwsim::nodeIdOf(1)),
                                             static_cast<UInt32>(destination >> 32), static_cast<UInt32>(destination),
                                             space);
        // No run loop turn is needed here: the direct call runs the handler before it returns.
        EXPECT_EQ(writes.size(), c.handled ? 1u : 0u);
    }
    // Through the bus, a write running off the space is refused and reaches nobody.
    writes.clear();
    EXPECT_EQ(remoteWrite(address + 12, {1, 2, 3, 4, 5, 6, 7, 8}), kIOFireWireAddressError);
    fw1394test::PumpRunLoop();
    EXPECT_TRUE(writes.empty());
}

// Offset plus length may reach the size but not pass it: 12 + 4 = 16 succeeds, while 12 + 5 = 17
// and 16 + 1 = 17 are bad arguments.
TEST_F(AddressSpaceTest, DataAccessIsBoundedBySize) {
    const UInt8 in[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    EXPECT_EQ(interface.AddressSpaceSetData(space, 0, 16, in), noErr);
    UInt8 out[17] = {};
    EXPECT_EQ(interface.AddressSpaceGetData(space, 12, 4, out), noErr);
    EXPECT_EQ(out[0], 13);
    EXPECT_EQ(interface.AddressSpaceGetData(space, 12, 5, out), kIOReturnBadArgument);
    EXPECT_EQ(interface.AddressSpaceSetData(space, 16, 1, in), kIOReturnBadArgument);
}

// The remote read sees the new bytes at once, with no run loop turn between setting and reading.
TEST_F(AddressSpaceTest, SetDataChangesWhatRemoteNodesRead) {
    const UInt8 in[4] = {0xCA, 0xFE, 0xBA, 0xBE};
    ASSERT_EQ(interface.AddressSpaceSetData(space, 8, 4, in), noErr);
    fwsim::Request read = fwsim::Request::readBlock(fwsim::nodeIdOf(0), (address & 0xFFFF'FFFF'FFFFull) + 8, 4);
    read.source = fwsim::nodeIdOf(1);
    const fwsim::Response response = net.bus().execute(read);
    ASSERT_EQ(response.status, kIOReturnSuccess);
    EXPECT_EQ(response.data, (std::vector<UInt8>{0xCA, 0xFE, 0xBA, 0xBE}));
}

// After the first disposal the pointer is a stale handle. Disposing it again still reports noErr,
// but asking for its address is a bad argument, and the bus no longer accepts writes to the old
// range.
TEST_F(AddressSpaceTest, DisposedSpaceIsForgottenAndDisposingAgainDoesNothing) {
    EXPECT_EQ(interface.DisposeAddressSpace(space), noErr);
    EXPECT_EQ(net.controller().computer().pseudoSpaceCount(), 0u);
    EXPECT_EQ(interface.DisposeAddressSpace(space), noErr);
    UInt64 again = 0;
    EXPECT_EQ(interface.AddressSpaceGetAddress(space, &again), kIOReturnBadArgument);
    EXPECT_EQ(remoteWrite(address, {1, 2, 3, 4}), kIOFireWireAddressError);
}

// The link from first to second shows that a new space goes to the end of the list. The inner
// scope destroys the interface while the network lives on, so the space count can be read
// afterwards. Neither space has a handler, which allocation accepts.
TEST(AddressSpaces, TheInterfaceDisposesItsSpacesInAllocationOrderListWhenDestroyed) {
    fwsim::SimNetwork net = fwsim::SimNetwork::withComputerAnd(TestNode{});
    {
        C1394Interface interface(fw1394test::FirstInterface());
        IEEE1394AddressSpace* first = nullptr;
        IEEE1394AddressSpace* second = nullptr;
        ASSERT_EQ(interface.AllocateAddressSpace(4, nullptr, nullptr, &first), noErr);
        ASSERT_EQ(interface.AllocateAddressSpace(8, nullptr, nullptr, &second), noErr);
        EXPECT_EQ(first->next, second);
        EXPECT_EQ(net.controller().computer().pseudoSpaceCount(), 2u);
    }
    EXPECT_EQ(net.controller().computer().pseudoSpaceCount(), 0u);
}

}  // namespace
