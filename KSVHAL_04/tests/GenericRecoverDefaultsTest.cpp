// Back to the factory settings on the simulated KSV device: the factory-set request, the polls while the
// device is busy, the reboot that takes it off the bus and the claim it forgets; and a device that stays busy.
#include <vector>

#include "KsvTransporterFixture.h"
#include "MacErrors.h"

using namespace fwsim;
using namespace fwsim::traffic;

namespace {

constexpr UInt64 app(UInt32 offset) { return ksv::spaceAddress(ksv::kNodeApplicationSpace, offset); }
constexpr UInt64 kFactorySet = app(ksv::kFactorySetRegister);
const std::vector<UInt8> kRequest = {0, 0, 0, 1};

// What every request starts with: where the node-application space is, where its factory-set register is,
// the area's size, the register's state, the request.
TransactionLog requestTraffic() {
    return {readBlock(ksv::windowAddress(0x18), 4), readBlock(app(ksv::kFactorySetOffset), 4),
            readBlock(app(ksv::kFactorySetAreaSize), 4), readBlock(kFactorySet, 4), writeBlock(kFactorySet, kRequest)};
}

using GenericRecoverDefaults = KsvTransporterFixture;

TEST_F(GenericRecoverDefaults, PollsWhileBusyThenRebootsTheDeviceWhichForgetsTheClaim) {
    startClaimed(KsvDevice{.factoryBusyReads = 2});
    const UInt64 guid = sim().net.node(1).guid();
    const UInt32 generation = sim().net.bus().generation();
    const UInt64 from = platform::Clock::nowMs();

    EXPECT_EQ(t().RecoverDefaultParameters(), noErr);
    // Two waits while busy, one until the bus generation moved: the device has left the bus.
    EXPECT_EQ(msSince(from), 3000u);
    EXPECT_EQ(sim().net.bus().generation(), generation + 1);
    EXPECT_EQ(sim().net.bus().nodeByGuid(guid), nullptr);
    EXPECT_FALSE(t().IsUnderControl());
    // It joins again after its reboot time, unclaimed.
    sim().net.advanceMs(500);
    ASSERT_NE(sim().net.bus().nodeByGuid(guid), nullptr);
    EXPECT_EQ(sim().net.bus().generation(), generation + 2);

    TransactionLog expected = requestTraffic();
    for (int poll = 0; poll < 3; ++poll) expected.push_back(readBlock(kFactorySet, 4));  // busy, busy, ready
    expected.push_back(readBlock(ksv::windowAddress(0x10), 4));
    expected.push_back(writeQuadlet(ksv_at::nc(ksv::kReboot), ksv::kRebootKey));
    EXPECT_EQ(dev().log(), expected);
    EXPECT_EQ(dev().rebootCount(), 1u);
    EXPECT_EQ(dev().enablerAddress(), ksv::kFreeEnablerAddress);
    EXPECT_EQ(dev().quadlet(ksv::kSpaces[ksv::kNodeApplicationSpace].offset + ksv::kFactorySetRegister),
              ksv::kFactoryReady);
}

TEST_F(GenericRecoverDefaults, ADeviceThatStaysBusyIsGivenUpOnAfterThirtyWaitsAndKeepsRunning) {
    startClaimed(KsvDevice{.factoryBusyReads = 1000});
    const UInt32 generation = sim().net.bus().generation();
    const UInt64 from = platform::Clock::nowMs();

    EXPECT_EQ(t().RecoverDefaultParameters(), -9074);

    TransactionLog expected = requestTraffic();
    for (int poll = 0; poll <= 30; ++poll) expected.push_back(readBlock(kFactorySet, 4));
    EXPECT_EQ(dev().log(), expected);
    EXPECT_EQ(msSince(from), 30'000u);
    EXPECT_EQ(dev().rebootCount(), 0u);
    EXPECT_EQ(sim().net.bus().generation(), generation);
    EXPECT_TRUE(t().IsUnderControl());
}

}  // namespace
