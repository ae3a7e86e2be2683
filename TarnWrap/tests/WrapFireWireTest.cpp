// The FireWire forwarders as the patchbay uses them at start-up: the bus's free bandwidth, read through objects
// made and deleted again.
#include "IOKitLib.h"
#include "WrapNetworkFixture.h"
#include "fwsim/network/Controller.h"

using namespace fwsim;

namespace tarn_test {
namespace {

// Reads the free bandwidth through a chain of handles: the root lists the interfaces, an interface
// handle lists its buses, and a bus handle gives the figure. Each step needs the one before it, so
// the handles are closed and deleted in reverse. Retain counts and the computer's pseudo address
// spaces then show whether anything stayed behind.
class WrapFireWire : public SimulatedStudioFixture {};

io_object_t registryObject(const void* handle) {
    // The pointer is never followed: its value is itself the registry object's number.
    return static_cast<io_object_t>(reinterpret_cast<std::uintptr_t>(handle));
}

TEST_F(WrapFireWire, ThePatchbaysBandwidthReadLeavesNothingBehind) {
    startNetwork(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}));
    WrapHandle root = nullptr;
    wrap_C1394_Create(&root);
    IEEE1394InterfaceObject* interfaces[4] = {};
    UInt32 count = 0;
    ASSERT_EQ(wrap_GetInterfaceOIDList(root, 4, interfaces, &count), noErr);
    ASSERT_EQ(count, 1u);
    // Counted while the list's own reference is held, so the final comparison includes it and the
    // release must come after.
    const UInt32 interfaceReferences = IOObjectGetRetainCount(registryObject(interfaces[0]));

    WrapHandle interface = nullptr;
    wrap_C1394Interface_Create(&interface, interfaces[0]);
    ASSERT_EQ(wrap_C1394Interface_open(interface), noErr);
    EXPECT_EQ(wrap_C1394Interface_isOpen(interface), 1u);
    IEEE1394BusObject* buses[4] = {};
    UInt32 busCount = 0;
    ASSERT_EQ(wrap_C1394Interface_GetBusOIDList(interface, 4, buses, &busCount), noErr);
    ASSERT_GE(busCount, 1u);
    WrapHandle bus = nullptr;
    wrap_C1394Bus_Create(&bus, interface, buses[0]);
    ASSERT_EQ(wrap_C1394Bus_open(bus), noErr);
    EXPECT_EQ(wrap_C1394Bus_GetInterfacePtr(bus), interface);

    UInt32 units = 0;
    EXPECT_EQ(wrap_C1394Bus_GetBandwidthAvailable(bus, &units, nullptr), noErr);
    EXPECT_EQ(units, 4915u);
    // Starts at a known address, so the check below shows that success is reported with the
    // caller's pointer untouched.
    void* map = &units;
    EXPECT_EQ(wrap_C1394Bus_GetTopologyMap(bus, &map), noErr);
    EXPECT_EQ(map, &units);

    wrap_C1394Bus_close(bus);
    wrap_C1394Bus_Delete(bus);
    wrap_C1394Interface_close(interface);
    wrap_C1394Interface_Delete(interface);
    wrap_C1394_Delete(root);
    wrap_C1394Bus_Delete(nullptr);

    EXPECT_EQ(IOObjectGetRetainCount(registryObject(interfaces[0])), interfaceReferences);
    EXPECT_EQ(net().controller().computer().pseudoSpaceCount(), 0u);
    IOObjectRelease(registryObject(interfaces[0]));
}

}  // namespace
}  // namespace tarn_test
