// This test process as a program on the shared studio: before its first IOKit call it points TARN_SIM_SOCKET at a
// daemon serving on a thread of its own, so every IOKit call below goes through the link, and what the daemon
// sends comes back on this thread's run loop. The daemon runs on real time here: the run loop waits for a
// delivery with a bound, as a program's does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "CFNumber.h"
#include "CFRunLoop.h"
#include "CFString.h"
#include "DaemonTestSupport.h"
#include "IOKitLib.h"
#include "IOKitTestSupport.h"
#include "TarnIOKit.h"
#include "fwsim/bus/Bus.h"
#include "fwsim/kernel/MIDIDeviceService.h"

using namespace daemontest;

namespace {

constexpr UInt64 kLeavingGuid = 0x4C7E1500000000B2ull;

// The daemon of this process, started once before the first IOKit call and kept to the end of the process: the
// process's link to it lives as long as the process does.
struct Studio {
    TempFolder folder;
    std::unique_ptr<fwsim::Network> network = twoNodeNetwork();
    fwsim::MIDIDeviceService* midi = nullptr;
    std::unique_ptr<ServerThread> server;

    Studio() {
        fwsim::MIDIDeviceDescription description;
        description.inputs = {{1, "In"}};
        midi = &network->controller(0).publishMIDIDevice(description);
        fwsim::daemon::ServerOptions options = optionsFor(folder.path() + "/simd.sock");
        options.virtualTime = false;
        server = std::make_unique<ServerThread>(*network, options);
        setenv("TARN_SIM_SOCKET", (folder.path() + "/simd.sock").c_str(), 1);
    }
};

Studio* g_studio = nullptr;

Studio& studio() {
    if (g_studio == nullptr) g_studio = new Studio;  // never destroyed: see above
    return *g_studio;
}

// The daemon serves to the end of the process, but its folder goes when the tests are done.
class RemoveTheStudiosFolder : public testing::Environment {
public:
    void TearDown() override {
        std::error_code ignored;
        if (g_studio) std::filesystem::remove_all(g_studio->folder.path(), ignored);
    }
};
[[maybe_unused]] testing::Environment* const g_cleanup = testing::AddGlobalTestEnvironment(new RemoveTheStudiosFolder);

// Runs this thread's run loop until `done` or the bound.
void runUntil(const bool& done) {
    for (int i = 0; i < 20 && !done; ++i) CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.5, true);
}

class RemoteIOKit : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(studio().server->startError(), "");
        m_port = IONotificationPortCreate(kIOMasterPortDefault);
        CFRunLoopAddSource(CFRunLoopGetCurrent(), IONotificationPortGetRunLoopSource(m_port), kCFRunLoopDefaultMode);
    }
    void TearDown() override {
        CFRunLoopRemoveSource(CFRunLoopGetCurrent(), IONotificationPortGetRunLoopSource(m_port), kCFRunLoopDefaultMode);
        IONotificationPortDestroy(m_port);
    }

    IONotificationPortRef m_port = nullptr;
};

void put32(UInt8* record, UInt32 value) {
    for (int i = 0; i < 4; ++i) record[i] = static_cast<UInt8>(value >> (8 * i));
}

struct ReadDone {
    bool done = false;
    IOReturn result = kIOReturnError;
    UInt32 count = 0;
};

void readCompleted(void* refcon, IOReturn result, void** args, UInt32 numArgs) {
    auto* read = static_cast<ReadDone*>(refcon);
    read->done = true;
    read->result = result;
    read->count = numArgs > 0 ? static_cast<UInt32>(reinterpret_cast<std::uintptr_t>(args[0])) : 0;
}

TEST_F(RemoteIOKit, AQueuedReadCompletesIntoTheCallersBufferBeforeItsCallbackRuns) {
    const io_service_t service =
        IOServiceGetMatchingService(kIOMasterPortDefault, IOServiceMatching("Velmor1394MIDIDevice"));
    ASSERT_NE(service, IO_OBJECT_NULL);
    io_connect_t connect = IO_OBJECT_NULL;
    ASSERT_EQ(IOServiceOpen(service, mach_task_self(), 0, &connect), KERN_SUCCESS);
    IOObjectRelease(service);
    ASSERT_EQ(IOConnectMethodScalarIScalarO(connect, 0, 0, 0), KERN_SUCCESS);  // the user client
    ASSERT_EQ(IOConnectSetNotificationPort(connect, 0, IONotificationPortGetMachPort(m_port), 0), KERN_SUCCESS);
    UInt8 openRecord[12] = {};
    IOByteCount size = sizeof openRecord;
    ASSERT_EQ(IOConnectMethodScalarIStructureO(connect, 2, 0, &size, openRecord), KERN_SUCCESS);

    std::vector<UInt8> buffer(256, 0);
    const UInt32 address = TarnIOConnectMapBuffer(connect, buffer.data(), 256);
    UInt8 prepare[8];
    put32(prepare, 256);
    put32(prepare + 4, address);
    UInt8 id[4] = {};
    size = sizeof id;
    ASSERT_EQ(IOConnectMethodStructureIStructureO(connect, 6, sizeof prepare, &size, prepare, id), KERN_SUCCESS);
    ReadDone read;
    UInt8 request[12];
    put32(request, TarnIOConnectMapAsyncCallback(connect, readCompleted));
    put32(request + 4, TarnIOConnectMapReference(connect, &read));
    std::copy(id, id + 4, request + 8);
    ASSERT_EQ(IOConnectMethodScalarIStructureI(connect, 10, 0, sizeof request, request), KERN_SUCCESS);

    // The device starts with input waiting: the read completes in the daemon after the call that queued it.
    studio().midi->injectInput(1, {0x90, 0x3C, 0x40});
    ASSERT_EQ(IOConnectMethodScalarIScalarO(connect, 4, 0, 0), KERN_SUCCESS);
    runUntil(read.done);
    ASSERT_TRUE(read.done);
    EXPECT_EQ(read.result, kIOReturnSuccess);
    EXPECT_EQ(read.count, 16u + 3u);
    EXPECT_EQ(buffer[0], 1u);  // the plug's reference number heads the record
    EXPECT_EQ(std::vector<UInt8>(buffer.begin() + 16, buffer.begin() + 19), (std::vector<UInt8>{0x90, 0x3C, 0x40}));

    EXPECT_EQ(IOServiceClose(connect), KERN_SUCCESS);
    EXPECT_EQ(IOConnectMethodScalarIScalarO(connect, 5, 0, 0), kIOReturnBadArgument) << "closed";
}

struct Matched {
    std::vector<UInt64> guids;
    bool called = false;
};

void drain(void* refcon, io_iterator_t iterator) {
    auto* matched = static_cast<Matched*>(refcon);
    matched->called = true;
    while (io_object_t entry = IOIteratorNext(iterator)) {
        CFTypeRef value = IORegistryEntryCreateCFProperty(entry, CFSTR("GUID"), nullptr, 0);
        SInt64 guid = 0;
        if (value) {
            CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &guid);
            CFRelease(value);
        }
        matched->guids.push_back(static_cast<UInt64>(guid));
        IOObjectRelease(entry);
    }
}

// The daemon sends no matching events: a node that leaves or joins at a reset is found by matching again.
TEST_F(RemoteIOKit, ANodeThatLeavesAndComesBackIsTerminatedThenPublished) {
    Matched published;
    Matched terminated;
    io_iterator_t publish = IO_OBJECT_NULL;
    io_iterator_t terminate = IO_OBJECT_NULL;
    ASSERT_EQ(IOServiceAddMatchingNotification(m_port, kIOPublishNotification, IOServiceMatching("IOFireWireDevice"),
                                               drain, &published, &publish),
              KERN_SUCCESS);
    ASSERT_EQ(IOServiceAddMatchingNotification(m_port, kIOTerminatedNotification,
                                               IOServiceMatching("IOFireWireDevice"), drain, &terminated, &terminate),
              KERN_SUCCESS);
    drain(&published, publish);  // the devices already there, which arms it
    drain(&terminated, terminate);
    EXPECT_EQ(published.guids.size(), 2u);
    published = {};
    terminated = {};

    fwsim::daemon::SimClient manager(studio().folder.path() + "/simd.sock", "manager");
    {
        std::lock_guard lock(studio().network->mutex());
        studio().network->controller(0).bus().setPresent(kLeavingGuid, false);
    }
    manager.resetBus();
    runUntil(terminated.called);
    EXPECT_EQ(terminated.guids, std::vector<UInt64>{kLeavingGuid});
    EXPECT_TRUE(published.guids.empty());

    {
        std::lock_guard lock(studio().network->mutex());
        studio().network->controller(0).bus().setPresent(kLeavingGuid, true);
    }
    manager.resetBus();
    runUntil(published.called);
    EXPECT_EQ(published.guids, std::vector<UInt64>{kLeavingGuid});
    IOObjectRelease(publish);
    IOObjectRelease(terminate);
}

// Walking the registry asks the daemon each thing once while its registry stands still (the daemon shares its
// count of changes beside the socket); a change to it makes the next look ask again and find the new answer.
TEST_F(RemoteIOKit, TheRegistrysAnswersAreKeptUntilItChanges) {
    const auto look = [] {
        std::vector<SInt64> marks;
        for (io_service_t node : iokittest::services("IOFireWireDevice")) {
            EXPECT_TRUE(IOObjectConformsTo(node, "IOService"));
            SInt64 mark = -1;
            if (CFTypeRef value = IORegistryEntryCreateCFProperty(node, CFSTR("Tarn Test Mark"), nullptr, 0)) {
                CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &mark);
                CFRelease(value);
            }
            marks.push_back(mark);
            IOObjectRelease(node);
        }
        return marks;
    };
    const auto requests = [] { return studio().server->traffic().received; };

    const UInt64 first = requests();
    EXPECT_EQ(look(), (std::vector<SInt64>{-1, -1}));
    EXPECT_GT(requests(), first) << "the first look asks";
    const UInt64 second = requests();
    EXPECT_EQ(look(), (std::vector<SInt64>{-1, -1}));
    EXPECT_EQ(requests(), second) << "the same look again asks nothing";

    {
        std::lock_guard lock(studio().network->mutex());
        fwsim::Registry& registry = studio().network->registry();
        for (fwsim::EntryId entry : registry.matching("IOFireWireDevice"))
            registry.setProperty(entry, "Tarn Test Mark", fwsim::Property::ofNumber(7, 64));
    }
    const UInt64 changed = requests();
    EXPECT_EQ(look(), (std::vector<SInt64>{7, 7})) << "the change is seen at once";
    EXPECT_GT(requests(), changed);
}

// One socket round trip per transaction: the look at the bus that addressing and generations need is kept from
// the reset events, so a quadlet read is exactly one request and one answer, the getters ask nothing, and after
// another program's reset the next transaction carries the new generation without a request of its own.
TEST_F(RemoteIOKit, AQuadletReadIsOneRequestAndOneAnswerAndAResetRenewsTheKeptView) {
    const std::vector<io_service_t> nodes = iokittest::services("IOFireWireDevice");
    ASSERT_FALSE(nodes.empty());
    iokittest::Device device(nodes.front());
    ASSERT_EQ(device->Open(*device), kIOReturnSuccess);
    UInt32 generation = 0;
    UInt16 nodeId = 0;
    ASSERT_EQ(device->GetGenerationAndNodeID(*device, &generation, &nodeId), kIOReturnSuccess);
    const FWAddress rom = iokittest::at(nodeId, 0xFFFF'F000'0400ull);
    UInt32 quadlet = 0;

    const fwsim::daemon::SimServer::Traffic before = studio().server->traffic();
    ASSERT_EQ(device->ReadQuadlet(*device, nodes.front(), &rom, &quadlet, true, generation), kIOReturnSuccess);
    IOFWSpeed speed = kFWSpeed100MBit;
    EXPECT_EQ(device->GetSpeedToNode(*device, generation, &speed), kIOReturnSuccess);
    const fwsim::daemon::SimServer::Traffic after = studio().server->traffic();
    EXPECT_EQ(after.received - before.received, 1u) << "requests on the socket";
    EXPECT_EQ(after.sent - before.sent, 1u) << "answers on the socket";
    EXPECT_EQ(quadlet >> 24, 0x04u) << "the ROM's bus-information length";

    {
        fwsim::daemon::SimClient other(studio().folder.path() + "/simd.sock", "other program");
        other.resetBus();
    }
    const fwsim::daemon::SimServer::Traffic quiet = studio().server->traffic();
    UInt32 renewed = 0;
    ASSERT_EQ(device->GetGenerationAndNodeID(*device, &renewed, &nodeId), kIOReturnSuccess);
    EXPECT_EQ(renewed, generation + 1);
    EXPECT_EQ(device->ReadQuadlet(*device, nodes.front(), &rom, &quadlet, true, renewed), kIOReturnSuccess);
    EXPECT_EQ(device->ReadQuadlet(*device, nodes.front(), &rom, &quadlet, true, generation),
              static_cast<IOReturn>(0xE0008014))
        << "the old generation is refused after the reset";
    const fwsim::daemon::SimServer::Traffic end = studio().server->traffic();
    EXPECT_EQ(end.received - quiet.received, 2u) << "the two reads, and nothing asked about the bus";
    device->Close(*device);
    for (io_service_t node : nodes) IOObjectRelease(node);
}

}  // namespace
