// The resource manager's registers as the bus object reads and swaps them: the lock traffic the IRM node sees.
#include <algorithm>
#include <numeric>
#include <set>
#include <thread>

#include "BusFixture.h"
#include "FireWireStatus.h"

using namespace tarnasync;
using namespace tarnasync::test;
using fwsim::FaultRule;
using fwsim::TestNode;
using fwsim::TransactionLog;
namespace traffic = fwsim::traffic;

namespace {

// Checks channel and bandwidth calls by comparing the exact reads and locks that reach the
// resource manager's node. The fixture opens the bus object and then clears that node's log, so
// the expected lists begin with a test's own calls. An allocation or release reads the register
// and then swaps in a changed value computed from what it read; a swap that loses to another node
// starts over with a new read. A set bit means a free channel, and the bandwidth register holds
// the units still free.
constexpr UInt64 kHi = fwsim::kChannelsAvailableHiOffset;
constexpr UInt64 kLo = fwsim::kChannelsAvailableLoOffset;
constexpr UInt64 kBandwidth = fwsim::kBandwidthAvailableOffset;
constexpr UInt8 kIrm = 2;  // the last contender

class IsochResources : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp keeps the test body from running on a bus object that did not
        // open.
        ASSERT_EQ(sim.bus->Open(), kIOReturnSuccess);
        sim.net.node(kIrm).clearLog();
    }
    TransactionLog irmTraffic() { return sim.fromComputer(kIrm); }

    // Two test nodes after the computer make node 2 the last one; kIrm depends on this number and
    // has to change with it.
    BusOnSim sim{TestNode{}, TestNode{}};
};

}  // namespace

TEST_F(IsochResources, EachChannelIsItsOwnBitOfHiOrLo) {
    struct Case {
        UInt32 channel;
        UInt64 offset;
        UInt32 after;
    };
    // Channel 0 is the top bit of HI and 31 its lowest; 32 and 63 are the same two bits of LO. The
    // cases therefore cover both ends of both registers.
    for (const Case& c : {Case{0, kHi, 0x7FFF'FFFF}, Case{31, kHi, 0xFFFF'FFFE}, Case{32, kLo, 0x7FFF'FFFF},
                          Case{63, kLo, 0xFFFF'FFFE}}) {
        sim.net.node(kIrm).clearLog();
        EXPECT_EQ(sim.bus->AllocateChannel(c.channel, sim.generation()), kIOReturnSuccess) << c.channel;
        EXPECT_EQ(sim.bus->AllocateChannel(c.channel, sim.generation()), kFWChannelNotFreeErr) << c.channel;
        EXPECT_EQ(sim.bus->ReleaseChannel(c.channel, sim.generation()), kIOReturnSuccess) << c.channel;
        EXPECT_EQ(sim.bus->ReleaseChannel(c.channel, sim.generation()), kIOReturnSuccess) << c.channel;
        // Four calls give six transactions. The first allocation reads and locks; the second finds
        // the bit clear and stops after its read. The first release reads and locks; the second
        // finds the bit already set and succeeds without a lock.
        EXPECT_EQ(irmTraffic(), (TransactionLog{traffic::readQuadlet(c.offset),
                                                traffic::lock(c.offset, 0xFFFF'FFFF, c.after),
                                                traffic::readQuadlet(c.offset), traffic::readQuadlet(c.offset),
                                                traffic::lock(c.offset, c.after, 0xFFFF'FFFF),
                                                traffic::readQuadlet(c.offset)}))
            << c.channel;
    }
    UInt64 mask = 0;
    EXPECT_EQ(sim.bus->GetChannelsAvailable(&mask, nullptr), kIOReturnSuccess);
    EXPECT_EQ(mask, ~UInt64{0});
}

TEST_F(IsochResources, AnyChannelIsTheLowestFree) {
    std::vector<UInt8> taken(64);
    std::iota(taken.begin(), taken.end(), UInt8{0});
    // Channel 47 is the one left free. It is number 15 in LO, counted from the top, so bit 16
    // remains, which is 0x00010000.
    std::erase(taken, UInt8{47});
    sim.net.irm().setPreallocated(taken, 0);  // HI 0, LO 0x00010000
    UInt32 channel = 99;
    EXPECT_EQ(sim.bus->AllocateChannel(&channel, sim.generation()), kIOReturnSuccess);
    EXPECT_EQ(channel, 47u);
    EXPECT_EQ(sim.net.irm().channelsAvailableLo(), 0u);
    EXPECT_EQ(sim.bus->AllocateChannel(&channel, sim.generation()), kFWNoChannelFreeErr);
    // HI is searched before LO, and the lock goes to the register with the free bit. The second
    // call reads both, finds them empty and gives up without a lock.
    EXPECT_EQ(irmTraffic(), (TransactionLog{traffic::readQuadlet(kHi), traffic::readQuadlet(kLo),
                                            traffic::lock(kLo, 0x0001'0000, 0), traffic::readQuadlet(kHi),
                                            traffic::readQuadlet(kLo)}));
}

TEST_F(IsochResources, BandwidthShortByOneUnitIsRefusedAndChangesNothing) {
    // The second argument is the number of units already taken: out of 4915 this leaves 99, one
    // short of the request below.
    sim.net.irm().setPreallocated({}, 4915 - 99);
    EXPECT_EQ(sim.bus->AllocateBandwidth(100, sim.generation()), kIOReturnNoBandwidth);
    EXPECT_EQ(sim.net.irm().bandwidthAvailable(), 99u);
    EXPECT_EQ(sim.bus->AllocateBandwidth(99, sim.generation()), kIOReturnSuccess);
    // The 99 units are gone by now, so the register goes from 0 to 20.
    EXPECT_EQ(sim.bus->ReleaseBandwidth(20, sim.generation()), kIOReturnSuccess);
    UInt32 units = 0;
    EXPECT_EQ(sim.bus->GetBandwidthAvailable(&units, nullptr), kIOReturnSuccess);
    EXPECT_EQ(units, 20u);
    // The lone read at the start is the refused request for 100 units, which ends before a lock;
    // the last read is GetBandwidthAvailable.
    EXPECT_EQ(irmTraffic(), (TransactionLog{traffic::readQuadlet(kBandwidth), traffic::readQuadlet(kBandwidth),
                                            traffic::lock(kBandwidth, 99, 0), traffic::readQuadlet(kBandwidth),
                                            traffic::lock(kBandwidth, 0, 20), traffic::readQuadlet(kBandwidth)}));
}

TEST_F(IsochResources, ASwapLostToAnotherNodeIsTriedAgainOnTheFreshValue) {
    // Another node takes channel 0 between our read and our swap.
    sim.net.faults().add(
        FaultRule::loseCompareSwap([](UInt64 v) { return v & ~UInt64{0x8000'0000}; }).at(kHi).repeat(1));
    UInt32 channel = 99;
    EXPECT_EQ(sim.bus->AllocateChannel(&channel, sim.generation()), kIOReturnSuccess);
    // The first swap expected 0xFFFFFFFF but the register had become 0x7FFFFFFF. The new read
    // shows channel 0 gone, so the lowest free channel is now 1 and 0x3FFFFFFF is stored.
    EXPECT_EQ(channel, 1u);
    EXPECT_EQ(sim.net.irm().channelsAvailableHi(), 0x3FFF'FFFFu);
    EXPECT_EQ(irmTraffic(), (TransactionLog{traffic::readQuadlet(kHi), traffic::lock(kHi, 0xFFFF'FFFF, 0x7FFF'FFFF),
                                            traffic::readQuadlet(kHi), traffic::lock(kHi, 0x7FFF'FFFF, 0x3FFF'FFFF)}));

    // Here the other node takes 7 units in between. The retry subtracts from 4908 rather than 4915
    // and leaves 4808; reusing the old value would have handed those 7 units out twice.
    sim.net.faults().add(FaultRule::loseCompareSwap([](UInt64 v) { return v - 7; }).at(kBandwidth).repeat(1));
    EXPECT_EQ(sim.bus->AllocateBandwidth(100, sim.generation()), kIOReturnSuccess);
    EXPECT_EQ(sim.net.irm().bandwidthAvailable(), 4915u - 7 - 100);
}

TEST_F(IsochResources, AGenerationFromBeforeTheLastResetIsRefused) {
    const UInt32 stale = sim.generation();
    sim.resetBus();
    advanceMs(kFirstTryMs + kRetryMs);
    // Cleared after the clock has moved on, so that traffic following the reset does not count
    // against the refused calls.
    sim.net.node(kIrm).clearLog();
    UInt32 channel = 0;
    EXPECT_EQ(sim.bus->AllocateChannel(UInt32{5}, stale), kBusResetStatus);
    EXPECT_EQ(sim.bus->AllocateChannel(&channel, stale), kBusResetStatus);
    EXPECT_EQ(sim.bus->ReleaseChannel(5, stale), kBusResetStatus);
    EXPECT_EQ(sim.bus->AllocateBandwidth(10, stale), kBusResetStatus);
    EXPECT_EQ(sim.bus->ReleaseBandwidth(10, stale), kBusResetStatus);
    // The stale generation is noticed before a transaction goes out, so the new generation's
    // registers are left alone.
    EXPECT_EQ(irmTraffic(), TransactionLog{});
    // The same request passes with the current generation, which shows that the stale number was
    // the reason for the refusal.
    EXPECT_EQ(sim.bus->AllocateChannel(UInt32{5}, sim.generation()), kIOReturnSuccess);
}

TEST_F(IsochResources, TwoClientsRacingForChannelsNeverGetTheSameOne) {
    // A second bus object on the same controller allocates from another thread at the same time.
    C1394Bus other(sim.interface.get(), sim.bus->GetBusOID());
    ASSERT_EQ(other.Open(), kIOReturnSuccess);
    std::vector<UInt32> mine;
    std::vector<UInt32> theirs;
    const auto take = [this](C1394Bus& bus, std::vector<UInt32>& got) {
        // Two clients with 32 attempts apiece make 64, exactly the number of channels, so one
        // failed attempt on either side shows in the total.
        for (int i = 0; i < 32; ++i) {
            UInt32 channel = 0;
            if (bus.AllocateChannel(&channel, sim.generation()) == kIOReturnSuccess) got.push_back(channel);
        }
    };
    // The threads fill separate vectors, which therefore need no lock; theirs is read after
    // join().
    std::thread racer([&] { take(other, theirs); });
    take(*sim.bus, mine);
    racer.join();
    std::set<UInt32> all(mine.begin(), mine.end());
    all.insert(theirs.begin(), theirs.end());
    // The total shows that no attempt failed, the set that no channel was given out twice. Both
    // are needed: a channel granted to both clients would still count twice in the total.
    EXPECT_EQ(mine.size() + theirs.size(), 64u);
    EXPECT_EQ(all.size(), 64u);
    EXPECT_EQ(sim.net.irm().channelsAvailableHi(), 0u);
    EXPECT_EQ(sim.net.irm().channelsAvailableLo(), 0u);
}

TEST_F(IsochResources, ReadsTheBusManagerAndRefusesAMissingBroadcastChannel) {
    // Starts at a value that differs from a real manager's ID, so an output left unwritten is
    // noticed.
    UInt16 manager = 0xFFFF;
    UInt32 generation = 0;
    EXPECT_EQ(sim.bus->GetBusManagerNodeID(&manager, &generation), kIOReturnSuccess);
    EXPECT_EQ(manager, sim.net.irm().busManagerId());
    EXPECT_EQ(generation, sim.generation());
    // This IRM does not implement BROADCAST_CHANNEL: its address error comes back.
    UInt32 value = 0;
    EXPECT_EQ(sim.bus->GetBroadcastChannel(&value, nullptr), kIOFireWireAddressError);
}
