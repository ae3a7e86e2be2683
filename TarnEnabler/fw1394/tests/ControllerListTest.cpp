/*
 * Checks how C1394 lists the FireWire controllers of a simulated machine. Each test that needs
 * controllers builds a network with machineWith and holds it while it queries, and the last test
 * queries with no network at all. The count and the stored handles are checked separately, because
 * the count can exceed the list's capacity but stops at eight.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "C1394.h"
#include "IEEE1394Handles.h"
#include "IOKitLib.h"
#include "fwsim/network/Network.h"

namespace {

// A machine with `controllers` FireWire controllers and nothing on their buses.
std::unique_ptr<fwsim::Network> machineWith(int controllers) {
    auto network = std::make_unique<fwsim::Network>();
    for (int i = 0; i < controllers; ++i) {
        fwsim::Computer computer;
        // Gives each controller its own GUID: base, base + 1, and so on.
        computer.guid += static_cast<UInt64>(i);
        network->addController(computer);
    }
    network->start();
    network->activate();
    return network;
}

TEST(C1394, NineControllersAreListedAsEight) {
    auto machine = machineWith(9);
    C1394 c1394;
    IEEE1394InterfaceObject* list[12] = {};
    // A value no answer could give, so the check proves that the count was written.
    UInt32 count = 99;
    ASSERT_EQ(c1394.GetInterfaceOIDList(12, list, &count), noErr);
    EXPECT_EQ(count, 8u);
    std::set<IEEE1394InterfaceObject*> distinct(list, list + 8);
    EXPECT_EQ(distinct.size(), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(IOObjectConformsTo(fw1394::IOObjectOf(list[i]), "IOFireWireController"));
    EXPECT_EQ(list[8], nullptr);
}

TEST(C1394, CapacityBoundsWhatIsStoredNotWhatIsCounted) {
    auto machine = machineWith(3);
    C1394 c1394;
    // Never dereferenced; it only marks slots that the call must leave alone.
    IEEE1394InterfaceObject* sentinel = reinterpret_cast<IEEE1394InterfaceObject*>(0x1);
    IEEE1394InterfaceObject* list[3] = {sentinel, sentinel, sentinel};
    UInt32 count = 0;

    EXPECT_EQ(c1394.GetInterfaceOIDList(0, list, &count), noErr);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(list[0], sentinel);

    EXPECT_EQ(c1394.GetInterfaceOIDList(2, list, &count), noErr);
    EXPECT_EQ(count, 3u);
    EXPECT_NE(list[0], sentinel);
    EXPECT_NE(list[1], sentinel);
    EXPECT_EQ(list[2], sentinel);
}

TEST(C1394, NoControllerAnswersNoDevice) {
    C1394 c1394;
    IEEE1394InterfaceObject* list[1] = {};
    UInt32 count = 7;
    // The count is still written on this error: 7 becomes 0.
    EXPECT_EQ(c1394.GetInterfaceOIDList(1, list, &count), kIOReturnNoDevice);
    EXPECT_EQ(count, 0u);
    UInt32 generation = 5;
    EXPECT_EQ(c1394.GetInterfaceConfigGeneration(&generation), noErr);
    EXPECT_EQ(generation, 0u);
}

}  // namespace
