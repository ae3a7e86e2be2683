// The IOFireWireLib device interface: plug-in creation, open rules, absolute and node-relative transactions,
// compare-and-swap, generations, speed, bus reset and its handler.
#include <gtest/gtest.h>

#include "IOKitTestSupport.h"
#include "PlatformClock.h"
#include "TarnIOKit.h"
#include "fwsim/devices/testnode/TestNodeRegisterMap.h"
#include "fwsim/testing/SimNetwork.h"

using namespace fwsim;
using namespace fwsim::traffic;
using namespace iokittest;

namespace {

// These tests build a simulated network, find a node's service through the registry, and drive the
// device interface made on it, checking both the returned code and the simulator's own state, such
// as a node's log, register or bus generation. The network has to be built first, because the
// lookup below takes the first controller and indexes its children. Child 0 is the computer's own
// node, and the nodes passed to the network follow from 1 in the order given. Transactions also
// need a successful Open before them, and handlers need a pumped run loop.
io_object_t nodeService(std::size_t index) {
    return children(services("IOFireWireController").at(0), kIOServicePlane).at(index);
}

// This is the offset part of an address alone. It is paired with node id 0, so it works with
// node-relative addressing, where the service picks the node.
const UInt64 kEnabler = testnode::tarnRegister(testnode::kEnablerAddress);

}  // namespace

TEST(IOFireWireLibDevice, BothDeviceInterfaceIdsGiveOneObjectWithOneCount) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    IOCFPlugInInterface** plugIn = nullptr;
    SInt32 score = -1;
    ASSERT_EQ(IOCreatePlugInInterfaceForService(nodeService(0), kIOFireWireLibTypeID, kIOCFPlugInInterfaceID,
                                                &plugIn, &score),
              KERN_SUCCESS);
    // Both queries hand out the same object, and each adds a reference to the one the plug-in
    // already holds, making three. The two Release calls below therefore return 2 and 1, and
    // destroying the plug-in drops the last.
    IOFireWireLibDeviceRef node = nullptr, controller = nullptr;
    ASSERT_EQ((*plugIn)->QueryInterface(plugIn, CFUUIDGetUUIDBytes(kIOFireWireDeviceInterfaceID),
                                        reinterpret_cast<LPVOID*>(&node)),
              S_OK);
    ASSERT_EQ((*plugIn)->QueryInterface(plugIn, CFUUIDGetUUIDBytes(kIOFireWireControllerDeviceInterfaceID),
                                        reinterpret_cast<LPVOID*>(&controller)),
              S_OK);
    EXPECT_EQ(node, controller);
    EXPECT_TRUE((*node)->InterfaceIsInited(node));
    // A non-null start value lets the later null check prove that the failed query cleared the
    // pointer, not that it was left alone.
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ((*plugIn)->QueryInterface(plugIn, CFUUIDGetUUIDBytes(kIOFireWireReadCommandInterfaceID), &other),
              E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ((*node)->Release(node), 2u);
    EXPECT_EQ((*node)->Release(node), 1u);
    EXPECT_EQ(IODestroyPlugInInterface(plugIn), KERN_SUCCESS);
}

TEST(IOFireWireLibDevice, UnknownPlugInTypesAndServicesThatAreNoNodesAreUnsupported) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    IOCFPlugInInterface** plugIn = nullptr;
    SInt32 score = 0;
    CFUUIDRef unknown = CFUUIDGetConstantUUIDWithBytes(nullptr, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    EXPECT_EQ(IOCreatePlugInInterfaceForService(nodeService(0), unknown, kIOCFPlugInInterfaceID, &plugIn, &score),
              kIOReturnUnsupported);
    // The controller is a real service and the plug-in type is the right one, so this refusal
    // comes from the service not being a node.
    EXPECT_EQ(IOCreatePlugInInterfaceForService(services("IOFireWireController").at(0), kIOFireWireLibTypeID,
                                                kIOCFPlugInInterfaceID, &plugIn, &score),
              kIOReturnUnsupported);
    EXPECT_EQ(plugIn, nullptr);
}

TEST(IOFireWireLibDevice, ARegisteredPlugInTypeResolvesThroughItsFactory) {
    SimNetwork net = SimNetwork::withComputerAnd();
    const CFUUIDBytes type = {0xFF, 0xC1, 0xAF, 0x3E, 0xD3, 0x05, 0x44, 0x57,
                              0x81, 0x50, 0x2D, 0xFA, 0x2A, 0x68, 0x42, 0x61};
    // An interface reference is a pointer to a pointer to a function table, so the factory needs a
    // table pointer whose address it can hand out. The table is all null: the test may compare the
    // result but must not call through it.
    static IOCFPlugInInterface table{};
    static IOCFPlugInInterface* tablePointer = &table;
    io_service_t asked = IO_OBJECT_NULL;
    TarnIORegisterPlugInType(type, [&](io_service_t service, IOCFPlugInInterface*** out) {
        asked = service;
        *out = &tablePointer;
        return static_cast<IOReturn>(kIOReturnSuccess);
    });
    const io_service_t streamDevice = services("Velmor1394StreamDevice").at(0);
    IOCFPlugInInterface** plugIn = nullptr;
    SInt32 score = 0;
    CFUUIDRef typeRef = CFUUIDCreateFromUUIDBytes(nullptr, type);
    EXPECT_EQ(IOCreatePlugInInterfaceForService(streamDevice, typeRef, kIOCFPlugInInterfaceID, &plugIn, &score),
              KERN_SUCCESS);
    CFRelease(typeRef);
    EXPECT_EQ(plugIn, &tablePointer);
    EXPECT_EQ(asked, streamDevice);
    // The factory captures the local variable by reference, so it has to be unregistered before
    // the test returns. A later lookup of this type would otherwise write to a dead variable.
    TarnIOUnregisterPlugInType(type);
}

TEST(IOFireWireLibDevice, ARemoteNodeOpensForOneClientTheComputersNodeForMany) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    // Two plug-in instances on one service stand for two clients of the same remote node. Creating
    // them claims nothing; the claim is made by Open and given up by Close.
    Device first(nodeService(1)), second(nodeService(1));
    EXPECT_EQ(first->Open(*first), kIOReturnSuccess);
    EXPECT_EQ(second->Open(*second), kIOReturnExclusiveAccess);
    first->Close(*first);
    EXPECT_EQ(second->Open(*second), kIOReturnSuccess);

    // The second client asks for the controller interface id, so the shared open is shown to hold
    // across both ids.
    Device local1(nodeService(0)), local2(nodeService(0), kIOFireWireControllerDeviceInterfaceID);
    EXPECT_EQ(local1->Open(*local1), kIOReturnSuccess);
    EXPECT_EQ(local2->Open(*local2), kIOReturnSuccess);
}

TEST(IOFireWireLibDevice, ANodeHeldByAnotherProgramAnswersExclusiveAccess) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    // The hold is set in the simulator before the interface exists. Creation still succeeds, as
    // the Device constructor expects, and the refusal comes at Open.
    net.node(1).setHeldByOtherClient(true);
    Device device(nodeService(1));
    EXPECT_EQ(device->Open(*device), kIOReturnExclusiveAccess);
}

TEST(IOFireWireLibDevice, TransactionsNeedTheInterfaceOpen) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    Device device(nodeService(1));
    UInt32 value = 0;
    const FWAddress rom = at(0, kConfigRomOffset);
    // The service is valid and the generation check is switched off, so the missing Open is what
    // this read fails on.
    EXPECT_EQ(device->ReadQuadlet(*device, nodeService(1), &rom, &value, false, 0), kIOReturnNotOpen);
}

TEST(IOFireWireLibDevice, AbsoluteAddressingTakesTheNodeIdFromTheAddress) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{}, TestNode{});
    Device local(nodeService(0), kIOFireWireControllerDeviceInterfaceID);
    ASSERT_EQ(local->Open(*local), kIOReturnSuccess);
    UInt32 value = 0;
    // A node id is ten bits of bus number followed by six bits of physical id. 0xFFC2 is thus the
    // local bus, 0x3FF, and node 2.
    const FWAddress bandwidth = at(0xFFC2, kBandwidthAvailableOffset);
    // Passing 0 as the device selects absolute addressing. The read goes out through the
    // computer's interface, yet node 2 logs it, with the computer's id 0xFFC0 as the source.
    ASSERT_EQ(local->ReadQuadlet(*local, 0, &bandwidth, &value, true, local.generation()), kIOReturnSuccess);
    EXPECT_EQ(value, 4915u);
    EXPECT_EQ(net.node(2).log(), (TransactionLog{readQuadlet(kBandwidthAvailableOffset)}));
    EXPECT_EQ(net.node(2).log()[0].source, 0xFFC0);

    // A node id that nobody has: no response, after the split timeout.
    platform::VirtualTimeScope virtualTime;
    // Physical id 9 is past the last of the three nodes, 0 to 2. Virtual time lets the whole
    // timeout pass without a real wait, and the clock then reads exactly that timeout.
    const FWAddress nobody = at(0xFFC9, kConfigRomOffset);
    EXPECT_EQ(local->ReadQuadlet(*local, 0, &nobody, &value, false, 0), kIOReturnTimeout);
    EXPECT_EQ(platform::Clock::nowMs(), Bus::kResponseTimeoutMs);
}

TEST(IOFireWireLibDevice, NodeRelativeAddressingIgnoresTheAddressNodeIdAndFollowsTheNode) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{}, TestNode{});
    // The service handle is taken before the reset and used again after it. It stands for the node
    // itself, not for its physical id, which drops from 2 to 1.
    const io_object_t second = nodeService(2);
    Device device(second);
    ASSERT_EQ(device->Open(*device), kIOReturnSuccess);
    net.bus().setPresent(net.node(1).guid(), false);
    net.resetBus();  // the second test node is now physical id 1
    UInt32 value = 0;
    // Node id 0 here is neither the node's old id nor its new one, so success shows that the field
    // is ignored. The quadlet at offset 4 of the ROM holds the ASCII letters "1394", hence
    // 0x31333934.
    const FWAddress rom = at(0, kConfigRomOffset + 4);
    ASSERT_EQ(device->ReadQuadlet(*device, second, &rom, &value, false, 0), kIOReturnSuccess);
    EXPECT_EQ(value, 0x31333934u);
    EXPECT_EQ(net.node(1).log().size(), 1u);
    UInt32 generation = 0;
    UInt16 nodeId = 0;
    ASSERT_EQ(device->GetGenerationAndNodeID(*device, &generation, &nodeId), kIOReturnSuccess);
    EXPECT_EQ(nodeId, 0xFFC1);
    EXPECT_EQ(generation, net.bus().generation());
}

TEST(IOFireWireLibDevice, BlockTransfersMoveBusBytesAndObeyMaxRec) {
    // A maxRec of m allows blocks of 2^(m+1) bytes, so 3 gives 2^4 = 16.
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{.maxRec = 3});  // 16-byte blocks
    Device device(nodeService(1));
    ASSERT_EQ(device->Open(*device), kIOReturnSuccess);
    const io_object_t node = nodeService(1);
    UInt8 bytes[32] = {};
    UInt32 size = 16;
    const FWAddress map = at(0, fwsim::kAddressMapBase);
    ASSERT_EQ(device->Read(*device, node, &map, bytes, &size, false, 0), kIOReturnSuccess);
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(bytes[0], 0x00);
    EXPECT_EQ(bytes[2], 0x01);  // boot-parameter space offset 0x00000100, big-endian
    // The size is read on entry and written on return, so it is set again before each call. Asking
    // for 32 bytes exceeds the 16-byte limit and fails; the request is not split into two blocks.
    size = 32;
    EXPECT_EQ(device->Read(*device, node, &map, bytes, &size, false, 0), kIOFireWireTypeError);

    // The block write sends bytes in bus order, while the quadlet read returns a number in the
    // host's order. 12 34 56 78 must therefore come back as 0x12345678 on a little-endian machine
    // too.
    const UInt8 data[4] = {0x12, 0x34, 0x56, 0x78};
    UInt32 written = 4;
    const FWAddress app = at(0, fwsim::kAddressMapBase + testnode::kSpaces[fwsim::kAppSpace].offset);
    ASSERT_EQ(device->Write(*device, node, &app, data, &written, false, 0), kIOReturnSuccess);
    UInt32 value = 0;
    ASSERT_EQ(device->ReadQuadlet(*device, node, &app, &value, false, 0), kIOReturnSuccess);
    EXPECT_EQ(value, 0x12345678u);
}

TEST(IOFireWireLibDevice, CompareSwap64Takes32And64BitValuesAndReportsALostCompare) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    Device device(nodeService(1));
    ASSERT_EQ(device->Open(*device), kIOReturnSuccess);
    const io_object_t node = nodeService(1);

    // 64-bit: claim the enabler-address register from its free value.
    UInt64 expected = testnode::kFreeAddress, replacement = 0xFFC0000100000000ull, old = 0;
    const FWAddress enabler = at(0, kEnabler);
    // The operands are passed as UInt32 pointers whatever their width; the size argument, 8 here,
    // tells the call to treat each as one 64-bit value.
    ASSERT_EQ(device->CompareSwap64(*device, node, &enabler, reinterpret_cast<UInt32*>(&expected),
                                    reinterpret_cast<UInt32*>(&replacement), reinterpret_cast<UInt32*>(&old), 8,
                                    false, 0),
              kIOReturnSuccess);
    // The old value is the register's content before the swap. On success it equals the expected
    // value, and on a lost compare it shows what the register holds instead.
    EXPECT_EQ(old, testnode::kFreeAddress);
    EXPECT_EQ(net.testNode(1).enablerAddress(), 0xFFC0000100000000ull);
    // Again from the free value: the compare fails, the current value comes back.
    EXPECT_EQ(device->CompareSwap64(*device, node, &enabler, reinterpret_cast<UInt32*>(&expected),
                                    reinterpret_cast<UInt32*>(&replacement), reinterpret_cast<UInt32*>(&old), 8,
                                    false, 0),
              kIOReturnCannotLock);
    EXPECT_EQ(old, 0xFFC0000100000000ull);

    // 32-bit on the resource registers (the test node is the resource manager).
    UInt32 hiExpected = 0xFFFFFFFF, hiNew = 0xFBFFFFFF, hiOld = 0;
    // The register has one bit per channel with channel 0 at the top. Going from 0xFFFFFFFF to
    // 0xFBFFFFFF clears the sixth bit from the top, which claims channel 5.
    const FWAddress hi = at(0, kChannelsAvailableHiOffset);
    ASSERT_EQ(device->CompareSwap64(*device, node, &hi, &hiExpected, &hiNew, &hiOld, 4, false, 0), kIOReturnSuccess);
    EXPECT_EQ(net.irm().channelsAvailableHi(), 0xFBFFFFFFu);
    // Only the size differs from the call above. Two bytes is neither of the widths used here, and
    // it is refused as a bad argument.
    EXPECT_EQ(device->CompareSwap64(*device, node, &hi, &hiExpected, &hiNew, &hiOld, 2, false, 0),
              kIOReturnBadArgument);
}

TEST(IOFireWireLibDevice, AStaleGenerationFailsOnlyWithFailOnReset) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    Device device(nodeService(1));
    ASSERT_EQ(device->Open(*device), kIOReturnSuccess);
    // The generation has to be read before the reset, which raises it and so makes this value
    // stale.
    const UInt32 stale = device.generation();
    net.resetBus();
    UInt32 value = 0;
    const FWAddress rom = at(0, kConfigRomOffset);
    // The flag before the generation decides whether the generation is compared at all. With true
    // the stale value fails the read; with false the same value is ignored and the read goes
    // through.
    EXPECT_EQ(device->ReadQuadlet(*device, nodeService(1), &rom, &value, true, stale), kIOFireWireBusReset);
    EXPECT_EQ(device->ReadQuadlet(*device, nodeService(1), &rom, &value, false, stale), kIOReturnSuccess);
    IOFWSpeed speed = kFWSpeedInvalid;
    // This call has no such flag, so its generation is checked and a stale one fails.
    EXPECT_EQ(device->GetSpeedToNode(*device, stale, &speed), kIOFireWireBusReset);
}

TEST(IOFireWireLibDevice, SpeedToANodeIsTheSlowestLinkOnThePath) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{.speed = Speed::S200}, TestNode{.speed = Speed::S400});
    // The far node itself runs at S400, but its packets pass through the S200 node between it and
    // the computer, so the result is the smaller of the two.
    Device far(nodeService(2));
    IOFWSpeed speed = kFWSpeedInvalid;
    ASSERT_EQ(far->GetSpeedToNode(*far, far.generation(), &speed), kIOReturnSuccess);
    EXPECT_EQ(speed, kFWSpeed200MBit);
}

namespace {
// The handler's signature carries no context pointer, so the count lives in a global. A test that
// uses it must set it to zero first.
int g_resetsDone = 0;
void countResetDone(IOFireWireLibDeviceRef device, FWClientCommandID id) {
    ++g_resetsDone;
    (*device)->ClientCommandIsComplete(device, id, kIOReturnSuccess);
}
}  // namespace

TEST(IOFireWireLibDevice, BusResetRunsTheResetDoneHandlerOnTheRunLoopWhileNotificationIsOn) {
    SimNetwork net = SimNetwork::withComputerAnd(TestNode{});
    Device local(nodeService(0), kIOFireWireControllerDeviceInterfaceID);
    // Opening also adds the callback dispatcher to this thread's run loop, which is what lets
    // pump() reach the handler later.
    local.openOnRunLoop();
    local->SetBusResetDoneHandler(*local, countResetDone);
    g_resetsDone = 0;
    const UInt32 before = local.generation();

    EXPECT_EQ(local->BusReset(*local), kIOReturnSuccess);
    // The generation moves by one within the BusReset call, before the run loop has run. The
    // handler is the part that waits.
    EXPECT_EQ(local.generation(), before + 1);
    EXPECT_EQ(g_resetsDone, 0);  // notification is off
    pump();
    // Pumping here shows that the handler was not merely late: a reset made while notification is
    // off reaches no handler.
    EXPECT_EQ(g_resetsDone, 0);

    local->TurnOnNotification(*local);
    local->BusReset(*local);
    EXPECT_EQ(g_resetsDone, 0);
    pump();
    // A count of 1 and not 2 shows that the earlier reset was not saved up and delivered once
    // notification came on.
    EXPECT_EQ(g_resetsDone, 1);
}
