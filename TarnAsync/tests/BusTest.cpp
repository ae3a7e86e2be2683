// The bus object over a simulated bus: its node list, the reset worker that validates every reset before the
// clients hear of it, and the topology map from the self-ID packets.
#include <atomic>
#include <cstring>
#include <optional>
#include <thread>

#include "BusFixture.h"
#include "FireWireStatus.h"
#include "IEEE1394DeviceObject.h"
#include "fwsim/bus/SelfId.h"

using namespace tarnasync;
using namespace tarnasync::test;
using fwsim::TestNode;

namespace {

// Posted on the computer's own node entry, this message starts the reset worker's delay without
// any reset on the bus, so a test can separate that delay from the 600 ms rule.
constexpr natural_t kServiceResumed = 0xE0000030;

// Copies the quadlets in host byte order, the form overrideSelfIds is given. The empty case skips
// memcpy, whose pointers must not be null even for a length of 0.
std::vector<UInt8> bytesOf(const std::vector<UInt32>& quadlets) {
    std::vector<UInt8> bytes(quadlets.size() * 4);
    if (!bytes.empty()) std::memcpy(bytes.data(), quadlets.data(), bytes.size());
    return bytes;
}

// The first self-ID packet of a node with three ports. Parent marks the port that leads to the
// node's parent and Child one that leads to a child; these states alone give the shape of the
// tree.
UInt32 packet0(UInt8 id, fwsim::PortState p0, fwsim::PortState p1, fwsim::PortState p2) {
    fwsim::SelfId selfId;
    selfId.physicalId = id;
    selfId.ports[0] = p0;
    selfId.ports[1] = p1;
    selfId.ports[2] = p2;
    return selfId.packet();
}

}  // namespace

TEST(Bus, OpeningListsTheNodesTheTopologyAndTheResourceManager) {
    BusOnSim sim(TestNode{}, TestNode{});
    ASSERT_EQ(sim.bus->Open(), kIOReturnSuccess);

    IEEE1394DeviceObject* devices[4] = {};
    UInt32 count = 0;
    // Room for four, but count must come back as 3: the computer and two devices.
    ASSERT_EQ(sim.bus->GetDeviceOIDList(4, devices, &count), kIOReturnSuccess);
    ASSERT_EQ(count, 3u);
    // The list is in order of physical ID, so the index serves as the node number.
    for (UInt8 id = 0; id < 3; ++id) {
        EXPECT_EQ(devices[id]->GUID(), sim.net.node(id).guid());
        EXPECT_EQ(devices[id]->NodeID(), id);
    }
    IEEE1394DeviceObject* local = nullptr;
    EXPECT_EQ(sim.bus->GetLocalDeviceOID(&local), kIOReturnSuccess);
    EXPECT_EQ(local, devices[0]);

    UInt16 irm = 0;
    UInt32 generation = 0;
    EXPECT_EQ(sim.bus->GetResourceManagerNodeID(&irm, &generation), kIOReturnSuccess);
    // Node 2 is the root of this chain and has the highest physical ID.
    EXPECT_EQ(irm, 2);
    EXPECT_EQ(generation, sim.generation());
    UInt16 busID = 0;
    EXPECT_EQ(sim.bus->GetBusID(&busID, &generation), kIOReturnSuccess);
    EXPECT_EQ(busID, 1023);
    // GetBusID reports 0 here, in place of the current generation that the call before it left in
    // the variable.
    EXPECT_EQ(generation, 0u);

    // A daisy chain: each node the parent of the one before it.
    TopologyMap map{};
    EXPECT_EQ(sim.bus->GetTopologyMap(&map), kIOReturnSuccess);
    EXPECT_EQ(map.generation, sim.generation());
    EXPECT_EQ(map.nodeCount, 3u);
    EXPECT_EQ(map.nodes[0].parent, 1);
    EXPECT_EQ(map.nodes[1].parent, 2);
    EXPECT_EQ(map.nodes[2].parent, TopologyMap::kNoParent);

    IEEE1394DeviceObject* found = nullptr;
    EXPECT_TRUE(sim.bus->SearchDeviceByNodeID(1, &found, &generation));
    EXPECT_EQ(found, devices[1]);
    EXPECT_TRUE(sim.bus->SearchDeviceByGUID(sim.net.node(2).guid(), &found));
    EXPECT_EQ(found, devices[2]);
    // The values that mark a missing GUID and an offline node are no search keys: both searches
    // fail even with every node online.
    EXPECT_FALSE(sim.bus->SearchDeviceByGUID(IEEE1394DeviceObject::kNoGUID, &found));
    EXPECT_FALSE(sim.bus->SearchDeviceByNodeID(IEEE1394DeviceObject::kOfflineNodeID, &found, nullptr));
}

TEST(Bus, AClosedBusAnswersNotOpen) {
    BusOnSim sim(TestNode{});
    UInt32 generation = 0;
    EXPECT_EQ(sim.bus->GetBusGeneration(&generation), kIOReturnNotOpen);
    // Null outputs do not matter here, since a closed bus answers before it would have anything to
    // store.
    EXPECT_EQ(sim.bus->GetDeviceOIDList(0, nullptr, nullptr), kIOReturnNotOpen);
    // Even the current generation does not help; being closed is what decides.
    EXPECT_EQ(sim.bus->AllocateBandwidth(1, sim.generation()), kIOReturnNotOpen);
    EXPECT_FALSE(sim.bus->SearchDeviceByGUID(sim.net.node(1).guid(), nullptr));
}

TEST(Bus, DoesNotOpenWithin600MsOfAReset) {
    BusOnSim sim(TestNode{});
    sim.net.resetBus();
    // 500 ms after the reset is too early. The 100 ms added below make exactly 600, which is
    // already enough.
    platform::Clock::advanceUs((kSettledMs - 100) * 1000);
    EXPECT_EQ(sim.bus->Open(), kBusResetStatus);
    EXPECT_FALSE(sim.bus->IsOpen());
    platform::Clock::advanceUs(100 * 1000);
    // The failed attempt left nothing behind that stops the same object from opening later.
    EXPECT_EQ(sim.bus->Open(), kIOReturnSuccess);
}

TEST(Bus, AnswersBusResetWhileAResetIsPendingAndNotifiesOnceTheListValidates) {
    BusOnSim sim(TestNode{}, TestNode{});
    ASSERT_EQ(sim.bus->Open(), kIOReturnSuccess);
    ResetLog log;
    ASSERT_EQ(sim.bus->SetBusResetNotify(&ResetLog::Record, &log), kIOReturnSuccess);
    const UInt64 resetAt = platform::Clock::nowMs();
    // This form waits for the worker, so the reset is known to be pending before the calls below
    // ask for anything.
    sim.resetBus();

    UInt32 generation = 0;
    TopologyMap map{};
    IEEE1394DeviceObject* device = nullptr;
    UInt16 nodeID = 0;
    UInt32 busTime = 0;
    UInt32 cycleTime = 0;
    // Until the node list validates, its contents may belong to the old bus. Calls that depend on
    // it answer kBusResetStatus, which a caller can tell from the kIOReturnNotOpen of a closed
    // bus.
    EXPECT_EQ(sim.bus->GetBusGeneration(&generation), kBusResetStatus);
    EXPECT_EQ(sim.bus->GetTopologyMap(&map), kBusResetStatus);
    EXPECT_EQ(sim.bus->GetLocalDeviceOID(&device), kBusResetStatus);
    EXPECT_EQ(sim.bus->GetDeviceOIDList(0, nullptr, nullptr), kBusResetStatus);
    EXPECT_EQ(sim.bus->GetResourceManagerNodeID(&nodeID, &generation), kBusResetStatus);
    EXPECT_EQ(sim.bus->GetBusCycleTime(&busTime, &cycleTime), kBusResetStatus);
    EXPECT_EQ(sim.bus->AllocateChannel(UInt32{3}, sim.generation()), kBusResetStatus);
    // The searches return only found or not found, so a pending reset looks to them like a missing
    // device, though node 1 is still there.
    EXPECT_FALSE(sim.bus->SearchDeviceByGUID(sim.net.node(1).guid(), &device));
    EXPECT_FALSE(sim.bus->SearchDeviceByNodeID(1, &device, nullptr));
    // Registering and clearing are allowed.
    EXPECT_EQ(sim.bus->SetBusResetNotify(&ResetLog::Record, &log), kIOReturnSuccess);

    // The first try, 500 ms on, is still too close to the reset; the next one, 200 ms later, validates.
    advanceMs(kFirstTryMs);
    EXPECT_EQ(sim.bus->GetBusGeneration(&generation), kBusResetStatus);
    EXPECT_EQ(log.count(), 0u);
    advanceMs(kRetryMs);
    // One entry at 700 ms: 500 was below the 600 ms limit, 700 is above it. The client had
    // registered the same pair twice and is still told once.
    EXPECT_EQ(log.times(), (std::vector<UInt64>{resetAt + kFirstTryMs + kRetryMs}));
    EXPECT_EQ(sim.bus->GetBusGeneration(&generation), kIOReturnSuccess);
    EXPECT_EQ(generation, sim.generation());
    EXPECT_EQ(sim.bus->GetBusCycleTime(&busTime, &cycleTime), kIOReturnSuccess);
    // The bus time is in whole seconds of the virtual clock.
    EXPECT_EQ(busTime, platform::Clock::nowMs() / 1000);
}

TEST(Bus, AResetMessageWhileResettingStartsTheDelayOver) {
    BusOnSim sim(TestNode{});
    ASSERT_EQ(sim.bus->Open(), kIOReturnSuccess);
    ResetLog log;
    ASSERT_EQ(sim.bus->SetBusResetNotify(&ResetLog::Record, &log), kIOReturnSuccess);
    // Messages alone, long after the last real reset, so only the worker's own delay decides.
    const fwsim::EntryId localNode = sim.net.controller().entryOf(sim.net.computer().guid());
    sim.net.network().registry().postMessage(localNode, kServiceResumed);
    catchUp();
    // Now 400 ms after the first message, 100 ms before its try is due.
    advanceMs(kFirstTryMs - 100);
    const UInt64 secondAt = platform::Clock::nowMs();
    sim.net.network().registry().postMessage(localNode, kServiceResumed);
    catchUp();
    advanceMs(100);  // the first message's try would have come now
    UInt32 generation = 0;
    // At 500 ms the bus still counts as resetting, so the second message replaced the first one's
    // deadline and did not add a second one.
    EXPECT_EQ(sim.bus->GetBusGeneration(&generation), kBusResetStatus);
    EXPECT_EQ(log.count(), 0u);
    advanceMs(kFirstTryMs - 100);
    // The second message came at 400 ms, so the single try falls at 400 + 500 = 900 ms and
    // succeeds at once, as the last real reset is long past.
    EXPECT_EQ(log.times(), (std::vector<UInt64>{secondAt + kFirstTryMs}));
}

TEST(Bus, ABusThatKeepsFailingNotifiesEveryFiveSecondsAndOnceMoreWhenItValidates) {
    BusOnSim sim(TestNode{});
    ASSERT_EQ(sim.bus->Open(), kIOReturnSuccess);
    ResetLog log;
    ASSERT_EQ(sim.bus->SetBusResetNotify(&ResetLog::Record, &log), kIOReturnSuccess);
    // Self-IDs of three nodes for a bus of two: the list never agrees with the topology.
    using fwsim::PortState;
    sim.net.controller().overrideSelfIds(
        bytesOf({packet0(0, PortState::Parent, PortState::NotConnected, PortState::NotConnected),
                 packet0(1, PortState::Child, PortState::Parent, PortState::NotConnected),
                 packet0(2, PortState::Child, PortState::NotConnected, PortState::NotConnected)}));
    const UInt64 resetAt = platform::Clock::nowMs();
    sim.resetBus();
    // Small steps keep the recorded times meaningful. A single jump of 12 s would move the clock
    // before the worker ran and stamp every notification with the end time.
    for (UInt64 elapsed = 100; elapsed <= 12'000; elapsed += 100) advanceMs(100);
    const std::vector<UInt64> late = log.times();
    // Two fit in 12 s: the first comes by 5.2 s, the second by 10.4 s, and a third is not due
    // before 15 s.
    ASSERT_EQ(late.size(), 2u);
    EXPECT_GE(late[0] - resetAt, 5000u);
    // The five seconds are noticed at a try, and tries are 200 ms apart, so a notification can be
    // late by less than one such interval.
    EXPECT_LT(late[0] - resetAt, 5000u + kRetryMs);
    EXPECT_GE(late[1] - late[0], 5000u);
    EXPECT_LT(late[1] - late[0], 5000u + kRetryMs);
    UInt32 generation = 0;
    // A notification does not mean the bus is usable: after two of them it still answers as
    // resetting, and a client has to check the status.
    EXPECT_EQ(sim.bus->GetBusGeneration(&generation), kBusResetStatus);

    sim.net.controller().overrideSelfIds(std::nullopt);
    // One retry interval is enough, so the worker never stopped trying. The third notification
    // comes with the validation and does not wait for the next five-second mark.
    advanceMs(kRetryMs);
    EXPECT_EQ(log.count(), 3u);
    EXPECT_EQ(sim.bus->GetBusGeneration(&generation), kIOReturnSuccess);
}

TEST(Bus, MalformedSelfIdsKeepTheBusFromOpening) {
    using fwsim::PortState;
    // A matching pair for the computer and one device; the cases below damage, repeat or leave out
    // parts of it.
    const UInt32 computer = packet0(0, PortState::Parent, PortState::NotConnected, PortState::NotConnected);
    const UInt32 node = packet0(1, PortState::Child, PortState::NotConnected, PortState::NotConnected);
    struct Case {
        const char* what;
        std::vector<UInt8> bytes;
        IOReturn status;
    };
    std::vector<UInt8> ragged = bytesOf({computer, node});
    ragged.push_back(0);
    // Two kinds of failure are told apart. A length that cannot be a self-ID list is an internal
    // error, while whole packets that disagree with the bus count as a reset still under way.
    const Case cases[] = {
        {"190 quadlets", bytesOf(std::vector<UInt32>(190, computer)), kIOReturnInternalError},
        {"a length not divisible by 4", ragged, kIOReturnInternalError},
        {"no self-IDs", {}, kBusResetStatus},
        {"a node counted twice", bytesOf({computer, node, node}), kBusResetStatus},
        {"a node missing", bytesOf({computer}), kBusResetStatus},
    };
    for (const Case& c : cases) {
        BusOnSim sim(TestNode{});
        // The empty case is still an override, with no packets in it; std::nullopt below is what
        // brings back the real ones.
        sim.net.controller().overrideSelfIds(c.bytes);
        EXPECT_EQ(sim.bus->Open(), c.status) << c.what;
        EXPECT_FALSE(sim.bus->IsOpen()) << c.what;
        sim.net.controller().overrideSelfIds(std::nullopt);
        // Opening the same object again shows that the failure came from the packets and left no
        // lasting state.
        EXPECT_EQ(sim.bus->Open(), kIOReturnSuccess) << c.what;
    }
}

namespace {

// A client whose notification changes the registrations while the worker delivers.
struct Rearranging {
    C1394Bus* bus;
    ResetLog* other;
    int calls = 0;
    // Runs on the worker's thread, inside the delivery. Clearing its own registration must return
    // at once here: waiting for the running call to end, as a clear from another thread does,
    // would wait for itself.
    static void Notify(void* refcon) {
        auto* self = static_cast<Rearranging*>(refcon);
        ++self->calls;
        self->bus->ClearBusResetNotify(&Notify, refcon);
        self->bus->SetBusResetNotify(&ResetLog::Record, self->other);
    }
};

}  // namespace

TEST(Bus, NotificationsRunWithoutTheLockAndMayChangeTheRegistrations) {
    BusOnSim sim(TestNode{});
    ASSERT_EQ(sim.bus->Open(), kIOReturnSuccess);
    ResetLog first;
    ResetLog later;
    Rearranging rearranging{sim.bus.get(), &later};
    ASSERT_EQ(sim.bus->SetBusResetNotify(&ResetLog::Record, &first), kIOReturnSuccess);
    // A function and refcon pair counts as one registration, which the count of 1 after the first
    // reset confirms.
    ASSERT_EQ(sim.bus->SetBusResetNotify(&ResetLog::Record, &first), kIOReturnSuccess);  // once only
    ASSERT_EQ(sim.bus->SetBusResetNotify(&Rearranging::Notify, &rearranging), kIOReturnSuccess);

    sim.resetBus();
    advanceMs(kFirstTryMs + kRetryMs);
    EXPECT_EQ(first.count(), 1u);
    EXPECT_EQ(rearranging.calls, 1);
    // The delivery goes through the registrations as they stood when it began, so changes made by
    // a callback cannot disturb it.
    EXPECT_EQ(later.count(), 0u);  // registered during this delivery: heard from the next reset on

    sim.resetBus();
    advanceMs(kFirstTryMs + kRetryMs);
    EXPECT_EQ(first.count(), 2u);
    // Removed during the first delivery, so still 1, while the client it put in its place is now
    // told for the first time.
    EXPECT_EQ(rearranging.calls, 1);
    EXPECT_EQ(later.count(), 1u);
}

// Calls BuildTopologyMap directly, with no bus. Packets come in order of physical ID and children
// come before their parent, so a node with k Child ports takes the k nearest earlier nodes that
// have no parent yet.
TEST(TopologyMap, ChildrenAreTheNearestEarlierNodesWithoutAParent) {
    using fwsim::PortState;
    const PortState c = PortState::Child;
    const PortState p = PortState::Parent;
    const PortState n = PortState::NotConnected;
    struct Case {
        const char* what;
        std::vector<UInt32> selfIds;
        std::vector<UInt16> parents;
    };
    constexpr UInt16 kRoot = TopologyMap::kNoParent;
    // In the branch, node 2 has two Child ports and takes nodes 1 and 0; node 3 has one and takes
    // node 2, as the other two are already taken. In the last case three children are claimed but
    // no earlier node exists: the map is still built, with node 0 as root.
    const Case cases[] = {
        {"a chain", {packet0(0, p, n, n), packet0(1, c, p, n), packet0(2, c, n, n)}, {1, 2, kRoot}},
        {"a root with two leaves", {packet0(0, p, n, n), packet0(1, p, n, n), packet0(2, c, c, n)}, {2, 2, kRoot}},
        {"a branch", {packet0(0, p, n, n), packet0(1, p, n, n), packet0(2, c, c, p), packet0(3, c, n, n)},
         {2, 2, 3, kRoot}},
        {"more children than nodes", {packet0(0, c, c, c)}, {kRoot}},
    };
    for (const Case& t : cases) {
        TopologyMap map{};
        ASSERT_EQ(BuildTopologyMap(t.selfIds.data(), t.selfIds.size(), map), kIOReturnSuccess) << t.what;
        // Must hold before the loop, which indexes the map by the expected list.
        ASSERT_EQ(map.nodeCount, t.parents.size()) << t.what;
        for (std::size_t i = 0; i < t.parents.size(); ++i) EXPECT_EQ(map.nodes[i].parent, t.parents[i]) << t.what;
    }
}

namespace {

// A client whose notification stays in its call until let go, so a clear can come while it runs.
struct Lingering {
    // The flags are atomic because the worker, the clearing thread and the test thread use them.
    // This one tells the test that the call is under way; release lets it end.
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    static void Notify(void* refcon) {
        auto* self = static_cast<Lingering*>(refcon);
        self->entered = true;
        while (!self->release) std::this_thread::yield();
        // Set as the last act of the call, so whoever sees it true knows the callback is through
        // with the object.
        self->finished = true;
    }
};

}  // namespace

TEST(Bus, ClearingANotificationWaitsForItsCallUnderWay) {
    BusOnSim sim(TestNode{});
    ASSERT_EQ(sim.bus->Open(), kIOReturnSuccess);
    Lingering lingering;
    ASSERT_EQ(sim.bus->SetBusResetNotify(&Lingering::Notify, &lingering), kIOReturnSuccess);
    sim.resetBus();
    // Not advanceMs: the worker is kept busy by the notification and cannot settle.
    platform::Clock::advanceUs((kFirstTryMs + kRetryMs) * 1000);
    while (!lingering.entered) std::this_thread::yield();

    std::atomic<bool> cleared{false};
    bool finishedWhenCleared = false;
    // Needs a thread of its own: the clear is expected to block until release is set, and that is
    // done by the test thread.
    std::thread clearer([&] {
        EXPECT_EQ(sim.bus->ClearBusResetNotify(&Lingering::Notify, &lingering), kIOReturnSuccess);
        // Read right after the clear returns. It must be true already, because a client may
        // destroy its refcon object from that moment on.
        finishedWhenCleared = lingering.finished;
        cleared = true;
    });
    // Gives a clear that fails to wait plenty of turns to return. One that does wait cannot finish
    // here, however the threads are scheduled.
    for (int turn = 0; turn < 10'000 && !cleared; ++turn) std::this_thread::yield();
    EXPECT_FALSE(cleared);
    // Has to come before the join: the clear waits for the callback and the callback for this
    // flag, so joining first would hang.
    lingering.release = true;
    clearer.join();
    // A plain bool is enough, as join makes the other thread's write visible here.
    EXPECT_TRUE(finishedWhenCleared);
}
