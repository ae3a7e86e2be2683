// Node handles on the simulated registry: what they read of a node, counted opens, re-binding to a node's new
// registry entry, and the listing of a controller's FireWire objects.
#include <vector>

#include "BusFixture.h"
#include "IEEE1394DeviceObject.h"
#include "IOKitLib.h"

using namespace tarnasync;
using namespace tarnasync::test;
using fwsim::TestNode;

namespace {

// Follows a device handle through a node's life: reading its identity, counted opens and closes,
// and moving to the new registry object after the node has left and returned. The objects come
// from walking a controller's children in the registry. To learn whether a handle's device
// interface is really open, the tests send a read of the config ROM header through it, since the
// handle's own count would not prove that.
constexpr FWAddress kRomHeader = {0, 0xFFFF, 0xF000'0400};

// The registry object of a node (by GUID) or of a controller child of the given class.
io_object_t childOf(io_object_t controller, const std::function<bool(io_object_t)>& wanted) {
    io_iterator_t children = IO_OBJECT_NULL;
    EXPECT_EQ(IORegistryEntryGetChildIterator(controller, kIOServicePlane, &children), KERN_SUCCESS);
    io_object_t found = IO_OBJECT_NULL;
    for (io_object_t child = IOIteratorNext(children); child != IO_OBJECT_NULL; child = IOIteratorNext(children)) {
        // The first match wins, and the walk still runs to the end so that the remaining children
        // are released too.
        if (found == IO_OBJECT_NULL && wanted(child)) found = child;
        IOObjectRelease(child);  // entries keep their handle for the process
    }
    IOObjectRelease(children);
    return found;
}

io_object_t nodeObject(BusOnSim& sim, UInt64 guid) {
    return childOf(IOObjectOf(sim.interface->GetInterfaceOID()),
                   [guid](io_object_t o) { return IEEE1394DeviceObject::GetIOObjectGUID(o) == guid; });
}

// Whether the handle's device interface is open: a transaction on a closed one is refused.
bool interfaceOpen(IEEE1394DeviceObject& handle, UInt32 generation) {
    UInt32 quadlet = 0;
    IOFireWireLibDeviceRef device = handle.Device();
    // Any answer other than not-open means the interface is open, so a read that fails on the bus
    // still counts as open.
    return (*device)->ReadQuadlet(device, handle.IOObject(), &kRomHeader, &quadlet, false, generation) !=
           kIOReturnNotOpen;
}

}  // namespace

TEST(NodeHandle, ReadsGuidSpeedAndNodeNumberOfItsNode) {
    BusOnSim sim(TestNode{}, TestNode{.speed = fwsim::Speed::S800});
    IEEE1394DeviceObject handle(nodeObject(sim, sim.net.node(2).guid()), sim.generation());
    EXPECT_EQ(handle.GUID(), sim.net.node(2).guid());
    EXPECT_EQ(handle.SpeedCode(), 2u);  // S400 is the computer's link, the slowest on the path
    EXPECT_EQ(handle.NodeID(), 2);
    EXPECT_EQ(handle.Generation(), sim.generation());
    EXPECT_NE(handle.Device(), nullptr);
    EXPECT_EQ(handle.AVCUnit(), nullptr);
    // A stale generation leaves the node number unknown.
    EXPECT_EQ(handle.UpdateNodeID(sim.generation() - 1), IEEE1394DeviceObject::kOfflineNodeID);
    // The failed update leaves the handle offline although the node is still on the bus.
    EXPECT_FALSE(handle.IsOnline());
}

TEST(NodeHandle, OpensOnTheFirstOpenAndClosesOnTheLastClose) {
    BusOnSim sim(TestNode{});
    IEEE1394DeviceObject handle(nodeObject(sim, sim.net.node(1).guid()), sim.generation());
    EXPECT_FALSE(interfaceOpen(handle, sim.generation()));
    EXPECT_EQ(handle.Open(), kIOReturnSuccess);
    EXPECT_EQ(handle.Open(), kIOReturnSuccess);
    // Close returns the opens that remain: after two opens the first close gives 1 and leaves the
    // interface open, the second gives 0 and shuts it.
    EXPECT_EQ(handle.Close(), 1u);
    EXPECT_TRUE(interfaceOpen(handle, sim.generation()));
    EXPECT_EQ(handle.Close(), 0u);
    EXPECT_FALSE(interfaceOpen(handle, sim.generation()));
    // A surplus close stays at 0; an unsigned count that went below would wrap to a huge number.
    EXPECT_EQ(handle.Close(), 0u);
    EXPECT_EQ(handle.DecreaseReference(), 0u);
    // Counting up gives 1, so the extra decrease before it left no debt.
    EXPECT_EQ(handle.IncreaseReference(), 1u);
}

TEST(NodeHandle, ReboundToANewEntryKeepsItsOpenCount) {
    BusOnSim sim(TestNode{});
    const UInt64 guid = sim.net.node(1).guid();
    IEEE1394DeviceObject handle(nodeObject(sim, guid), sim.generation());
    for (int i = 0; i < 3; ++i) ASSERT_EQ(handle.Open(), kIOReturnSuccess);
    const io_object_t before = handle.IOObject();
    // Two resets are needed: one with the node absent, so that its registry object goes away, and
    // one that brings it back under the same GUID with a new object.
    sim.net.bus().setPresent(guid, false);
    sim.net.resetBus();
    sim.net.bus().setPresent(guid, true);
    sim.net.resetBus();
    const io_object_t after = nodeObject(sim, guid);
    // Without a new object the rest of the test would show nothing about re-binding.
    ASSERT_NE(after, before);

    EXPECT_EQ(handle.UpdateIOObject(after, sim.generation()), kIOReturnSuccess);
    EXPECT_EQ(handle.IOObject(), after);
    EXPECT_EQ(handle.OpenCount(), 3u);
    EXPECT_EQ(handle.GUID(), guid);
    EXPECT_EQ(handle.NodeID(), 1);
    // A kept count of 3 is not enough: the interface of the new object must have been opened as
    // well.
    EXPECT_TRUE(interfaceOpen(handle, sim.generation()));
    // The three opens made on the old object have to be balanced on the new one before it closes.
    for (int i = 0; i < 3; ++i) handle.Close();
    EXPECT_FALSE(interfaceOpen(handle, sim.generation()));
}

TEST(NodeHandle, AnObjectWithoutGuidHasNoInterfaceAndTakesItsNumberFromTheRegistry) {
    BusOnSim sim(TestNode{});
    fwsim::Registry& registry = sim.net.network().registry();
    // The entry gets a class and a parent but no GUID, so the handle has nothing to create a
    // device interface from.
    const fwsim::EntryId entry = registry.add({"IOFireWireUnit", "IOService"}, sim.net.controller().entry());
    // Bus 31, node 5.
    registry.setProperty(entry, "FireWire Node ID", fwsim::Property::ofNumber(0x07C5, 16));
    const io_object_t object = childOf(IOObjectOf(sim.interface->GetInterfaceOID()), [](io_object_t o) {
        return IOObjectConformsTo(o, "IOFireWireUnit") != 0;
    });
    ASSERT_NE(object, IO_OBJECT_NULL);

    // Generation 9 is not taken from the bus; the handle simply keeps the number it is given.
    IEEE1394DeviceObject handle(object, 9);
    EXPECT_FALSE(handle.HasGUID());
    EXPECT_EQ(handle.Device(), nullptr);
    EXPECT_EQ(handle.SpeedCode(), IEEE1394DeviceObject::kNoSpeed);
    // The low six bits of the property are the node and the ten above them the bus: 0x07C5 is 31 *
    // 64 + 5.
    EXPECT_EQ(handle.NodeID(), 5);
    EXPECT_EQ(handle.Generation(), 9u);
    EXPECT_EQ(handle.Open(), kIOReturnUnsupported);
    // 0xFFFF has 63 in the node bits, which the handle reports as offline.
    registry.setProperty(entry, "FireWire Node ID", fwsim::Property::ofNumber(0xFFFF, 16));
    EXPECT_EQ(handle.UpdateNodeID(10), IEEE1394DeviceObject::kOfflineNodeID);
    registry.remove(entry);
}

TEST(NodeHandle, TheObjectListFillsWhatFitsAndCountsEverything) {
    BusOnSim sim(TestNode{});
    // Thirteen more nodes, with the computer and the test node, make the 15 objects expected
    // below, five more than the buffer holds.
    for (UInt64 i = 0; i < 13; ++i)
        sim.net.controller().addNode(0x4C7E'1500'0000'1000ull + i, fwsim::Speed::S400, TestNode{}.makeModel());
    sim.net.resetBus();
    std::vector<io_object_t> objects(10, IO_OBJECT_NULL);
    UInt32 count = 0;
    EXPECT_EQ(IEEE1394DeviceObject::GetIOObjectList(IOObjectOf(sim.interface->GetInterfaceOID()), 10, objects.data(),
                                                    &count),
              kIOReturnSuccess);
    EXPECT_EQ(count, 15u);
    EXPECT_EQ(IEEE1394DeviceObject::GetIOObjectGUID(objects[0]), sim.net.computer().guid());
    // The computer comes first and the nodes follow in the order of their numbers.
    for (UInt8 i = 1; i < 10; ++i) EXPECT_EQ(IEEE1394DeviceObject::GetIOObjectGUID(objects[i]), sim.net.node(i).guid());
    // The list hands its references to the caller, so the ten entries that were filled are
    // released here.
    for (io_object_t object : objects) IOObjectRelease(object);
}
