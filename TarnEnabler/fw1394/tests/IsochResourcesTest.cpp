// Isochronous channels and bandwidth, as the resource manager's registers and lock traffic show them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>

#include "C1394Bus.h"
#include "FireWireTestStack.h"
#include "TarnStatus.h"

namespace {

using fwsim::FaultRule;
using fwsim::TestNode;
using fwsim::TransactionLog;
namespace traffic = fwsim::traffic;

// The resource manager's registers: HI covers channels 0 to 31 and LO channels 32 to 63, where a
// set bit means a free channel.
constexpr UInt64 kHi = fwsim::kChannelsAvailableHiOffset;
constexpr UInt64 kLo = fwsim::kChannelsAvailableLoOffset;
constexpr UInt64 kBandwidth = fwsim::kBandwidthAvailableOffset;

class IsochResourcesTest : public ::testing::Test {
protected:
    C1394Bus& bus() { return stack.bus(); }
    UInt32 generation() { return net.bus().generation(); }
    // The resource manager is the last node; what the computer sent it, the snapshot's BUS_MANAGER_ID read aside.
    TransactionLog irmTraffic() {
        TransactionLog log = fw1394test::FromComputer(net.node(2).log());
        std::erase(log, traffic::readQuadlet(fwsim::kBusManagerIdOffset));
        return log;
    }
    // Drops what the node has logged so far, so that a test can compare only the traffic of the
    // calls that follow.
    void clearTraffic() { net.node(2).clearLog(); }

    // Declared before the stack, which attaches to the network that already exists. Node 2, the
    // last one, is the resource manager.
    fwsim::SimNetwork net = fwsim::SimNetwork::withComputerAnd(TestNode{}, TestNode{});
    fw1394test::FireWireStack stack;
};

TEST_F(IsochResourcesTest, AllocatingChannel5ClearsItsBitAndReleasingSetsIt) {
    EXPECT_EQ(bus().AllocateChannel(5, generation()), noErr);
    // Channel 0 is the top bit, so channel 5 is bit 31 - 5 = 26: 0xFFFFFFFF less 0x04000000 is
    // 0xFBFFFFFF.
    EXPECT_EQ(net.irm().channelsAvailableHi(), 0xFBFFFFFFu);
    // The read already shows the bit cleared, so the call fails without sending a lock.
    EXPECT_EQ(bus().AllocateChannel(5, generation()), kFWChannelNotFreeErr);
    EXPECT_EQ(bus().ReleaseChannel(5, generation()), noErr);
    EXPECT_EQ(net.irm().channelsAvailableHi(), 0xFFFFFFFFu);
    // Releasing a channel that is already free succeeds after one read and changes nothing.
    EXPECT_EQ(bus().ReleaseChannel(5, generation()), noErr);
    EXPECT_EQ(bus().AllocateChannel(40, generation()), noErr);
    // Channel 40 is in LO at bit 31 - (40 - 32) = 23, which leaves 0xFF7FFFFF.
    EXPECT_EQ(net.irm().channelsAvailableLo(), 0xFF7FFFFFu);
    EXPECT_EQ(irmTraffic(), (TransactionLog{traffic::readQuadlet(kHi), traffic::lock(kHi, 0xFFFFFFFF, 0xFBFFFFFF),
                                            traffic::readQuadlet(kHi),
                                            traffic::readQuadlet(kHi), traffic::lock(kHi, 0xFBFFFFFF, 0xFFFFFFFF),
                                            traffic::readQuadlet(kHi),
                                            traffic::readQuadlet(kLo), traffic::lock(kLo, 0xFFFFFFFF, 0xFF7FFFFF)}));
    // Channels run from 0 to 63.
    EXPECT_EQ(bus().AllocateChannel(64, generation()), kIOReturnBadArgument);
}

TEST_F(IsochResourcesTest, AnyChannelTakesTheLowestFreeOne) {
    // Takes 0 to 31, then 34 to 63, then 32. Only channel 33 is left, which is bit 30 of LO.
    std::vector<UInt8> taken(32);
    std::iota(taken.begin(), taken.end(), UInt8{0});
    for (UInt8 c = 34; c < 64; ++c) taken.push_back(c);
    taken.push_back(32);
    net.irm().setPreallocated(taken, 0);  // HI = 0, LO = 0x40000000
    UInt32 channel = 0xFFFFFFFF;
    // The call prints its result, and that text is checked as well as the status.
    testing::internal::CaptureStdout();
    EXPECT_EQ(bus().AllocateChannel(&channel, generation()), noErr);
    EXPECT_EQ(channel, 33u);
    EXPECT_EQ(bus().AllocateChannel(&channel, generation()), kFWNoChannelFreeErr);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("C1394Bus::AllocateChannel Chan 33 Result 0\n"), std::string::npos);
    // The failed call leaves the caller's variable alone, so its message still names channel 33
    // from the call before.
    EXPECT_NE(out.find("C1394Bus::AllocateChannel Chan 33 Result -4183\n"), std::string::npos);
    EXPECT_EQ(channel, 33u);
    // HI is read first, and LO only because HI has no free bit. The second call reads both, finds
    // them empty and sends no lock.
    EXPECT_EQ(irmTraffic(), (TransactionLog{traffic::readQuadlet(kHi), traffic::readQuadlet(kLo),
                                            traffic::lock(kLo, 0x40000000, 0), traffic::readQuadlet(kHi),
                                            traffic::readQuadlet(kLo)}));
}

TEST_F(IsochResourcesTest, StaleGenerationIsRefusedBeforeAnyLock) {
    const UInt32 stale = generation();
    net.resetBus();
    // Lets the stack handle the reset first. The log is cleared after that, so traffic caused by
    // the reset is not taken for that of the calls below.
    fw1394test::PumpRunLoop();
    clearTraffic();
    UInt32 channel = 0;
    UInt32 low = 0, high = 0;
    EXPECT_EQ(bus().AllocateChannel(3, stale), kFWGenerationErr);
    EXPECT_EQ(bus().AllocateChannel(&channel, stale), kFWGenerationErr);
    EXPECT_EQ(bus().ReleaseChannel(3, stale), kFWGenerationErr);
    EXPECT_EQ(bus().GetChannelsAvailableRegister(&low, &high, stale), kFWGenerationErr);
    // The bandwidth calls report a stale generation with a different status from the channel
    // calls.
    EXPECT_EQ(bus().AllocateBandwidth(10, stale), kTarnStaleBandwidthGeneration);
    EXPECT_EQ(bus().ReleaseBandwidth(10, stale), kTarnStaleBandwidthGeneration);
    EXPECT_TRUE(irmTraffic().empty());
}

TEST_F(IsochResourcesTest, RegistersAreReadIntoTheRightHalves) {
    // Channel 0 is the top bit of HI and channel 63 the lowest bit of LO, so swapped halves would
    // show up at once. The 15 units leave 4915 - 15 = 4900.
    net.irm().setPreallocated({0, 63}, 15);
    UInt32 low = 0, high = 0;
    EXPECT_EQ(bus().GetChannelsAvailableRegister(&low, &high, generation()), noErr);
    EXPECT_EQ(high, 0x7FFFFFFFu);
    EXPECT_EQ(low, 0xFFFFFFFEu);
    UInt64 channels = 0;
    UInt32 at = 0;
    EXPECT_EQ(bus().GetChannelsAvailable(&channels, &at), noErr);
    // HI forms the upper 32 bits, so channel 0 is the top bit of the 64-bit value.
    EXPECT_EQ(channels, 0x7FFFFFFF'FFFFFFFEull);
    EXPECT_EQ(at, generation());
    UInt32 units = 0;
    EXPECT_EQ(bus().GetBandwidthAvailable(&units, &at), noErr);
    EXPECT_EQ(units, 4900u);
}

TEST_F(IsochResourcesTest, BandwidthIsTakenAndGivenBackButNeverBeyondAFreshBus) {
    EXPECT_EQ(bus().AllocateBandwidth(100, generation()), noErr);
    EXPECT_EQ(net.irm().bandwidthAvailable(), 4815u);
    // 4815 + 300 would be 5115; the release stops at 4915, the amount on a fresh bus, and still
    // returns noErr.
    EXPECT_EQ(bus().ReleaseBandwidth(300, generation()), noErr);
    EXPECT_EQ(net.irm().bandwidthAvailable(), 4915u);
    clearTraffic();
    EXPECT_EQ(bus().ReleaseBandwidth(50, generation()), noErr);  // nothing to give back: no lock at all
    EXPECT_EQ(irmTraffic(), (TransactionLog{traffic::readQuadlet(kBandwidth)}));
}

TEST_F(IsochResourcesTest, NotEnoughBandwidthChangesNothing) {
    // Leaves 80 units, fewer than the 100 requested below.
    net.irm().setPreallocated({}, 4915 - 80);
    clearTraffic();
    EXPECT_EQ(bus().AllocateBandwidth(100, generation()), kIOReturnNoBandwidth);
    EXPECT_EQ(net.irm().bandwidthAvailable(), 80u);
    // The shortage is seen in the value read, so no lock is sent.
    EXPECT_EQ(irmTraffic(), (TransactionLog{traffic::readQuadlet(kBandwidth)}));
}

TEST_F(IsochResourcesTest, SwapLostToAnotherClientIsRetriedAndAppliedOnce) {
    // Another client takes 10 units just before our first swap.
    net.faults().add(
        FaultRule::loseCompareSwap([](UInt64 v) { return v - 10; }).onNode(net.node(2).guid()).at(kBandwidth));
    // The first swap expects 4915 but finds 4905 and loses. The call reads again and swaps 4905
    // for 4805, so the 100 units are taken from the new value and only once.
    EXPECT_EQ(bus().AllocateBandwidth(100, generation()), noErr);
    EXPECT_EQ(net.irm().bandwidthAvailable(), 4915u - 10 - 100);
    EXPECT_EQ(irmTraffic(), (TransactionLog{traffic::readQuadlet(kBandwidth), traffic::lock(kBandwidth, 4915, 4815),
                                            traffic::readQuadlet(kBandwidth), traffic::lock(kBandwidth, 4905, 4805)}));
}

TEST_F(IsochResourcesTest, ContentionWithoutEndGivesUpBusyAfterFiveSwaps) {
    struct Case {
        const char* name;
        UInt64 offset;
        std::function<OSStatus()> call;
    };
    const Case cases[] = {
        {"allocate bandwidth", kBandwidth, [&] { return bus().AllocateBandwidth(1, generation()); }},
        {"allocate channel", kHi, [&] { return bus().AllocateChannel(7, generation()); }},
        {"release channel", kLo, [&] { return bus().ReleaseChannel(40, generation()); }},
    };
    // Channel 40 must be taken, or releasing it would succeed after a single read and never reach
    // a swap.
    net.irm().setPreallocated({40}, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the rule of the previous case, which would otherwise stay in force at its own
        // register.
        net.faults().clear();
        // The other client keeps toggling a bit no one asked for.
        net.faults().add(FaultRule::loseCompareSwap([](UInt64 v) { return v ^ 1; }).at(c.offset).always());
        clearTraffic();
        // Toggling bit 0 makes every expected value out of date. It touches neither channel 7 in
        // HI nor channel 40 in LO, so the request still makes sense on each try and only the limit
        // on tries ends the loop.
        EXPECT_EQ(c.call(), kIOReturnBusy);
        const TransactionLog ours = irmTraffic();
        // Five rounds of one read and one lock each.
        EXPECT_EQ(ours.size(), 10u);
        EXPECT_EQ(std::count_if(ours.begin(), ours.end(),
                                [](const fwsim::LoggedTransaction& t) { return t.kind == fwsim::TxKind::Lock32; }),
                  5);
    }
}

}  // namespace
