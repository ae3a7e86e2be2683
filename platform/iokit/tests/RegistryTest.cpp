// The registry as the FireWire layer reads it: controllers, their nodes in the "IOService" plane with the
// computer's own node first, properties, handles and retain counts.
#include <gtest/gtest.h>

#include <cstring>

#include "CFData.h"
#include "CFNumber.h"
#include "CFString.h"
#include "IOKitTestSupport.h"
#include "fwsim/testing/SimNetwork.h"

using namespace fwsim;
using namespace iokittest;

namespace {

// Reads a number property at the width the caller expects (true when it fits without loss).
template <class T>
T numberProperty(io_object_t entry, const char* name, CFNumberType type) {
    // CFStringCreateWithCString and IORegistryEntryCreateCFProperty both hand ownership to the
    // caller, so the key goes right after the lookup and the value only once its number has been
    // copied out.
    CFStringRef key = CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8);
    CFTypeRef value = IORegistryEntryCreateCFProperty(entry, key, nullptr, 0);
    CFRelease(key);
    // A fatal ASSERT needs a function returning void, so a missing property is recorded here and
    // the early return keeps null away from CFGetTypeID.
    EXPECT_NE(value, nullptr) << name;
    if (value == nullptr) return 0;
    EXPECT_EQ(CFGetTypeID(value), CFNumberGetTypeID());
    T number = 0;
    EXPECT_TRUE(CFNumberGetValue(static_cast<CFNumberRef>(value), type, &number)) << name;
    CFRelease(value);
    return number;
}

UInt64 guidOf(io_object_t entry) {
    // CFNumber has no unsigned types, so the value is read signed and the cast restores its bits.
    return static_cast<UInt64>(numberProperty<SInt64>(entry, "GUID", kCFNumberSInt64Type));
}
UInt16 nodeIdProperty(io_object_t entry) {
    // The same round trip at 16 bits: node ID 0xFFC0 is read as -64 and cast back to 0xFFC0.
    return static_cast<UInt16>(numberProperty<SInt16>(entry, "FireWire Node ID", kCFNumberSInt16Type));
}

std::string className(io_object_t entry) {
    // Zeroed because the status of the next call is ignored: if it writes nothing, the result is
    // an empty string.
    io_name_t name = {};
    IOObjectGetClass(entry, name);
    return name;
}

}  // namespace

TEST(IOKitRegistry, WithoutAnActiveNetworkNothingMatches) {
    EXPECT_TRUE(services("IOFireWireController").empty());
    EXPECT_EQ(IORegistryGetRootEntry(kIOMasterPortDefault), IO_OBJECT_NULL);
}

TEST(IOKitRegistry, ControllersMatchInOrderAndTheirFirstChildIsTheComputersNode) {
    SimNetwork net = SimNetwork::fromScenarioText(R"({"controllers": [
        {"computer": {"guid": "0x000A270000000001"},
         "nodes": [{"model": "testnode", "guid": "0x4C7E150000000001"},
                   {"model": "testnode", "guid": "0x4C7E150000000002"}]},
        {"computer": {"guid": "0x000A270000000002"}}]})");

    const std::vector<io_service_t> controllers = services("IOFireWireController");
    ASSERT_EQ(controllers.size(), 2u);
    const std::vector<io_object_t> nodes = children(controllers[0], kIOServicePlane);
    // The computer plus the two test nodes. Fatal, since the lines below index up to nodes[2].
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(className(nodes[0]), "IOFireWireLocalNode");
    EXPECT_EQ(guidOf(nodes[0]), 0x000A270000000001u);
    // A node ID is ten bits of bus number, all ones for the local bus, over six bits of physical
    // ID: 0xFFC0 is node 0 and 0xFFC2 below is node 2.
    EXPECT_EQ(nodeIdProperty(nodes[0]), 0xFFC0u);
    EXPECT_EQ(className(nodes[1]), "IOFireWireDevice");
    EXPECT_TRUE(IOObjectConformsTo(nodes[1], "IOFireWireNub"));
    EXPECT_FALSE(IOObjectConformsTo(nodes[1], "IOFireWireController"));
    EXPECT_EQ(guidOf(nodes[1]), 0x4C7E150000000001u);
    EXPECT_EQ(nodeIdProperty(nodes[2]), 0xFFC2u);

    // The same nodes in the "IOFireWire" plane; the second controller has only the computer.
    EXPECT_EQ(children(controllers[0], kIOFireWirePlane), nodes);
    EXPECT_EQ(children(controllers[1], kIOServicePlane).size(), 1u);
    io_registry_entry_t parent = IO_OBJECT_NULL;
    ASSERT_EQ(IORegistryEntryGetParentEntry(nodes[2], kIOServicePlane, &parent), KERN_SUCCESS);
    EXPECT_EQ(parent, controllers[0]);
}

TEST(IOKitRegistry, SelfIdsPropertyHoldsOnePacketPerNodeAsHostQuadlets) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{}, TestNode{.contender = false});
    const io_service_t controller = services("IOFireWireController").at(0);
    CFTypeRef value = IORegistryEntryCreateCFProperty(controller, CFSTR("FireWire Self IDs"), nullptr, 0);
    ASSERT_NE(value, nullptr);
    ASSERT_EQ(CFGetTypeID(value), CFDataGetTypeID());
    const auto data = static_cast<CFDataRef>(value);
    // Three nodes with one four-byte quadlet each.
    ASSERT_EQ(CFDataGetLength(data), 12);
    UInt32 quadlets[3];
    // The byte pointer belongs to the CFData, so the quadlets are copied out before the release.
    std::memcpy(quadlets, CFDataGetBytePtr(data), sizeof quadlets);
    CFRelease(value);
    for (UInt32 phy = 0; phy < 3; ++phy) {
        // The top two bits, binary 10, mark a self-ID packet, and the six below hold the physical
        // ID. Node 1 with its link active and contender set has 0x81400800 among its bits.
        EXPECT_EQ((quadlets[phy] >> 30), 2u);
        EXPECT_EQ((quadlets[phy] >> 24) & 0x3F, phy);
        EXPECT_TRUE(quadlets[phy] & (1u << 22)) << "link active";
    }
    EXPECT_TRUE(quadlets[1] & (1u << 11));   // contender
    EXPECT_FALSE(quadlets[2] & (1u << 11));
    EXPECT_EQ(IORegistryEntryCreateCFProperty(controller, CFSTR("No Such Property"), nullptr, 0), nullptr);
}

TEST(IOKitRegistry, AnEntryKeepsOneHandleAndCountsItsReferences) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    const io_service_t first = services("IOFireWireController").at(0);
    const io_service_t second = services("IOFireWireController").at(0);
    EXPECT_EQ(first, second);
    EXPECT_TRUE(IOObjectIsEqualTo(first, second));
    // Each lookup added a reference to the one handle, so two lookups make two.
    EXPECT_EQ(IOObjectGetRetainCount(first), 2u);
    EXPECT_EQ(IOObjectRelease(first), KERN_SUCCESS);
    EXPECT_EQ(IOObjectRelease(second), KERN_SUCCESS);
    EXPECT_EQ(IOObjectGetRetainCount(first), 0u);
    // A release at zero is refused instead of taking the count below it.
    EXPECT_EQ(IOObjectRelease(first), kIOReturnBadArgument);
    // Still the same entry when looked up again.
    EXPECT_EQ(services("IOFireWireController").at(0), first);
}

TEST(IOKitRegistry, TheStreamDeviceAndNoAVCUnitMatch) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    EXPECT_EQ(services("Velmor1394StreamDevice").size(), 1u);
    EXPECT_TRUE(services("IOFireWireAVCUnit").empty());
}

TEST(IOKitRegistry, RecursiveIterationFromTheRootWalksThePlaneDepthFirst) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    io_iterator_t iterator = IO_OBJECT_NULL;
    ASSERT_EQ(IORegistryCreateIterator(kIOMasterPortDefault, kIOFireWirePlane, kIORegistryIterateRecursively,
                                       &iterator),
              KERN_SUCCESS);
    std::vector<std::string> classes;
    // IOIteratorNext returns IO_OBJECT_NULL, which is zero, at the end. Each object is the
    // caller's to release, after its class has been read.
    while (io_object_t o = IOIteratorNext(iterator)) {
        classes.push_back(className(o));
        IOObjectRelease(o);
    }
    IOObjectRelease(iterator);
    // The controller comes before its children, and the root itself is not in the list.
    EXPECT_EQ(classes, (std::vector<std::string>{"IOFireWireController", "IOFireWireLocalNode", "IOFireWireDevice"}));
    EXPECT_EQ(IORegistryCreateIterator(kIOMasterPortDefault, "NoSuchPlane", 0, &iterator), kIOReturnBadArgument);
}

TEST(IOKitRegistry, ANodeThatLeftIsNoLongerListedAndItsHandleNamesNothing) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{}, TestNode{});
    const io_service_t controller = services("IOFireWireController").at(0);
    // Index 0 is the computer, so index 1 is the node that net.node(1) names below.
    const io_object_t leaving = children(controller, kIOServicePlane).at(1);
    net.bus().setPresent(net.node(1).guid(), false);
    // The listing is checked after a reset that follows the change of presence.
    net.resetBus();
    EXPECT_EQ(children(controller, kIOServicePlane).size(), 2u);
    io_name_t name = {};
    // The test has not released this handle; it is the node's departure that makes it invalid.
    EXPECT_EQ(IOObjectGetClass(leaving, name), kIOReturnBadArgument);
    EXPECT_FALSE(IOObjectConformsTo(leaving, "IOFireWireDevice"));
}
