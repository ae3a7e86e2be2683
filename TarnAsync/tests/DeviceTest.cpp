// Devices and their commands over a simulated bus: the three ways a transaction runs, what the node sees of each,
// and what a client sees of a node that comes and goes.
#include <vector>

#include "BusFixture.h"
#include "C1394Command.h"
#include "C1394Device.h"
#include "CFRunLoop.h"
#include "FireWireStatus.h"
#include "FakeAVCUnit.h"
#include "IEEE1394DeviceObject.h"

using namespace tarnasync;
using namespace tarnasync::test;
using fwsim::TestNode;
using fwsim::TransactionLog;
namespace traffic = fwsim::traffic;

namespace {

// The test node's application space is plain memory.
constexpr UInt64 kAppSpace = 0xFFFF'E000'2000ull;

// Completions as the client's callback sees them.
struct Completions {
    struct Entry {
        C1394Command* command;
        IOReturn status;
    };
    std::vector<Entry> entries;
    // Static, so that it can serve as a plain function pointer; the object arrives through refcon.
    // That refcon must point to a Completions that outlives every command recording into it.
    static void Record(C1394Command* command, void* refcon, IOReturn status) {
        static_cast<Completions*>(refcon)->entries.push_back({command, status});
    }
};

// Runs the test thread's run loop, where an open device's completions are delivered.
void deliverCompletions() { CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false); }

// Two nodes on an open bus: node 1 with the default settings, whose handle the tests use, and node
// 2 limited to S200 for comparison.
class Devices : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sim.bus->Open(), kIOReturnSuccess);
        // Kept because tests take the node off the bus and put it back, and need a key that
        // doesn't depend on its node id or on the current handle.
        m_guid = sim.net.node(1).guid();
        ASSERT_TRUE(sim.bus->SearchDeviceByGUID(m_guid, &handle));
    }
    // The first device's, wherever it is on the bus.
    UInt64 guid() const { return m_guid; }

    BusOnSim sim{TestNode{}, TestNode{.speed = fwsim::Speed::S200}};
    IEEE1394DeviceObject* handle = nullptr;

private:
    UInt64 m_guid = 0;
};

}  // namespace

TEST_F(Devices, AnswerGuidSpeedAndNodeFromTheBusList) {
    C1394Device device(sim.bus.get(), handle);
    UInt64 read = 0;
    EXPECT_EQ(device.GetGUID(&read), kIOReturnSuccess);
    EXPECT_EQ(read, guid());
    UInt32 mbps = 0;
    EXPECT_EQ(device.GetSpeed(&mbps), kIOReturnSuccess);
    EXPECT_EQ(mbps, 400u);
    IEEE1394DeviceObject* slower = nullptr;
    ASSERT_TRUE(sim.bus->SearchDeviceByNodeID(2, &slower, nullptr));
    // The temporary device lives only for this call. The variable still holds 400 from before, so
    // the 200 below must come from the second node.
    EXPECT_EQ(C1394Device(sim.bus.get(), slower).GetSpeed(&mbps), kIOReturnSuccess);
    EXPECT_EQ(mbps, 200u);
    UInt16 node = 0;
    UInt32 generation = 0;
    EXPECT_EQ(device.GetNodeID(&node, &generation), kIOReturnSuccess);
    EXPECT_EQ(node, 1);
    EXPECT_EQ(generation, sim.generation());
    EXPECT_TRUE(device.IsOnline());
    // One C1394Device is using the handle and the count is 1, so the lookups and getters above
    // have left no reference behind.
    EXPECT_EQ(handle->ReferenceCount(), 1u);
}

TEST_F(Devices, AClosedDeviceReadsAtTheNodesAbsoluteAddress) {
    C1394Device device(sim.bus.get(), handle);
    sim.net.node(1).clearLog();
    // With a null command the call is synchronous: the result is there when it returns, with no
    // run loop involved.
    EXPECT_EQ(device.WriteQuadlet(kAppSpace, 0x1234'5678, nullptr), kIOReturnSuccess);
    UInt32 value = 0;
    // The node id in the address is replaced by the node's own.
    EXPECT_EQ(device.ReadQuadlet((UInt64{0xFFC7} << 48) | kAppSpace, &value, nullptr), kIOReturnSuccess);
    EXPECT_EQ(value, 0x1234'5678u);
    UInt32 old = 0;
    // The register holds 0x12345678 and not the expected 1, so nothing is swapped. The status is
    // success all the same, and only the old value tells the caller that the comparison failed.
    EXPECT_EQ(device.CompareAndSwap(kAppSpace, UInt32{1}, UInt32{2}, &old, nullptr), kIOReturnSuccess);
    EXPECT_EQ(old, 0x1234'5678u);
    EXPECT_EQ(sim.fromComputer(1), (TransactionLog{traffic::writeQuadlet(kAppSpace, 0x1234'5678),
                                                   traffic::readQuadlet(kAppSpace),
                                                   traffic::lock(kAppSpace, 1, 2)}));
    // A command without a callback is refused by its constructor, which throws an SInt32. The
    // extra parentheses keep the macro from splitting the braces at their commas.
    EXPECT_THROW((C1394ReadQuadletCommand{&device, nullptr, nullptr}), SInt32);
}

TEST_F(Devices, AClosedDeviceOfANodeThatLeftAnswersOfflineWithoutTouchingTheBus) {
    C1394Device device(sim.bus.get(), handle);
    sim.net.bus().setPresent(guid(), false);
    sim.resetBus();
    UInt32 value = 0;
    // Order matters here: right after the reset the answer is the bus-reset status, and only once
    // the first try and the retry have had their time is the node known to be offline.
    EXPECT_EQ(device.ReadQuadlet(kAppSpace, &value, nullptr), kBusResetStatus);  // still settling
    advanceMs(kFirstTryMs + kRetryMs);
    EXPECT_EQ(device.ReadQuadlet(kAppSpace, &value, nullptr), kIOReturnOffline);
    EXPECT_FALSE(device.IsOnline());
    EXPECT_EQ(sim.net.network().controller(0).bus().anyNodeByGuid(guid())->log(), TransactionLog{});
}

TEST_F(Devices, AHeldNodeThatLeavesKeepsItsHandleOfflineAndGetsItBackOnReturn) {
    // Held by pointer so that the test can drop this holder later, while the node is away.
    auto device = std::make_unique<C1394Device>(sim.bus.get(), handle);
    sim.net.bus().setPresent(guid(), false);
    sim.resetBus();
    advanceMs(kFirstTryMs + kRetryMs);
    EXPECT_FALSE(sim.bus->SearchDeviceByGUID(guid(), nullptr));
    EXPECT_FALSE(handle->IsOnline());
    UInt32 count = 0;
    // A capacity of 0 with no array asks for the count alone.
    EXPECT_EQ(sim.bus->GetDeviceOIDList(0, nullptr, &count), kIOReturnSuccess);
    EXPECT_EQ(count, 2u);

    sim.net.bus().setPresent(guid(), true);
    sim.resetBus();
    advanceMs(kFirstTryMs + kRetryMs);
    IEEE1394DeviceObject* found = nullptr;
    EXPECT_TRUE(sim.bus->SearchDeviceByGUID(guid(), &found));
    // The very same handle is back, which is why the device made before the node left works again
    // without being rebuilt.
    EXPECT_EQ(found, handle);
    EXPECT_TRUE(device->IsOnline());
    UInt16 node = 0;
    EXPECT_EQ(device->GetNodeID(&node, nullptr), kIOReturnSuccess);
    EXPECT_EQ(node, 1);

    // Released while offline, the handle goes with its last holder.
    sim.net.bus().setPresent(guid(), false);
    sim.resetBus();
    advanceMs(kFirstTryMs + kRetryMs);
    device.reset();
    // Filled with nulls, so slots the bus leaves unused can't match. The count below compares
    // pointers only and never looks into the handle, which may no longer exist.
    IEEE1394DeviceObject* listed[4] = {};
    EXPECT_EQ(sim.bus->GetDeviceOIDList(4, listed, &count), kIOReturnSuccess);
    EXPECT_EQ(std::count(listed, listed + 4, handle), 0);
}

TEST_F(Devices, AnOpenDeviceTransactsThroughItsNodesInterface) {
    C1394Device device(sim.bus.get(), handle);
    ASSERT_EQ(device.Open(), kIOReturnSuccess);
    // A second Open succeeds but doesn't open the handle again: its count stays at 1, and the
    // single Close at the end brings it to 0.
    EXPECT_EQ(device.Open(), kIOReturnSuccess);
    EXPECT_EQ(handle->OpenCount(), 1u);
    sim.net.node(1).clearLog();
    const UInt8 bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    UInt32 size = sizeof bytes;
    EXPECT_EQ(device.WriteBlock(kAppSpace, &size, bytes, nullptr), kIOReturnSuccess);
    UInt8 back[8] = {};
    // The size is passed by pointer, so it is set afresh for the read instead of relying on what
    // the write left in it.
    size = sizeof back;
    EXPECT_EQ(device.ReadBlock(kAppSpace, &size, back, nullptr), kIOReturnSuccess);
    EXPECT_EQ(std::vector<UInt8>(back, back + 8), std::vector<UInt8>(bytes, bytes + 8));
    UInt64 old = 0;
    // The eight bytes written above, read as one big-endian number, are exactly the expected
    // value. The comparison therefore holds and 42 goes in, while old receives the previous
    // contents.
    EXPECT_EQ(device.CompareAndSwap(kAppSpace, UInt64{0x0102'0304'0506'0708}, UInt64{42}, &old, nullptr),
              kIOReturnSuccess);
    EXPECT_EQ(old, 0x0102'0304'0506'0708u);
    EXPECT_EQ(sim.fromComputer(1), (TransactionLog{traffic::writeBlock(kAppSpace, {1, 2, 3, 4, 5, 6, 7, 8}),
                                                   traffic::readBlock(kAppSpace, 8),
                                                   traffic::lock64(kAppSpace, 0x0102'0304'0506'0708, 42)}));
    EXPECT_EQ(device.Close(), kIOReturnSuccess);
    EXPECT_EQ(handle->OpenCount(), 0u);
}

TEST_F(Devices, CommandsCompleteOnTheRunLoopOfTheThreadThatOpened) {
    C1394Device device(sim.bus.get(), handle);
    ASSERT_EQ(device.Open(), kIOReturnSuccess);
    Completions completions;
    // Declared after the device and the completions, so the commands are destroyed before the
    // objects they point to.
    C1394WriteQuadletCommand write(&device, &Completions::Record, &completions);
    C1394ReadQuadletCommand read(&device, &Completions::Record, &completions);
    C1394CompareSwap32Command swap(&device, &Completions::Record, &completions);
    EXPECT_EQ(read.GetParameter(), &completions);
    UInt32 value = 0;
    UInt32 old = 0;
    // Success here means only that the command was submitted. Its outcome comes through the
    // callback, and variables such as value and old have to stay alive until then.
    EXPECT_EQ(device.WriteQuadlet(kAppSpace, 0xCAFE'F00D, &write), kIOReturnSuccess);
    // Runs the loop with a timeout of zero, which handles what is ready without waiting.
    deliverCompletions();
    EXPECT_EQ(device.ReadQuadlet(kAppSpace, &value, &read), kIOReturnSuccess);
    deliverCompletions();
    // The register does not hold 5: the swap completes with 0 and hands over what it found.
    EXPECT_EQ(device.CompareAndSwap(kAppSpace, UInt32{5}, UInt32{6}, &old, &swap), kIOReturnSuccess);
    // The swap has been submitted, but its completion waits for the run loop, so only the write
    // and the read are recorded so far.
    EXPECT_EQ(completions.entries.size(), 2u);
    deliverCompletions();
    ASSERT_EQ(completions.entries.size(), 3u);
    EXPECT_EQ(completions.entries[0].command, &write);
    EXPECT_EQ(completions.entries[1].command, &read);
    EXPECT_EQ(completions.entries[2].command, &swap);
    for (const auto& entry : completions.entries) EXPECT_EQ(entry.status, kIOReturnSuccess);
    EXPECT_EQ(value, 0xCAFE'F00Du);
    EXPECT_EQ(old, 0xCAFE'F00Du);
    EXPECT_EQ(sim.fromComputer(1).back(), traffic::lock(kAppSpace, 5, 6));

    // Closed since: the command is refused.
    device.Close();
    EXPECT_EQ(read.Submit(), kIOReturnNotOpen);
}

TEST_F(Devices, DestroyingASubmittedCommandCancelsItAtOnce) {
    C1394Device device(sim.bus.get(), handle);
    ASSERT_EQ(device.Open(), kIOReturnSuccess);
    sim.net.node(1).clearLog();
    Completions completions;
    {
        // The inner scope destroys the command after it was submitted and before the run loop gets
        // a turn.
        C1394WriteQuadletCommand write(&device, &Completions::Record, &completions);
        EXPECT_EQ(device.WriteQuadlet(kAppSpace, 7, &write), kIOReturnSuccess);
    }
    // Gives a leftover completion its chance to arrive. None may come, since its command is gone,
    // and the node's empty log shows that the write never went out.
    deliverCompletions();
    EXPECT_TRUE(completions.entries.empty());
    EXPECT_EQ(sim.fromComputer(1), TransactionLog{});
}

TEST_F(Devices, FcpGoesToTheNodesAVCUnitOnly) {
    FCPParams params{};
    {
        // Scoped so that the device is gone before the node leaves. A device still holding the
        // handle would keep it alive, and the node would return to the old one.
        C1394Device device(sim.bus.get(), handle);
        EXPECT_EQ(device.ExecuteFCP(&params, nullptr), kIOReturnNotOpen);
        ASSERT_EQ(device.Open(), kIOReturnSuccess);
        // Being open is not enough: this node has no AV/C unit yet, so the answer changes from not
        // open to unsupported.
        EXPECT_EQ(device.ExecuteFCP(&params, nullptr), kIOReturnUnsupported);
    }
    // The node comes back with an AV/C unit: the bus binds the handle to its new registry entry and the unit.
    FakeAVCUnitType avc;
    sim.net.bus().setPresent(guid(), false);
    sim.resetBus();
    advanceMs(kFirstTryMs + kRetryMs);
    sim.net.bus().setPresent(guid(), true);
    sim.net.resetBus();
    // The unit is added after the reset and before the bus object catches up and virtual time
    // moves on, so that it is in place when the node is picked up again.
    ASSERT_NE(sim.net.controller().addAvcUnit(guid()), fwsim::kNoEntry);
    catchUp();
    advanceMs(kFirstTryMs + kRetryMs);
    // Nobody held the node while it was away: it has a new handle.
    ASSERT_TRUE(sim.bus->SearchDeviceByGUID(guid(), &handle));
    ASSERT_NE(handle->AVCUnit(), nullptr);
    C1394Device device(sim.bus.get(), handle);
    ASSERT_EQ(device.Open(), kIOReturnSuccess);
    // Opening the device opened the unit too, once; closing the device closes it, as the last
    // check shows.
    EXPECT_EQ(avc.opens(), 1);
    const UInt8 command[4] = {0x01, 0xFF, 0x19, 0x00};
    UInt8 response[8] = {};
    params = FCPParams{command, sizeof command, response, sizeof response};
    // Any non-null command is answered with unimpErr. The pointer passed here names no real
    // command, so it must be turned down without being looked into.
    EXPECT_EQ(device.ExecuteFCP(&params, reinterpret_cast<C1394FCPCommand*>(&params)), unimpErr);
    EXPECT_EQ(device.ExecuteFCP(&params, nullptr), kIOReturnSuccess);
    EXPECT_EQ(avc.lastCommand(), std::vector<UInt8>(command, command + 4));
    // The buffer has room for 8 bytes and the unit answers with 4, so the length must report what
    // arrived and not the capacity.
    EXPECT_EQ(params.responseLength, 4u);
    EXPECT_EQ(response[0], 0x09);  // accepted
    device.Close();
    EXPECT_EQ(avc.closes(), 1);
}

TEST_F(Devices, ATransactionLostToAResetAnswersTheStatusTheNetworkUses) {
    // An absolute address carries the node id in its top 16 bits and the offset within the node in
    // the lower 48.
    const UInt64 address = (UInt64{fwsim::nodeIdOf(1)} << 48) | kAppSpace;
    // One generation behind the current one, which makes the read fail as if a reset had overtaken
    // it, without having to stage one.
    const UInt32 stale = sim.generation() - 1;
    UInt32 value = 0;
    EXPECT_EQ(sim.interface->ReadQuadletAbsolute(address, stale, &value), kIOFireWireBusReset);
    // A network that answers as IOFireWireFamily does, with the status the bus object uses itself.
    sim.net.bus().setResetStatus(kBusResetStatus);
    EXPECT_EQ(sim.interface->ReadQuadletAbsolute(address, stale, &value), kBusResetStatus);
}
