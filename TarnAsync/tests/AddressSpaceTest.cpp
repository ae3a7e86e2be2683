// Receive address spaces over the simulated kernel receiver: what a device writes lands in the space's image and
// reaches its handler once, on the space's own thread; the space's bounds hold against the caller and against
// the kernel's reports.
#include <mutex>
#include <vector>

#include "BusFixture.h"
#include "fwsim/kernel/AsyncReceiver.h"

using namespace tarnasync;
using namespace tarnasync::test;
using fwsim::TestNode;

namespace {

// One handler call, kept as a copy. The bytes are owned here because the handler gets only a
// pointer and a length, and the test looks at them later from another thread.
struct Write {
    UInt16 busID;
    UInt16 nodeNumber;
    UInt64 address;
    std::vector<UInt8> bytes;
};

// What the handler saw; it runs on the space's thread.
class Writes {
public:
    // Static, so that it fits a plain function pointer; the refcon given to AllocateAddressSpace
    // brings the object back. The lock is needed because the test thread reads the list through
    // all().
    static void Handle(IEEE1394AddressSpace*, UInt16 busID, UInt16 nodeNumber, UInt64 address, UInt32 length,
                       const UInt8* data, void* refcon) {
        auto* self = static_cast<Writes*>(refcon);
        std::lock_guard lock(self->m_mutex);
        self->m_writes.push_back(Write{busID, nodeNumber, address, std::vector<UInt8>(data, data + length)});
    }
    // Returns a copy made under the lock, so a caller can index into it while the space's thread
    // goes on adding writes.
    std::vector<Write> all() {
        std::lock_guard lock(m_mutex);
        return m_writes;
    }

private:
    std::mutex m_mutex;
    std::vector<Write> m_writes;
};

constexpr UInt32 kSpaceBytes = 512;
// The low 48 bits of a 64-bit bus address are the offset within a node; the 16 bits above them are
// the node ID. The handler is given the offset part only.
constexpr UInt64 kOffsetBits = 0x0000'FFFF'FFFF'FFFFull;

// Counts up from first and wraps at 256, so a misplaced or shifted byte shows in a comparison:
// pattern(20, 0x40) runs from 0x40 to 0x53.
std::vector<UInt8> pattern(std::size_t count, UInt8 first) {
    std::vector<UInt8> bytes(count);
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<UInt8>(first + i);
    return bytes;
}

class AddressSpaces : public ::testing::Test {
protected:
    // A block write from node 1 into the space at `offset`, as the device would send it.
    IOReturn deviceWrites(UInt64 spaceAddress, UInt32 offset, const std::vector<UInt8>& bytes) {
        // Splits the address as the bus does: the upper 16 bits pick the destination node, the
        // lower 48 plus offset the place in it.
        const auto node = static_cast<fwsim::NodeId>(spaceAddress >> 48);
        const IOReturn status =
            sim.net.bus()
                .execute(fwsim::Request::writeBlock(node, (spaceAddress & kOffsetBits) + offset, bytes)
                             .from(fwsim::nodeIdOf(1)))
                .status;
        // The handler runs on another thread; waiting here lets a test look at writes as soon as
        // this returns.
        catchUp();
        return status;
    }

    // The computer is node 0 and the one test device node 1. The interface is open but the bus
    // object is not: these tests allocate spaces through the interface alone.
    BusOnSim sim{TestNode{}};
    Writes writes;
};

}  // namespace

TEST_F(AddressSpaces, ADeviceWriteLandsInTheImageAndReachesTheHandlerOnce) {
    IEEE1394AddressSpace* space = nullptr;
    ASSERT_EQ(sim.interface->AllocateAddressSpace(kSpaceBytes, &Writes::Handle, &writes, &space), kIOReturnSuccess);
    UInt64 address = 0;
    ASSERT_EQ(sim.interface->AddressSpaceGetAddress(space, &address), kIOReturnSuccess);
    // The space lives in the computer, so the node ID half of its address is that of node 0, which
    // deviceWrites then uses as the destination.
    EXPECT_EQ(address >> 48, fwsim::nodeIdOf(0));
    ASSERT_EQ(sim.net.controller().asyncReceiver().receivers().size(), 1u);
    EXPECT_TRUE(sim.net.controller().asyncReceiver().receivers()[0].active);
    EXPECT_EQ(sim.net.controller().asyncReceiver().receivers()[0].size, kSpaceBytes);

    const std::vector<UInt8> sent = pattern(20, 0x40);
    ASSERT_EQ(deviceWrites(address, 0, sent), kIOReturnSuccess);
    const std::vector<Write> seen = writes.all();
    // Exactly one entry: a write reported twice would fail here, before the contents are compared.
    ASSERT_EQ(seen.size(), 1u);
    // 1023 is the number of the local bus, the upper ten bits of a node ID; the lower six give
    // node 1, the sender.
    EXPECT_EQ(seen[0].busID, 1023);
    EXPECT_EQ(seen[0].nodeNumber, 1);
    EXPECT_EQ(seen[0].address, address & kOffsetBits);
    EXPECT_EQ(seen[0].bytes, sent);
    std::vector<UInt8> image(20);
    ASSERT_EQ(sim.interface->AddressSpaceGetData(space, 0, 20, image.data()), kIOReturnSuccess);
    EXPECT_EQ(image, sent);

    // A second write at an offset lands there and leaves the first in place.
    const std::vector<UInt8> more = pattern(8, 0x90);
    ASSERT_EQ(deviceWrites(address, 100, more), kIOReturnSuccess);
    ASSERT_EQ(writes.all().size(), 2u);
    EXPECT_EQ(writes.all()[1].address, (address & kOffsetBits) + 100);
    // 100 + 8 bytes, just enough to hold both writes in one read.
    std::vector<UInt8> both(108);
    ASSERT_EQ(sim.interface->AddressSpaceGetData(space, 0, 108, both.data()), kIOReturnSuccess);
    EXPECT_EQ(std::vector<UInt8>(both.begin(), both.begin() + 20), sent);
    EXPECT_EQ(std::vector<UInt8>(both.begin() + 100, both.end()), more);
    EXPECT_EQ(sim.net.controller().asyncReceiver().receivers()[0].filled, 0u);  // every entry was fetched

    EXPECT_EQ(sim.interface->DisposeAddressSpace(space), kIOReturnSuccess);
    EXPECT_TRUE(sim.net.controller().asyncReceiver().receivers().empty());
}

TEST_F(AddressSpaces, AccessesBeyondTheSpaceOrToAnUnknownSpaceAreRefused) {
    IEEE1394AddressSpace* space = nullptr;
    ASSERT_EQ(sim.interface->AllocateAddressSpace(kSpaceBytes, nullptr, nullptr, &space), kIOReturnSuccess);
    std::vector<UInt8> bytes = pattern(20, 1);
    struct Case {
        UInt32 offset;
        UInt32 length;
        IOReturn status;
    };
    const Case cases[] = {
        {500, 20, kIOReturnBadArgument},  // runs 8 bytes past the end
        {492, 20, kIOReturnSuccess},      // ends exactly at the end
        {0xFFFF'FFF0u, 20, kIOReturnBadArgument},  // the sum wraps
        {600, 0, kIOReturnSuccess},       // nothing to copy
    };
    // Storing and fetching must keep the same bounds, so each case goes through both. The last one
    // shows that a length of 0 succeeds even at offset 600, beyond the 512 bytes.
    for (const Case& c : cases) {
        EXPECT_EQ(sim.interface->AddressSpaceSetData(space, c.offset, c.length, bytes.data()), c.status) << c.offset;
        EXPECT_EQ(sim.interface->AddressSpaceGetData(space, c.offset, c.length, bytes.data()), c.status) << c.offset;
    }
    // Neither null nor a space the interface handed out. It must be refused as unknown, since the
    // memory behind it is a vector and not a space.
    IEEE1394AddressSpace* stranger = reinterpret_cast<IEEE1394AddressSpace*>(&bytes);
    UInt64 address = 0;
    EXPECT_EQ(sim.interface->AddressSpaceGetAddress(stranger, &address), kIOReturnBadArgument);
    EXPECT_EQ(sim.interface->AddressSpaceGetData(stranger, 0, 4, bytes.data()), kIOReturnBadArgument);

    EXPECT_EQ(sim.interface->DisposeAddressSpace(space), kIOReturnSuccess);
    EXPECT_EQ(sim.interface->DisposeAddressSpace(space), kIOReturnSuccess);  // no longer there: nothing to do
    // After disposal the old pointer counts as unknown, just like the stranger above.
    EXPECT_EQ(sim.interface->AddressSpaceGetAddress(space, &address), kIOReturnBadArgument);
}

TEST_F(AddressSpaces, AReportOutsideTheSpaceOrTheEntryIsDroppedWithoutTouchingTheImage) {
    IEEE1394AddressSpace* space = nullptr;
    ASSERT_EQ(sim.interface->AllocateAddressSpace(kSpaceBytes, &Writes::Handle, &writes, &space), kIOReturnSuccess);
    fwsim::AsyncReceiverService& kernel = sim.net.controller().asyncReceiver();
    struct Case {
        UInt32 offset;
        SInt32 length;
    };
    // Against 512 bytes: 500 + 20 ends at 520, 513 is one byte too long, 1020 starts past the end,
    // 0xFFFFFFFC + 8 wraps to 4 in 32 bits, and -4 would be a huge length if taken as unsigned.
    const Case forged[] = {{500, 20}, {0, 513}, {1020, 8}, {0xFFFF'FFFCu, 8}, {0, -4}};
    for (const Case& c : forged) {
        ASSERT_TRUE(kernel.reportForgedEntry(0, c.offset, c.length));
        catchUp();
    }
    EXPECT_TRUE(writes.all().empty());
    // Filled with 0xEE first, so the zeros expected below must come from the space: it starts out
    // zeroed and no dropped report changed it.
    std::vector<UInt8> image(kSpaceBytes, 0xEE);
    ASSERT_EQ(sim.interface->AddressSpaceGetData(space, 0, kSpaceBytes, image.data()), kIOReturnSuccess);
    EXPECT_EQ(image, std::vector<UInt8>(kSpaceBytes, 0));
    // A report that fits is still taken.
    ASSERT_TRUE(kernel.reportForgedEntry(0, 508, 4));
    catchUp();
    // 508 + 4 ends exactly at 512. The five dropped reports neither reached the handler nor
    // stopped later ones from reaching it.
    EXPECT_EQ(writes.all().size(), 1u);
}

TEST_F(AddressSpaces, DestroyingTheInterfaceDisposesItsSpaces) {
    for (int i = 0; i < 3; ++i) {
        IEEE1394AddressSpace* space = nullptr;
        ASSERT_EQ(sim.interface->AllocateAddressSpace(64, nullptr, nullptr, &space), kIOReturnSuccess);
    }
    EXPECT_EQ(sim.net.controller().asyncReceiver().receivers().size(), 3u);
    // Nothing was disposed by hand; the interface's destructor has to give back all three kernel
    // receivers.
    sim.interface.reset();
    EXPECT_TRUE(sim.net.controller().asyncReceiver().receivers().empty());
}

TEST_F(AddressSpaces, ASpaceLargerThanTheKernelTakesIsRefusedAndLeavesNothing) {
    IEEE1394AddressSpace* space = nullptr;
    EXPECT_EQ(sim.interface->AllocateAddressSpace(1025, nullptr, nullptr, &space), kIOReturnBadArgument);
    // A refusal leaves the caller's pointer null, and no half-made receiver stays behind in the
    // kernel.
    EXPECT_EQ(space, nullptr);
    EXPECT_TRUE(sim.net.controller().asyncReceiver().receivers().empty());
}

TEST(InterfaceBus, SearchingByBusIDFindsOnlyTheLocalBus) {
    BusOnSim sim(TestNode{});
    IEEE1394BusObject bus = nullptr;
    // Starts at 7 so that the 0 expected below proves the search wrote it.
    UInt32 generation = 7;
    EXPECT_TRUE(sim.interface->SearchBusByBusID(1023, &bus, &generation));
    EXPECT_EQ(bus, HandleOf<IEEE1394BusObject>(IOObjectOf(sim.interface->GetInterfaceOID())));
    EXPECT_EQ(generation, 0u);
    // The generation pointer may be null when the caller does not want the value.
    EXPECT_FALSE(sim.interface->SearchBusByBusID(0, &bus, nullptr));
    // Within 600 ms of a reset the bus does not open, so it is not found.
    sim.net.resetBus();
    EXPECT_FALSE(sim.interface->SearchBusByBusID(1023, &bus, nullptr));
    platform::Clock::advanceUs(kSettledMs * 1000);
    EXPECT_TRUE(sim.interface->SearchBusByBusID(1023, &bus, nullptr));
}
