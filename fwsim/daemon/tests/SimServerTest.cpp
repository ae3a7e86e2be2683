// The server on a thread of the test, clients on the test's own thread: what several programs sharing one
// network see, and how the server treats callers that break the protocol.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "DaemonTestSupport.h"
#include "PlatformClock.h"
#include "fwsim/bus/Bus.h"
#include "fwsim/bus/FwAddress.h"
#include "fwsim/bus/Node.h"
#include "fwsim/bus/Transaction.h"
#include "fwsim/bus/Irm.h"
#include "fwsim/daemon/DaemonCounts.h"
#include "fwsim/daemon/ServerLimits.h"
#include "fwsim/devices/testnode/TestNodeModel.h"
#include "fwsim/devices/testnode/TestNodeRegisterMap.h"
#include "fwsim/kernel/KernelService.h"
#include "fwsim/kernel/MIDIDeviceService.h"
#include "fwsim/registry/Registry.h"
#include "fwsim/kernel/StreamDevice.h"
#include "fwsim/network/ComputerModel.h"

using namespace daemontest;
using namespace fwsim;
using namespace fwsim::daemon;

namespace {

// What the daemon said, and on which thread.
class Journal {
public:
    void say(const std::string& line) {
        std::lock_guard lock(m_mutex);
        m_lines.push_back({line, std::this_thread::get_id()});
        m_changed.notify_all();
    }
    // The thread that said a line containing `text`, once one came; none when none came within the bound.
    std::optional<std::thread::id> waitFor(const std::string& text) {
        std::unique_lock lock(m_mutex);
        std::optional<std::thread::id> said;
        m_changed.wait_for(lock, std::chrono::seconds(10), [&] {
            for (const auto& [line, thread] : m_lines)
                if (line.find(text) != std::string::npos) said = thread;
            return said.has_value();
        });
        return said;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::pair<std::string, std::thread::id>> m_lines;
};

class SimServerTest : public testing::Test {
protected:
    SimServerTest() : m_network(twoNodeNetwork()), m_socket(m_folder.path() + "/simd.sock") {
        ServerOptions options = optionsFor(m_socket);
        options.log = [journal = m_journal](const std::string& line) { journal->say(line); };
        m_server = std::make_unique<ServerThread>(*m_network, options);
    }

    void SetUp() override { ASSERT_EQ(m_server->startError(), ""); }

    // The node of a test node (0 or 1) of the network.
    Node& testNode(std::size_t index) {
        std::lock_guard<std::recursive_mutex> lock(m_network->mutex());
        return *m_network->controller(0).bus().nodes().at(index + 1);
    }

    platform::VirtualTimeScope m_virtualTime;
    TempFolder m_folder;
    std::unique_ptr<Network> m_network;
    std::string m_socket;
    std::shared_ptr<Journal> m_journal = std::make_shared<Journal>();
    std::unique_ptr<ServerThread> m_server;
};

TEST_F(SimServerTest, TwoClientsShareTheResourceRegistersAndSeeTheSameReset) {
    SimClient first(m_socket, "manager");
    SimClient second(m_socket, "patchbay");
    EXPECT_NE(first.welcome().clientId, second.welcome().clientId);
    EXPECT_EQ(first.welcome().controllers, 1u);

    ASSERT_EQ(allocateChannel(first, 5), kIOReturnSuccess);
    EXPECT_EQ(channelsHi(second), ~channelMask(5));
    // The second client swaps against the value the first one left.
    ASSERT_EQ(allocateChannel(second, 6), kIOReturnSuccess);
    EXPECT_EQ(channelsHi(first), ~(channelMask(5) | channelMask(6)));

    first.subscribe();
    second.subscribe();
    const UInt32 before = second.busInfo().generation;
    first.resetBus();
    ASSERT_TRUE(second.waitForResetEvent());
    ASSERT_TRUE(first.waitForResetEvent());
    const auto seenBySecond = second.takeResetEvents();
    const auto seenByFirst = first.takeResetEvents();
    ASSERT_EQ(seenBySecond.size(), 1u);
    ASSERT_EQ(seenByFirst.size(), 1u);
    EXPECT_EQ(seenBySecond[0].view.generation, before + 1);
    EXPECT_EQ(seenByFirst[0].view.generation, before + 1);
    EXPECT_EQ(second.busInfo().generation, before + 1);
    // The registers are back at their initial values until the owners take their channels again.
    EXPECT_EQ(channelsHi(second), IsochResourceManager::kAllChannelsFree);
    EXPECT_EQ(second.busInfo().selfIds.size(), 3u);
}

TEST_F(SimServerTest, ATransactionOfAnOldGenerationFailsAfterTheReset) {
    SimClient client(m_socket, "menu");
    const UInt32 generation = client.busInfo().generation;
    client.resetBus();
    wire::TransactionRequest read;
    read.kind = static_cast<UInt8>(TxKind::ReadQuadlet);
    read.destination = client.busInfo().resourceManagerId;
    read.offset = kChannelsAvailableHiOffset;
    read.generation = generation;
    read.failOnReset = true;
    EXPECT_EQ(client.transaction(read).status, static_cast<IOReturn>(0xE0008014));
}

TEST_F(SimServerTest, TheStreamDeviceHasOneOpenerAcrossClientsAndAGoneClientReleasesIt) {
    auto holder = std::make_unique<SimClient>(m_socket, "manager");
    SimClient other(m_socket, "menu");
    UInt32 held = 0;
    UInt32 waiting = 0;
    ASSERT_EQ(openStreamDevice(*holder, held), kIOReturnSuccess);
    EXPECT_EQ(openStreamDevice(other, waiting), kIOReturnExclusiveAccess);
    // Each client reaches only its own connections.
    wire::ServiceCallRequest foreign;
    foreign.connection = held;
    try {
        other.call(foreign);
        ADD_FAILURE() << "another client's connection answered";
    } catch (const ClientError& error) {
        EXPECT_EQ(error.status(), kIOReturnBadArgument);
    }
    holder.reset();  // the process goes away without closing anything
    EXPECT_EQ(callOpen(other, waiting), kIOReturnSuccess);
    std::lock_guard<std::recursive_mutex> lock(m_network->mutex());  // the daemon's thread changes it
    EXPECT_TRUE(m_network->controller(0).streamDevice().isOpen());
}

// Records name texts by 32-bit user addresses; the caller's memory travels with the call and comes back written.
TEST_F(SimServerTest, TextsTravelInTheCallersMemoryBothWays) {
    SimClient client(m_socket, "manager");
    UInt32 connection = 0;
    ASSERT_EQ(openStreamDevice(client, connection), kIOReturnSuccess);
    const std::string name = "Studio Mix";
    std::vector<UInt8> record(32, 0);
    const auto put32 = [&record](std::size_t at, UInt32 value) {
        for (std::size_t i = 0; i < 4; ++i) record[at + i] = static_cast<UInt8>(value >> (8 * i));
    };
    put32(16, static_cast<UInt32>(name.size() + 1));  // the name's StringParam: size with the NUL, address
    put32(20, 0x1000);
    wire::ServiceCallRequest create;
    create.connection = connection;
    create.selector = 3;  // create audio device
    create.kind = static_cast<UInt8>(CallKind::StructureIStructureO);
    create.structIn = record;
    create.structOutCapacity = 4;
    create.memory = {{0x1000, std::vector<UInt8>(name.begin(), name.end())}};
    create.memory[0].bytes.push_back(0);
    ASSERT_EQ(client.call(create).status, kIOReturnSuccess);

    // Another address than the text's is one the kernel cannot reach.
    put32(20, 0x3000);
    create.structIn = record;
    EXPECT_EQ(client.call(create).status, kIOReturnBadArgument);

    wire::ServiceCallRequest getName;
    getName.connection = connection;
    getName.selector = 7;  // the audio device's name: (index, size, address)
    getName.scalarsIn = {0, 32, 0x2000};
    getName.scalarsOutCount = 1;
    getName.memory = {{0x2000, std::vector<UInt8>(32, 0xEE)}};
    const wire::ServiceCallReply answer = client.call(getName);
    ASSERT_EQ(answer.status, kIOReturnSuccess);
    EXPECT_EQ(answer.scalarsOut, (std::vector<UInt32>{static_cast<UInt32>(name.size() + 1)}));
    ASSERT_EQ(answer.memory.size(), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(answer.memory[0].bytes.data())), name);
}

UInt32 le32(const std::vector<UInt8>& bytes, std::size_t at) {
    return UInt32{bytes[at]} | (UInt32{bytes[at + 1]} << 8) | (UInt32{bytes[at + 2]} << 16) | (UInt32{bytes[at + 3]} << 24);
}

wire::ServiceCallRequest scalarCall(UInt32 connection, UInt32 selector, std::vector<UInt32> scalars) {
    wire::ServiceCallRequest call;
    call.connection = connection;
    call.selector = selector;
    call.scalarsIn = std::move(scalars);
    return call;
}

// The asynchronous receiver: a client's receivers are its own, and what lands in one is reported on that
// client's port and fetched by it.
TEST_F(SimServerTest, AWriteIntoAReceiverIsReportedToItsOwnerOnly) {
    SimClient owner(m_socket, "async owner");
    SimClient other(m_socket, "other");
    const UInt32 mine = owner.openService(wire::ServiceKind::AsyncReceiver).connection;
    const UInt32 theirs = other.openService(wire::ServiceKind::AsyncReceiver).connection;
    ASSERT_EQ(owner.call(scalarCall(mine, 0, {})).status, kIOReturnSuccess);
    ASSERT_EQ(other.call(scalarCall(theirs, 0, {})).status, kIOReturnSuccess);
    ASSERT_EQ(owner.setNotificationPort(mine), kIOReturnSuccess);
    ASSERT_EQ(other.setNotificationPort(theirs), kIOReturnSuccess);

    wire::ServiceCallRequest create;
    create.connection = mine;
    create.selector = 2;
    create.kind = static_cast<UInt8>(CallKind::StructureIStructureO);
    create.structIn = {16, 0, 0, 0, 4, 0, 0, 0, 0x11, 0, 0, 0, 0x22, 0, 0, 0};  // 16 bytes, 4 buffers, callback, refcon
    create.structOutCapacity = 12;
    const wire::ServiceCallReply created = owner.call(create);
    ASSERT_EQ(created.status, kIOReturnSuccess);
    ASSERT_EQ(created.structOut.size(), 12u);
    const auto nodeId = static_cast<UInt16>(created.structOut[0] | (created.structOut[1] << 8));
    const UInt64 offset = (UInt64{static_cast<UInt16>(created.structOut[2] | (created.structOut[3] << 8))} << 32) |
                          le32(created.structOut, 4);
    const UInt32 receiver = le32(created.structOut, 8);
    EXPECT_EQ(other.call(scalarCall(theirs, 5, {receiver})).status, kIOReturnBadArgument) << "another's receiver";
    ASSERT_EQ(owner.call(scalarCall(mine, 5, {receiver})).status, kIOReturnSuccess);

    wire::TransactionRequest write;
    write.kind = static_cast<UInt8>(TxKind::WriteQuadlet);
    write.destination = nodeId;
    write.offset = offset + 4;
    write.quadlet = 0xCAFEF00D;
    ASSERT_EQ(other.transaction(write).status, kIOReturnSuccess);

    ASSERT_TRUE(owner.waitForAsyncReport());
    const auto reports = owner.takeAsyncReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].connection, mine);
    EXPECT_EQ(reports[0].callback, 0x11u);
    EXPECT_EQ(reports[0].refcon, 0x22u);
    ASSERT_EQ(reports[0].args.size(), 1u);
    EXPECT_TRUE(other.takeAsyncReports().empty());

    wire::ServiceCallRequest fetch = scalarCall(mine, 7, {receiver, reports[0].args[0]});
    fetch.kind = static_cast<UInt8>(CallKind::ScalarIStructureO);
    fetch.structOutCapacity = 1044;
    const wire::ServiceCallReply entry = owner.call(fetch);
    ASSERT_EQ(entry.status, kIOReturnSuccess);
    ASSERT_EQ(entry.structOut.size(), 1044u);
    EXPECT_EQ(le32(entry.structOut, 12), 4u);  // the offset in the receiver
    EXPECT_EQ(le32(entry.structOut, 16), 4u);  // the length
    EXPECT_EQ(std::vector<UInt8>(entry.structOut.begin() + 24, entry.structOut.begin() + 28),
              (std::vector<UInt8>{0xCA, 0xFE, 0xF0, 0x0D}));
}

// A kernel service may write into the caller's memory after the call that gave it: a MIDI read queued first and
// completed when the device starts. The daemon keeps the connection's memory, and the report brings the bytes.
TEST_F(SimServerTest, AReadCompletedByALaterCallBringsItsBytesWithItsReport) {
    MIDIDeviceDescription description;
    description.inputs = {{1, "In"}};
    MIDIDeviceService* midi = nullptr;
    {
        std::lock_guard lock(m_network->mutex());
        midi = &m_network->controller(0).publishMIDIDevice(description);
    }
    SimClient client(m_socket, "midi server");
    const std::vector<UInt64> entries = client.matching("Velmor1394MIDIDevice");
    ASSERT_EQ(entries.size(), 1u);
    const wire::ServiceOpenedReply opened = client.openServiceOfEntry(entries[0]);
    ASSERT_EQ(opened.status, kIOReturnSuccess);
    const UInt32 connection = opened.connection;
    ASSERT_EQ(client.call(scalarCall(connection, 0, {})).status, kIOReturnSuccess);  // the user client
    ASSERT_EQ(client.setNotificationPort(connection, 0, 0), kIOReturnSuccess);     // the data port
    wire::ServiceCallRequest open = scalarCall(connection, 2, {});
    open.kind = static_cast<UInt8>(CallKind::ScalarIStructureO);
    open.structOutCapacity = 12;
    ASSERT_EQ(client.call(open).status, kIOReturnSuccess);

    const std::vector<wire::MemoryRegion> buffer = {{0x1000, std::vector<UInt8>(256, 0)}};
    wire::ServiceCallRequest prepare;
    prepare.connection = connection;
    prepare.selector = 6;  // prepare a read buffer: (size, address) -> id
    prepare.kind = static_cast<UInt8>(CallKind::StructureIStructureO);
    prepare.structIn = {0x00, 0x01, 0, 0, 0x00, 0x10, 0, 0};
    prepare.structOutCapacity = 4;
    prepare.memory = buffer;
    const wire::ServiceCallReply prepared = client.call(prepare);
    ASSERT_EQ(prepared.status, kIOReturnSuccess);
    ASSERT_EQ(prepared.structOut.size(), 4u);
    wire::ServiceCallRequest read;
    read.connection = connection;
    read.selector = 10;  // read: (callback, refcon, buffer id)
    read.kind = static_cast<UInt8>(CallKind::ScalarIStructureI);
    read.structIn = {0x11, 0, 0, 0, 0x22, 0, 0, 0};
    read.structIn.insert(read.structIn.end(), prepared.structOut.begin(), prepared.structOut.end());
    read.memory = buffer;
    ASSERT_EQ(client.call(read).status, kIOReturnSuccess);

    // Input waits for the device to start; the start call carries no memory of its own.
    midi->injectInput(1, {0x90, 0x3C, 0x40});
    ASSERT_EQ(client.call(scalarCall(connection, 4, {})).status, kIOReturnSuccess);
    ASSERT_TRUE(client.waitForAsyncReport());
    const auto reports = client.takeAsyncReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].callback, 0x11u);
    EXPECT_EQ(reports[0].reference, 0u);
    ASSERT_EQ(reports[0].args.size(), 4u);
    EXPECT_EQ(reports[0].args[0], 16u + 3u);  // one input record: its head and three bytes
    ASSERT_EQ(reports[0].memory.size(), 1u);
    EXPECT_EQ(reports[0].memory[0].address, 0x1000u);
    ASSERT_EQ(reports[0].memory[0].bytes.size(), 256u);
    EXPECT_EQ(le32(reports[0].memory[0].bytes, 0), 1u);  // the plug's reference number
    EXPECT_EQ(std::vector<UInt8>(reports[0].memory[0].bytes.begin() + 16, reports[0].memory[0].bytes.begin() + 19),
              (std::vector<UInt8>{0x90, 0x3C, 0x40}));
}

// The registry read through the daemon, and the messages posted on an entry reaching the clients that asked.
TEST_F(SimServerTest, TheRegistryIsReadAndWatchedThroughTheDaemon) {
    SimClient reader(m_socket, "patchbay");
    SimClient resetter(m_socket, "manager");
    const std::vector<UInt64> devices = reader.matching("IOFireWireDevice");
    ASSERT_EQ(devices.size(), 2u);
    std::vector<UInt64> guids;
    for (UInt64 device : devices) {
        const wire::RegistryPropertyReply guid = reader.property(device, "GUID");
        ASSERT_TRUE(guid.found);
        EXPECT_EQ(guid.kind, static_cast<UInt8>(Property::Kind::Number));
        guids.push_back(guid.number);
        EXPECT_EQ(reader.classChain(device).front(), "IOFireWireDevice");
        ASSERT_EQ(reader.parent(device, "IOService").size(), 1u);
    }
    EXPECT_EQ(guids, (std::vector<UInt64>{0x4C7E1500000000B1ull, 0x4C7E1500000000B2ull}));
    EXPECT_FALSE(reader.property(devices[0], "No Such Property").found);
    EXPECT_TRUE(reader.classChain(0xFFFFFFFFull).empty());
    EXPECT_THROW(reader.addInterest(0xFFFFFFFFull), ClientError);

    // A client that asked for a node's messages and went away is forgotten; the one still there hears the reset.
    {
        SimClient gone(m_socket, "gone");
        gone.addInterest(devices[0]);
    }
    reader.addInterest(devices[0]);
    resetter.resetBus();
    ASSERT_TRUE(reader.waitForInterestEvent());
    const auto events = reader.takeInterestEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].entry, devices[0]);
    EXPECT_TRUE(resetter.takeInterestEvents().empty());

    // A kernel service is opened by its registry entry as well.
    const std::vector<UInt64> streamDevices = resetter.matching("Velmor1394StreamDevice");
    ASSERT_EQ(streamDevices.size(), 1u);
    const wire::ServiceOpenedReply opened = resetter.openServiceOfEntry(streamDevices[0]);
    ASSERT_EQ(opened.status, kIOReturnSuccess);
    EXPECT_EQ(callOpen(resetter, opened.connection), kIOReturnSuccess);
    EXPECT_THROW(resetter.openServiceOfEntry(devices[0]), ClientError) << "a node has no kernel service";
}

// What a device interface asks before it addresses a node: the bus and node behind an entry, then how the bus
// stands, in one look; a reset event brings the new look unasked.
TEST_F(SimServerTest, AnEntryLeadsToItsNodeAndTheBusViewFollowsResetsAndLeaves) {
    SimClient client(m_socket, "patchbay");
    const std::vector<UInt64> devices = client.matching("IOFireWireDevice");
    ASSERT_EQ(devices.size(), 2u);
    const wire::FireWireTargetReply target = client.fireWireTarget(devices[1]);
    EXPECT_TRUE(target.found);
    EXPECT_EQ(target.controller, 0u);
    EXPECT_TRUE(target.hasNode);
    EXPECT_EQ(target.guid, 0x4C7E1500000000B2ull);
    EXPECT_FALSE(target.localNode);
    const std::vector<UInt64> local = client.matching("IOFireWireLocalNode");
    ASSERT_EQ(local.size(), 1u);
    EXPECT_TRUE(client.fireWireTarget(local[0]).localNode);
    const std::vector<UInt64> controllers = client.matching("IOFireWireController");
    ASSERT_EQ(controllers.size(), 1u);
    EXPECT_FALSE(client.fireWireTarget(controllers[0]).hasNode);
    EXPECT_FALSE(client.fireWireTarget(0xFFFFFFFFull).found);

    const wire::BusInfoReply info = client.busInfo();
    wire::BusView view = client.busView();
    EXPECT_EQ(view.generation, info.generation);
    EXPECT_EQ(view.localNodeId, info.localNodeId);
    EXPECT_EQ(view.resourceManagerId, info.resourceManagerId);
    EXPECT_EQ(view.resetStatus, static_cast<IOReturn>(0xE0008014));
    ASSERT_EQ(view.nodes.size(), 3u);  // the computer and the two test nodes
    EXPECT_EQ(view.nodes[2].guid, target.guid);
    EXPECT_EQ(view.nodes[2].nodeId, nodeIdOf(2));
    EXPECT_EQ(view.nodes[2].speed, static_cast<UInt8>(Speed::S400));
    EXPECT_FALSE(view.nodes[2].heldByOtherClient);
    EXPECT_EQ(view.resets, 0u) << "the power-on resets came before the daemon";
    const DaemonCountsReader counts(daemonCountsPath(m_socket));
    EXPECT_EQ(counts.resets(), std::optional<UInt64>(0));
    const std::optional<UInt64> changesBefore = counts.registryChanges();
    ASSERT_TRUE(changesBefore.has_value());

    client.subscribe();
    platform::Clock::advanceUs(5000);
    {
        std::lock_guard<std::recursive_mutex> lock(m_network->mutex());
        m_network->controller(0).bus().setPresent(target.guid, false);
    }
    client.resetBus();
    ASSERT_TRUE(client.waitForResetEvent());
    const auto events = client.takeResetEvents();
    ASSERT_EQ(events.size(), 1u);
    view = client.busView();
    EXPECT_EQ(view.generation, info.generation + 1);
    EXPECT_EQ(view.nodes.size(), 2u) << "the node left";
    EXPECT_EQ(events[0].view.generation, view.generation);
    EXPECT_EQ(events[0].view.nodes.size(), view.nodes.size());
    EXPECT_EQ(events[0].view.resets, 1u);
    EXPECT_EQ(view.resets, 1u);
    EXPECT_EQ(counts.resets(), std::optional<UInt64>(1)) << "the count beside the socket, read without asking";
    EXPECT_GT(counts.registryChanges(), changesBefore) << "the node's entry went";
    {
        std::lock_guard<std::recursive_mutex> lock(m_network->mutex());
        EXPECT_EQ(view.resetTimeUs, m_network->controller(0).bus().lastResetUs());
        EXPECT_EQ(events[0].view.resetTimeUs, view.resetTimeUs);
    }
    EXPECT_THROW(client.busView(7), ClientError) << "no such controller";
}

// A pseudo address space: a node's write lands in it and reaches the client that mapped it; a client that
// goes away takes its spaces with it.
TEST_F(SimServerTest, WritesIntoAPseudoSpaceReachItsClientAndGoWithIt) {
    SimClient other(m_socket, "writer");
    auto mapper = std::make_unique<SimClient>(m_socket, "mapper");
    const wire::PseudoSpaceMappedReply mapped = mapper->mapPseudoSpace(8);
    ASSERT_EQ(mapped.status, kIOReturnSuccess);
    EXPECT_EQ(mapped.nodeId, other.busInfo().localNodeId);

    wire::TransactionRequest write;
    write.kind = static_cast<UInt8>(TxKind::WriteBlock);
    write.destination = mapped.nodeId;
    write.offset = mapped.offset + 2;
    write.data = {1, 2, 3, 4};
    ASSERT_EQ(other.transaction(write).status, kIOReturnSuccess);
    ASSERT_TRUE(mapper->waitForSpaceWrite());
    const auto writes = mapper->takeSpaceWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].space, mapped.space);
    EXPECT_EQ(writes[0].source, mapped.nodeId);
    EXPECT_EQ(writes[0].at, 2u);
    EXPECT_EQ(writes[0].bytes, (std::vector<UInt8>{1, 2, 3, 4}));
    EXPECT_TRUE(other.takeSpaceWrites().empty());
    EXPECT_THROW(other.unmapPseudoSpace(mapped.space), ClientError) << "another client's space";
    // Running off the end reaches nobody.
    write.offset = mapped.offset + 6;
    EXPECT_NE(other.transaction(write).status, kIOReturnSuccess);

    mapper.reset();
    write.offset = mapped.offset;
    EXPECT_NE(other.transaction(write).status, kIOReturnSuccess) << "the space outlived its client";
    std::lock_guard<std::recursive_mutex> lock(m_network->mutex());
    EXPECT_EQ(m_network->controller(0).computer().pseudoSpaceCount(), 0u);
}

TEST_F(SimServerTest, AMalformedPayloadIsRefusedAndTheConnectionGoesOn) {
    SimClient client(m_socket, "fuzzer");
    client.sendRaw(wire::encodeFrame(wire::Message{wire::MessageType::Transaction, 41, {1, 2, 3}}));
    const wire::Message answer = client.receive();
    ASSERT_EQ(answer.type, wire::MessageType::Error);
    EXPECT_EQ(answer.id, 41u);
    const auto error = wire::decode<wire::ErrorReply>(answer.payload);
    EXPECT_EQ(error.status, kIOReturnBadArgument);
    EXPECT_NE(error.text.find("malformed Transaction"), std::string::npos) << error.text;
    EXPECT_EQ(client.busInfo().selfIds.size(), 3u);
    // An answer type sent as a request, and a controller that does not exist, are refused the same way.
    EXPECT_THROW(client.request(wire::MessageType::Done, wire::encode(wire::DoneReply{}), wire::MessageType::Done),
                 ClientError);
    EXPECT_THROW(client.busInfo(4), ClientError);
    // This daemon runs on virtual time: the client moves it.
    const std::uint64_t before = platform::Clock::nowMs();
    client.advanceTimeMs(10);
    EXPECT_EQ(platform::Clock::nowMs(), before + 10);
}

struct BadStream {
    const char* name;
    std::vector<UInt8> bytes;
    const char* reason;
};

std::vector<UInt8> frameHeader(UInt16 version, UInt16 type, UInt32 length) {
    auto frame = wire::encodeFrame(wire::Message{wire::MessageType::Hello, 1, {}});
    frame[4] = static_cast<UInt8>(version);
    frame[5] = static_cast<UInt8>(version >> 8);
    frame[6] = static_cast<UInt8>(type);
    frame[7] = static_cast<UInt8>(type >> 8);
    for (std::size_t i = 0; i < 4; ++i) frame[12 + i] = static_cast<UInt8>(length >> (8 * i));
    return frame;
}

class SimServerBadStream : public SimServerTest, public testing::WithParamInterface<BadStream> {};

TEST_P(SimServerBadStream, IsAnsweredWithAnErrorThenClosedWhileOthersAreServed) {
    SimClient bystander(m_socket, "patchbay");
    SimClient offender(m_socket, "stranger");
    offender.sendRaw(GetParam().bytes);
    const wire::Message answer = offender.receive();
    ASSERT_EQ(answer.type, wire::MessageType::Error);
    EXPECT_NE(wire::decode<wire::ErrorReply>(answer.payload).text.find(GetParam().reason), std::string::npos);
    EXPECT_THROW(offender.receive(), ClientError) << "the connection stays open";
    EXPECT_EQ(bystander.busInfo().selfIds.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, SimServerBadStream,
    testing::Values(BadStream{"BadMagic", {'H', 'T', 'T', 'P', ' ', '/', ' ', 'x'}, "bad magic"},
                    BadStream{"WrongVersion", frameHeader(7, 1, 0), "protocol version 7"},
                    BadStream{"UnknownType", frameHeader(wire::kProtocolVersion, 200, 0), "unknown message type"},
                    BadStream{"Oversized", frameHeader(wire::kProtocolVersion, 4, 0x100000), "beyond the limit"}),
    [](const testing::TestParamInfo<BadStream>& param) { return std::string(param.param.name); });

TEST_F(SimServerTest, AnotherUserIsRefused) {
    TempFolder folder;
    ServerOptions options = optionsFor(folder.path() + "/other.sock");
    options.allowedUid = geteuid() + 1;  // so this process counts as another user
    ServerThread strict(*m_network, options);
    ASSERT_EQ(strict.startError(), "");
    try {
        SimClient refused(folder.path() + "/other.sock", "intruder");
        ADD_FAILURE() << "accepted";
    } catch (const ClientError& error) {
        EXPECT_EQ(error.status(), kIOReturnNotPrivileged);
        EXPECT_NE(std::string(error.what()).find("is not the daemon's user"), std::string::npos) << error.what();
    }
    SimClient welcome(m_socket, "owner");  // the other daemon still serves its user
    EXPECT_EQ(welcome.busInfo().selfIds.size(), 3u);
}

TEST_F(SimServerTest, TheSocketIsClosedToOthersAndASecondServerIsRefused) {
    struct stat info {};
    ASSERT_EQ(stat(m_socket.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    SimServer second(*m_network, optionsFor(m_socket));
    EXPECT_NE(second.start().find("another tarn-simd already serves"), std::string::npos);
    SimClient stillServed(m_socket, "menu");
}

// The counts shared beside the socket are the owner's alone and go with the daemon, which marks them ended first.
TEST_F(SimServerTest, TheCountsBesideTheSocketAreTheOwnersAloneAndGoWithTheDaemon) {
    const std::string counts = daemonCountsPath(m_socket);
    struct stat info {};
    ASSERT_EQ(stat(counts.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const DaemonCountsReader mapped(counts);
    ASSERT_NE(mapped.resets(), std::nullopt);
    m_server.reset();
    EXPECT_NE(stat(counts.c_str(), &info), 0) << "gone with the daemon";
    EXPECT_EQ(mapped.resets(), std::optional<UInt64>(kDaemonEnded)) << "a client that still maps it learns the end";
    EXPECT_EQ(mapped.registryChanges(), std::optional<UInt64>(kDaemonEnded));
    EXPECT_EQ(DaemonCountsReader(counts).resets(), std::nullopt);
    m_server = std::make_unique<ServerThread>(*m_network, optionsFor(m_socket));
    EXPECT_EQ(DaemonCountsReader(counts).resets(), std::optional<UInt64>(0)) << "made again by the next daemon";
}

// Welcome tells each client the name of the studio served, so that a program can say which studio it reached; a name
// longer than the field carries is cut where a character begins, never inside one.
TEST(SimServerWelcome, NamesTheStudioServedCutWhereACharacterBegins) {
    platform::VirtualTimeScope virtualTime;
    auto network = twoNodeNetwork();
    TempFolder folder;
    const std::string straddling = std::string(wire::kMaxStudioName - 1, 'a') + "\xC3\xB6";  // "ö" across the bound
    const struct {
        std::string served;
        std::string told;
    } cases[] = {{"H\xC3\xB6rspielstudio", "H\xC3\xB6rspielstudio"},
                 {"", ""},
                 {straddling, std::string(wire::kMaxStudioName - 1, 'a')},
                 {std::string(wire::kMaxStudioName, 'b') + "c", std::string(wire::kMaxStudioName, 'b')}};
    int served = 0;
    for (const auto& c : cases) {
        ServerOptions options = optionsFor(folder.path() + "/simd" + std::to_string(++served) + ".sock");
        options.studio = c.served;
        ServerThread server(*network, options);
        ASSERT_EQ(server.startError(), "");
        SimClient client(options.socketPath, "test");
        EXPECT_EQ(client.welcome().studio, c.told) << c.served;
    }
}

TEST(SimServerFolder, AFolderOpenToOthersOrALinkIsRefused) {
    platform::VirtualTimeScope virtualTime;
    auto network = twoNodeNetwork();
    TempFolder folder;
    ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
    SimServer open(*network, optionsFor(folder.path() + "/simd.sock"));
    EXPECT_NE(open.start().find("open to others"), std::string::npos);

    TempFolder other;
    const std::string link = other.path() + "/link";
    ASSERT_EQ(symlink(folder.path().c_str(), link.c_str()), 0);
    SimServer linked(*network, optionsFor(link + "/simd.sock"));
    EXPECT_NE(linked.start().find("link"), std::string::npos);

    SimServer relative(*network, optionsFor("simd.sock"));
    EXPECT_NE(relative.start().find("absolute"), std::string::npos);
}

// A client that lets what it is sent pile up past the bound is dropped by the serve loop, on the daemon's own
// thread, never inside the code that delivers to it: here a device's writes into the client's pseudo space, made
// from the test's thread as a device acting on its own makes them. They land until the daemon has dropped the
// client, its space with it.
TEST_F(SimServerTest, AClientThatDoesNotReadIsDroppedByTheServeLoopNotByTheDeliveryThatOverfillsIt) {
    constexpr UInt32 kBlock = 2048;
    constexpr std::size_t kMostWrites = 1'000'000;
    SimClient bystander(m_socket, "patchbay");
    SimClient idle(m_socket, "idle");  // never reads again
    const wire::PseudoSpaceMappedReply mapped = idle.mapPseudoSpace(kBlock);
    ASSERT_EQ(mapped.status, kIOReturnSuccess);
    Bus& bus = m_network->controller(0).bus();
    const NodeId writer = testNode(0).nodeId();

    std::size_t landed = 0;
    IOReturn status = kIOReturnSuccess;
    for (; landed < kMostWrites; ++landed) {
        {
            std::lock_guard<std::recursive_mutex> lock(m_network->mutex());
            status = bus.execute(Request::writeBlock(mapped.nodeId, mapped.offset, std::vector<UInt8>(kBlock, 0x5A))
                                     .from(writer))
                         .status;
        }
        if (status != kIOReturnSuccess) break;
        std::this_thread::yield();
    }
    EXPECT_GT(landed * kBlock, kMaxPendingOutput) << "dropped before what it was sent passed the bound";
    EXPECT_NE(status, kIOReturnSuccess) << "the space outlived its client";
    const std::optional<std::thread::id> dropper =
        m_journal->waitFor("client " + std::to_string(idle.welcome().clientId) + " does not read its answers");
    ASSERT_TRUE(dropper.has_value());
    EXPECT_NE(*dropper, std::this_thread::get_id()) << "dropped inside the device's write that overfilled it";
    EXPECT_EQ(bystander.busInfo().selfIds.size(), 3u);
}

// A kernel service whose user client throws what the test names by selector: a fault of the daemon's own code.
class FaultyService : public KernelService {
public:
    std::string className() const override { return "FaultyService"; }
    IOReturn newUserClient(UInt32, std::unique_ptr<UserClient>& client) override {
        client = std::make_unique<Client>();
        return kIOReturnSuccess;
    }

private:
    struct Client : UserClient {
        IOReturn externalMethod(KernelCall& call, UserMemory&) override {
            switch (call.selector) {
            case 1: throw std::runtime_error("the service lost its state");
            case 2: throw std::bad_alloc();
            case 3: throw 47L;
            default: return kIOReturnSuccess;
            }
        }
    };
};

// An exception from one client's request, of whatever type, fails that request alone: it is refused with the
// reason, the daemon says so, and every program, the one that asked too, goes on with its studio.
TEST_F(SimServerTest, AFaultWhileAnsweringOneRequestFailsThatRequestAlone) {
    EntryId entry = kNoEntry;
    {
        std::lock_guard<std::recursive_mutex> lock(m_network->mutex());
        Registry& registry = m_network->registry();
        entry = registry.matching("IOFireWireDevice").at(0);
        registry.attachKernelService(entry, std::make_shared<FaultyService>());
    }
    SimClient bystander(m_socket, "patchbay");
    SimClient caller(m_socket, "menu");
    const wire::ServiceOpenedReply opened = caller.openServiceOfEntry(entry);
    ASSERT_EQ(opened.status, kIOReturnSuccess);
    const struct {
        UInt32 selector;
        const char* said;
    } kFaults[] = {{1, "the service lost its state"}, {2, "bad_alloc"}, {3, "an exception of unknown type"}};
    for (const auto& fault : kFaults) {
        try {
            caller.call(scalarCall(opened.connection, fault.selector, {}));
            ADD_FAILURE() << "selector " << fault.selector << " was answered";
        } catch (const ClientError& error) {
            EXPECT_EQ(error.status(), kIOReturnInternalError) << fault.said;
            EXPECT_NE(std::string(error.what()).find(fault.said), std::string::npos) << error.what();
        }
        EXPECT_TRUE(m_journal->waitFor(fault.said).has_value()) << "the daemon did not say " << fault.said;
        EXPECT_EQ(caller.call(scalarCall(opened.connection, 0, {})).status, kIOReturnSuccess);
        EXPECT_EQ(bystander.busInfo().selfIds.size(), 3u);
    }
}

// A client that hung up is dropped at once: what it asked and the daemon had not read yet is left unserved, and
// what it held goes back before anything else is served. A test node's serial data out shows what was written.
TEST_F(SimServerTest, AClientThatHungUpIsDroppedBeforeItsUnreadRequestsAreServed) {
    auto* node = dynamic_cast<TestNodeModel*>(testNode(0).model());
    ASSERT_NE(node, nullptr);
    wire::TransactionRequest write;
    write.kind = static_cast<UInt8>(TxKind::WriteQuadlet);
    write.destination = testNode(0).nodeId();
    write.offset = testnode::tarnRegister(testnode::kSerialDataOut);
    write.quadlet = 0x02903C7F;
    std::vector<UInt8> bytes = wire::encodeFrame(wire::Message{wire::MessageType::Hello, 1, wire::encode(wire::Hello{"ghost"})});
    const std::vector<UInt8> request =
        wire::encodeFrame(wire::Message{wire::MessageType::Transaction, 2, wire::encode(write)});
    bytes.insert(bytes.end(), request.begin(), request.end());
    {
        // The daemon waits for the network while the client connects, asks and hangs up: it then finds the
        // requests and the hang-up together.
        std::lock_guard<std::recursive_mutex> lock(m_network->mutex());
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, m_socket.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
        close(fd);
    }
    ASSERT_TRUE(m_journal->waitFor("client 1 went away").has_value());
    std::lock_guard<std::recursive_mutex> lock(m_network->mutex());
    EXPECT_TRUE(node->serialDataOut().empty()) << "the request of a client that hung up was served";
}

}  // namespace
