// C1394Device: the shared open of a node, node-relative transactions as the node sees them, node id, GUID,
// speed and FCP.
#include <gtest/gtest.h>

#include <functional>

#include "C1394Device.h"
#include "FailureOf.h"
#include "FireWireTestStack.h"
#include "IOFireWireAVCLib.h"
#include "IOFireWireLib.h"
#include "IOKitLib.h"
#include "PlatformClock.h"
#include "TarnIOKit.h"
#include "TarnStatus.h"
#include "fwsim/devices/testnode/TestNodeRegisterMap.h"

namespace {

using fwsim::TestNode;
using tarn_test::failureOf;
using fwsim::TransactionLog;
namespace traffic = fwsim::traffic;
namespace testnode = fwsim::testnode;

// Offset of the first config ROM quadlet, with the node id bits left at zero.
constexpr UInt64 kRomBase = 0xFFFF'F000'0400ull;
const UInt64 kAppSpace = fwsim::kAddressMapBase + testnode::kSpaces[fwsim::kAppSpace].offset;

// Whether another program could open the node now (IOFireWireLib lets one client at a time open a remote node).
bool openableByAnotherClient(IEEE1394DeviceObject* node) {
    // Goes through IOFireWireLib directly and not through C1394Device, whose instances share one
    // open and so could not show whether the node is taken.
    IOCFPlugInInterface** plugIn = nullptr;
    SInt32 score = 0;
    // A plug-in that cannot be created counts as not openable.
    if (IOCreatePlugInInterfaceForService(fw1394::IOObjectOf(node), kIOFireWireLibTypeID, kIOCFPlugInInterfaceID,
                                          &plugIn, &score) != KERN_SUCCESS)
        return false;
    IOFireWireLibDeviceRef device = nullptr;
    (*plugIn)->QueryInterface(plugIn, CFUUIDGetUUIDBytes(kIOFireWireDeviceInterfaceID),
                              reinterpret_cast<LPVOID*>(&device));
    const IOReturn status = (*device)->Open(device);
    // Closes again at once, so that the probe leaves the node as it found it and can be repeated
    // within one test.
    if (status == kIOReturnSuccess) (*device)->Close(device);
    (*device)->Release(device);
    // The device interface came from the plug-in, so it is released before the plug-in is
    // destroyed.
    IODestroyPlugInInterface(plugIn);
    return status == kIOReturnSuccess;
}

class DeviceTest : public ::testing::Test {
protected:
    // Node 2 is limited to S200 so that the speed test has a path slower than that of node 1.
    fwsim::SimNetwork net = fwsim::SimNetwork::withComputerAnd(TestNode{}, TestNode{.speed = fwsim::Speed::S200});
    fw1394test::FireWireStack stack;
    // Declared last because its initializer looks up the handle through both net and stack.
    IEEE1394DeviceObject* node1 = stack.node(net.node(1).guid());
};

TEST_F(DeviceTest, DevicesOfOneNodeShareOneOpenThatClosesWithTheLast) {
    // Held by pointer so that the test decides when each device is destroyed.
    auto first = std::make_unique<C1394Device>(&stack.bus(), node1);
    auto second = std::make_unique<C1394Device>(&stack.bus(), node1);
    ASSERT_EQ(first->open(), noErr);
    ASSERT_EQ(second->open(), noErr);  // a second IOFireWireLib open would be refused
    EXPECT_FALSE(openableByAnotherClient(node1));
    // Closing gives up this device's share only. It reports closed from here on, while the node
    // stays open underneath for the second device.
    EXPECT_EQ(first->close(), noErr);
    EXPECT_FALSE(first->isOpen());
    EXPECT_FALSE(openableByAnotherClient(node1));  // still open for the second
    first.reset();
    EXPECT_FALSE(openableByAnotherClient(node1));
    second.reset();  // the last one closes, although it never called close
    EXPECT_TRUE(openableByAnotherClient(node1));
    EXPECT_TRUE(net.node(1).log().empty());  // opening costs no bus transaction
}

TEST_F(DeviceTest, OpeningANodeAnotherProgramHoldsRaisesAfterFiveTriesASecondApart) {
    // The waits between tries pass on the virtual clock, which is also the clock that measures
    // them below.
    platform::VirtualTimeScope virtualTime;
    net.node(1).setHeldByOtherClient(true);
    C1394Device device(&stack.bus(), node1);
    const UInt64 start = platform::Clock::nowMs();
    // A node that stays held is reported by raising failure 1003, not by a returned status, so
    // callers must be ready for both.
    EXPECT_EQ(failureOf([&] { device.open(); }), 1003);
    // Five tries have four waits of 1000 ms between them, and there is no wait after the last try:
    // 4 x 1000 = 4000.
    EXPECT_EQ(platform::Clock::nowMs() - start, 4000u);
    EXPECT_FALSE(device.isOpen());
    net.node(1).setHeldByOtherClient(false);
    // The failed attempt leaves the device reusable: once the other client lets go, the same
    // object opens.
    EXPECT_EQ(device.open(), noErr);
}

TEST_F(DeviceTest, NodeIDComesFromTheRegistryOrFromTheBus) {
    C1394Device device(&stack.bus(), node1);
    UInt16 node = 0xFFFF;
    UInt32 generation = 0;
    // Asking for the generation requires an open device. With a null generation, as in the next
    // call, the id is available while the device is closed.
    EXPECT_EQ(device.GetNodeID(&node, &generation), notOpenErr);
    EXPECT_EQ(device.GetNodeID(&node, nullptr), noErr);
    EXPECT_EQ(node, 1u);  // the physical id alone
    ASSERT_EQ(device.open(), noErr);
    EXPECT_EQ(device.GetNodeID(&node, &generation), noErr);
    EXPECT_EQ(node, 1u);
    // The node id is valid only for the generation it was read in, so an open device delivers the
    // two together.
    EXPECT_EQ(generation, net.bus().generation());
}

TEST_F(DeviceTest, GUIDNeedsTheNodeOpen) {
    C1394Device device(&stack.bus(), node1);
    UInt64 guid = 0;
    // A closed device answers with a status of its own here, not the notOpenErr that GetNodeID and
    // the transactions use.
    EXPECT_EQ(device.GetGUID(&guid), kTarnDeviceNotOpen);
    ASSERT_EQ(device.open(), noErr);
    EXPECT_EQ(device.GetGUID(&guid), noErr);
    EXPECT_EQ(guid, net.node(1).guid());
}

TEST_F(DeviceTest, ClosedDeviceRefusesEveryTransaction) {
    C1394Device device(&stack.bus(), node1);
    UInt32 value = 0;
    UInt64 value64 = 0;
    UInt32 size = 4;
    UInt8 bytes[4] = {};
    FCPParams fcp{};
    // Wrapping the calls in one function type lets a single loop check them all. The UInt32 and
    // UInt64 braces pick the 32-bit or 64-bit overload of CompareAndSwap.
    const std::function<OSStatus()> calls[] = {
        [&] { return device.ReadQuadlet(kRomBase, &value, nullptr); },
        [&] { return device.ReadBlock(kRomBase, &size, bytes, nullptr); },
        [&] { return device.WriteQuadlet(kAppSpace, 1, nullptr); },
        [&] { return device.WriteBlock(kAppSpace, &size, bytes, nullptr); },
        [&] { return device.CompareAndSwap(kAppSpace, UInt32{0}, UInt32{1}, &value, nullptr); },
        [&] { return device.CompareAndSwap(kAppSpace, UInt64{0}, UInt64{1}, &value64, nullptr); },
        [&] { return device.ExecuteFCP(&fcp, nullptr); },
    };
    for (const auto& call : calls) EXPECT_EQ(call(), notOpenErr);
    // The refusal happens before anything goes on the bus.
    EXPECT_TRUE(net.node(1).log().empty());
}

TEST_F(DeviceTest, TransactionsAreNodeRelativeAndOneEach) {
    C1394Device device(&stack.bus(), node1);
    ASSERT_EQ(device.open(), noErr);
    // The node id bits of the address are ignored: the device object names the node.
    const UInt64 elsewhere = 0xFFC5'0000'0000'0000ull;
    UInt32 value = 0;
    // The address passed is 0xFFC5'FFFF'F000'0400, yet node 1 answers and its log shows plain
    // kRomBase.
    ASSERT_EQ(device.ReadQuadlet(elsewhere | kRomBase, &value, nullptr), noErr);
    EXPECT_EQ(value, net.node(1).configRom().at(0));
    ASSERT_EQ(device.WriteQuadlet(kAppSpace, 0x01020304, nullptr), noErr);
    const UInt8 block[8] = {9, 8, 7, 6, 5, 4, 3, 2};
    // The size is passed by pointer and is also an output: it holds the request going in and the
    // bytes moved coming out. It is therefore set again before each block call.
    UInt32 size = 8;
    ASSERT_EQ(device.WriteBlock(kAppSpace + 8, &size, block, nullptr), noErr);
    UInt8 back[8] = {};
    size = 8;
    ASSERT_EQ(device.ReadBlock(kAppSpace + 8, &size, back, nullptr), noErr);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(back[0], 9);

    const UInt64 claim = testnode::tarnRegister(testnode::kEnablerAddress);
    UInt64 old64 = 0;
    ASSERT_EQ(device.CompareAndSwap(claim, UInt64{1}, UInt64{2}, &old64, nullptr), noErr);  // lost
    // A lost swap still returns noErr; the old value, which differs from the expected 1, is what
    // tells the caller.
    EXPECT_EQ(old64, testnode::kFreeAddress);
    ASSERT_EQ(device.CompareAndSwap(claim, testnode::kFreeAddress, UInt64{0xFFC0'0001'0000'0000ull}, &old64, nullptr),
              noErr);
    EXPECT_EQ(net.testNode(1).enablerAddress(), 0xFFC0'0001'0000'0000ull);
    UInt32 old32 = 0;
    // Expects the quadlet written at the start of the test. It is still there because the block
    // went to kAppSpace + 8, so this swap wins and hands back the value it replaced.
    ASSERT_EQ(device.CompareAndSwap(kAppSpace, UInt32{0x01020304}, UInt32{5}, &old32, nullptr), noErr);
    EXPECT_EQ(old32, 0x01020304u);

    // One entry for each call, in call order, and the lost swap is on the wire too. With a null
    // command a quadlet goes out as a quadlet transaction, whereas the command objects send a
    // 4-byte block.
    EXPECT_EQ(net.node(1).log(),
              (TransactionLog{traffic::readQuadlet(kRomBase), traffic::writeQuadlet(kAppSpace, 0x01020304),
                              traffic::writeBlock(kAppSpace + 8, {9, 8, 7, 6, 5, 4, 3, 2}),
                              traffic::readBlock(kAppSpace + 8, 8), traffic::lock64(claim, 1, 2),
                              traffic::lock64(claim, testnode::kFreeAddress, 0xFFC0'0001'0000'0000ull),
                              traffic::lock(kAppSpace, 0x01020304, 5)}));
}

TEST_F(DeviceTest, TransactionsFollowTheNodeAcrossABusReset) {
    C1394Device device(&stack.bus(), node1);
    ASSERT_EQ(device.open(), noErr);
    // The reset changes the bus generation. The device is neither reopened nor told about it, and
    // the next read must still succeed.
    net.resetBus();
    UInt32 value = 0;
    EXPECT_EQ(device.ReadQuadlet(kRomBase, &value, nullptr), noErr);
    // Exactly one entry: the read is neither lost nor repeated at the node.
    EXPECT_EQ(net.node(1).log().size(), 1u);
}

TEST_F(DeviceTest, MaxSpeedIsThePathSpeedInMegabits) {
    C1394Device fast(&stack.bus(), node1);
    C1394Device slow(&stack.bus(), stack.node(net.node(2).guid()));
    ASSERT_EQ(fast.open(), noErr);
    ASSERT_EQ(slow.open(), noErr);
    UInt32 speed = 0;
    EXPECT_EQ(fast.GetMaxSpeedToDevice(&speed), noErr);
    // Node 1 has the default speed, so its path runs at 400; the S200 setting of node 2 brings the
    // other path down to 200.
    EXPECT_EQ(speed, 400u);
    EXPECT_EQ(slow.GetMaxSpeedToDevice(&speed), noErr);
    EXPECT_EQ(speed, 200u);
    // The output pointer is optional.
    EXPECT_EQ(slow.GetMaxSpeedToDevice(nullptr), noErr);
}

TEST_F(DeviceTest, NodeWithoutAGUIDCannotBeMade) {
    fwsim::Registry& registry = net.network().registry();
    // Adds a device entry below the controller and sets no GUID property on it, unlike the AV/C
    // entry made in the FCP test.
    registry.add({"IOFireWireDevice", "IOFireWireNub", "IOService"}, net.controller().entry(),
                 net.controller().entry());
    io_iterator_t children = IO_OBJECT_NULL;
    ASSERT_EQ(IORegistryEntryGetChildIterator(fw1394::IOObjectOf(stack.interface().GetInterfaceOID()),
                                              kIOServicePlane, &children),
              KERN_SUCCESS);
    // Ends up holding the last child the iterator returns. The test relies on this being the entry
    // just added.
    io_object_t last = IO_OBJECT_NULL;
    while (io_object_t child = IOIteratorNext(children)) last = child;
    IOObjectRelease(children);
    // The failure is raised by the constructor itself, so no device object ever exists for such a
    // node.
    EXPECT_EQ(failureOf([&] { C1394Device device(&stack.bus(), fw1394::HandleOf<IEEE1394DeviceObject>(last)); }),
              1004);
}

// --- FCP through an AV/C unit.

struct FakeAVCUnit {
    // Stands in for a COM interface. The function table pointer must come first because callers
    // reach the functions through it; the pointer behind it leads back to the fake that owns the
    // map.
    struct Map {
        const void* table;
        FakeAVCUnit* unit;
    };
    Map plugIn{};
    Map avc{};
    // One count for both interfaces, as they belong to one object. The test expects it back at
    // zero once the device is gone.
    ULONG references = 0;
    bool open = false;
    // The last frame received, copied because the caller owns the original buffer.
    std::vector<UInt8> command;

    // The static functions receive only the interface pointer. Both maps have the same layout, so
    // this works whichever of the two it points to.
    static FakeAVCUnit* of(void* self) { return static_cast<Map*>(self)->unit; }
    static HRESULT query(void* self, REFIID iid, LPVOID* out) {
        // Only the AV/C unit interface is offered, through either map; a request for any other id
        // gets E_NOINTERFACE and takes no reference.
        if (!(iid == kIOFireWireAVCLibUnitInterfaceBytes)) return E_NOINTERFACE;
        ++of(self)->references;
        *out = &of(self)->avc;
        return S_OK;
    }
    static ULONG addRef(void* self) { return ++of(self)->references; }
    static ULONG release(void* self) { return --of(self)->references; }
    static IOReturn openUnit(void* self) {
        of(self)->open = true;
        return kIOReturnSuccess;
    }
    static void closeUnit(void* self) { of(self)->open = false; }
    static IOReturn avcCommand(void* self, const UInt8* frame, UInt32 length, UInt8* response, UInt32* responseLength) {
        of(self)->command.assign(frame, frame + length);
        // Answers with the AV/C response code for accepted, 0x09, followed by bytes 1 to 3 of the
        // command. The frame must therefore be at least 4 bytes long.
        const UInt8 accepted[4] = {0x09, frame[1], frame[2], frame[3]};
        *responseLength = std::min<UInt32>(*responseLength, 4);
        // The length comes in as the capacity of the response buffer and goes out as the bytes
        // stored, at most 4: a capacity of 8 becomes 4, and a capacity of 2 would cut the answer
        // to 2.
        std::memcpy(response, accepted, *responseLength);
        return kIOReturnSuccess;
    }
};

// The entries are positional and must follow the order of the interface struct. The driver
// functions at the end stay null.
const IOCFPlugInInterface kFakePlugInTable = {nullptr, FakeAVCUnit::query, FakeAVCUnit::addRef, FakeAVCUnit::release,
                                              1,       0,                  nullptr,             nullptr,
                                              nullptr};
const IOFireWireAVCLibUnitInterface kFakeAVCTable = {nullptr, FakeAVCUnit::query, FakeAVCUnit::addRef,
                                                     FakeAVCUnit::release, FakeAVCUnit::openUnit,
                                                     FakeAVCUnit::closeUnit, FakeAVCUnit::avcCommand};

TEST_F(DeviceTest, FCPGoesToTheNodesAVCUnit) {
    C1394Device plain(&stack.bus(), node1);
    ASSERT_EQ(plain.open(), noErr);
    FCPParams params{};
    // Node 1 is open but has no AV/C unit beneath it, so there is nothing to carry the command.
    EXPECT_EQ(plain.ExecuteFCP(&params, nullptr), kIOReturnUnsupported);

    FakeAVCUnit unit;
    // Each map needs its table and the way back to the unit before the plug-in is registered,
    // since the device will call through them.
    unit.plugIn = {&kFakePlugInTable, &unit};
    unit.avc = {&kFakeAVCTable, &unit};
    TarnIORegisterPlugInType(kIOFireWireAVCLibUnitTypeBytes, [&unit](io_service_t, IOCFPlugInInterface*** out) {
        // The plug-in is handed out with a reference that belongs to whoever receives it, so it is
        // counted here.
        ++unit.references;
        *out = reinterpret_cast<IOCFPlugInInterface**>(&unit.plugIn);
        return kIOReturnSuccess;
    });
    const UInt64 guid2 = net.node(2).guid();
    fwsim::Registry& registry = net.network().registry();
    // The unit is attached below node 2 and carries that node's GUID, which ties the two together
    // in the registry.
    const fwsim::EntryId avcEntry = registry.add({"IOFireWireAVCUnit", "IOService"}, net.controller().entryOf(guid2));
    registry.setProperty(avcEntry, "GUID", fwsim::Property::ofNumber(guid2, 64));
    {
        // The device lives in a scope of its own, so that its destructor has run before the open
        // flag and the reference count are checked.
        C1394Device device(&stack.bus(), stack.node(guid2));
        ASSERT_EQ(device.open(), noErr);
        // Opening the device opened the AV/C unit along with it; no FCP call has been made yet.
        EXPECT_TRUE(unit.open);
        const UInt8 frame[4] = {0x01, 0xFF, 0x19, 0x00};
        UInt8 response[8] = {};
        // The last field is the capacity, 8. The call overwrites it with the length of the answer,
        // 4.
        params = FCPParams{4, frame, response, sizeof response};
        EXPECT_EQ(device.ExecuteFCP(&params, nullptr), noErr);
        EXPECT_EQ(unit.command, (std::vector<UInt8>{0x01, 0xFF, 0x19, 0x00}));
        EXPECT_EQ(params.responseLength, 4u);
        EXPECT_EQ(response[0], 0x09);
        // A non-null command is refused with unimpErr. The pointer is a mere cast of params, so it
        // must be rejected without being dereferenced.
        EXPECT_EQ(device.ExecuteFCP(&params, reinterpret_cast<C1394FCPCommand*>(&params)), unimpErr);
    }
    EXPECT_FALSE(unit.open);
    // The references from the plug-in factory and from QueryInterface have all been given back.
    EXPECT_EQ(unit.references, 0u);
    // The registered lambda captures the local unit by reference, so it must be removed before the
    // test returns.
    TarnIOUnregisterPlugInType(kIOFireWireAVCLibUnitTypeBytes);
}

}  // namespace
