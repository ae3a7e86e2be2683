// A QD4 in a studio, end to end: the enabler finds the simulated QD4, loads the QD4Transporter bundle for it by
// its unit keys and claims it; the user connects it to the computer and to a test device both ways, changes the
// rate to 96000 and back, makes it the word-clock master, and the service saves the configuration and applies it
// again.
#include <string>
#include <vector>

#include "ServiceNetworkFixture.h"
#include "fwsim/devices/hb7/FirmwarePowerUp.h"

using namespace fwsim;

namespace tarn_test {
namespace {

constexpr UInt64 kQD4 = 0x4C7E1500000000D4ull;
constexpr UInt32 kQD4Node = 1;
// The output-port bit a word-clock master holds, and the IEC 61883-6 frequency codes of the rates used here.
constexpr UInt8 kPortMaster = 0x20;
constexpr UInt8 kFDF48000 = 2, kFDF96000 = 4;

class QD4Studio : public ServiceNetworkFixture {
protected:
    void SetUp() override {
        HB7Device description = HB7Device::qd4();
        description.guid = kQD4;
        start(SimNetwork::withComputerAnd(description, TestNode{.guid = kGuidA}));
        qd4 = device(kQD4);
        node = device(kGuidA);
        ASSERT_NE(qd4, nullptr);
        ASSERT_NE(node, nullptr);
    }
    HB7DeviceModel& dev() { return net().hb7(kQD4Node); }
    // The frequency code the QD4's audio transmitter sends at.
    UInt8 transmitRate() { return dev().lq6Register(0, fwsim::firmware::kLQ6TxFDF) & 0x07; }

    VelmorTarn::ITarnDevice* qd4 = nullptr;
    VelmorTarn::ITarnDevice* node = nullptr;
};

TEST_F(QD4Studio, TheEnablerDrivesTheQD4ThroughItsBundle) {
    EXPECT_NE(dev().enablerAddress() >> 48, 0xFFFFu);  // claimed
    std::string order;
    qd4->getHALProperty("inputConnectionOrder", order);
    EXPECT_EQ(order, "AM");
    std::vector<unsigned int> outputs;
    qd4->getPlugIds(false, kPlugTypeAudio, outputs);
    EXPECT_EQ(outputs.size(), 24u);
}

TEST_F(QD4Studio, ASavedConfigurationWithRateChangesIsAppliedAgain) {
    plug(qd4, kOut, kPlugTypeAudio, 0)->connect(plug(node, kIn, kPlugTypeAudio, 0), false);
    plug(node, kOut, kPlugTypeAudio, 0)->connect(plug(qd4, kIn, kPlugTypeAudio, 1), false);
    connectToComputer(plug(qd4, kOut, kPlugTypeAudio, 1), "From QD4");
    connectFromComputer(plug(qd4, kIn, kPlugTypeAudio, 0), "To QD4");
    // The test device follows the QD4's word clock.
    plug(qd4, kOut, kPlugTypeWordClock)->connect(plug(node, kIn, kPlugTypeWordClock), false);
    const std::set<Connection> patched = connections();
    ASSERT_EQ(patched.size(), 5u);

    busManager().setSampleRate(96000);
    EXPECT_EQ(qd4->getSampleRate(), 96000u);
    EXPECT_EQ(transmitRate(), kFDF96000);
    busManager().setSampleRate(48000);
    EXPECT_EQ(qd4->getSampleRate(), 48000u);
    EXPECT_EQ(transmitRate(), kFDF48000);
    EXPECT_EQ(connections(), patched);
    // The QD4's bandwidth requests for its MIDI and audio streams.
    const UInt16 requests[2] = {dev().bandwidthRequest(0), dev().bandwidthRequest(1)};
    EXPECT_NE(requests[0], 0u);
    EXPECT_NE(requests[1], 0u);

    service().saveLastConfiguration();
    service().disconnectAll();
    EXPECT_FALSE(anyConnection());
    service().loadLastConfiguration();

    EXPECT_EQ(connections(), patched);
    EXPECT_EQ(qd4->getSampleRate(), 48000u);
    EXPECT_EQ(dev().txControl(), 1);  // the QD4 transmits again
    EXPECT_EQ(dev().bandwidthRequest(0), requests[0]);
    EXPECT_EQ(dev().bandwidthRequest(1), requests[1]);
    EXPECT_EQ(dev().outputPort() & kPortMaster, kPortMaster);
}

// Saved at 96000 with the QD4 as the clock master or following the test device's clock; the rate is back at
// 48000 before the apply. A master is saved at the rate it measures, which the apply checks again.
TEST_F(QD4Studio, AConfigurationSavedAt96000IsAppliedAtThatRateWhicheverDeviceIsTheClockMaster) {
    for (bool qd4IsMaster : {true, false}) {
        SCOPED_TRACE(qd4IsMaster ? "QD4 master" : "QD4 slave");
        service().disconnectAll();
        busManager().setSampleRate(48000);
        plug(qd4, kOut, kPlugTypeAudio, 2)->connect(plug(node, kIn, kPlugTypeAudio, 0), false);
        plug(node, kOut, kPlugTypeAudio, 0)->connect(plug(qd4, kIn, kPlugTypeAudio, 7), false);
        if (qd4IsMaster)
            plug(qd4, kOut, kPlugTypeWordClock)->connect(plug(node, kIn, kPlugTypeWordClock), false);
        else
            plug(node, kOut, kPlugTypeWordClock)->connect(plug(qd4, kIn, kPlugTypeWordClock), false);
        busManager().setSampleRate(96000);
        const std::set<Connection> patched = connections();
        ASSERT_EQ(patched.size(), 3u);

        service().saveLastConfiguration();
        service().disconnectAll();
        busManager().setSampleRate(48000);
        EXPECT_EQ(transmitRate(), kFDF48000);
        service().loadLastConfiguration();

        EXPECT_EQ(connections(), patched);
        EXPECT_EQ(qd4->getSampleRate(), 96000u);
        EXPECT_EQ(transmitRate(), kFDF96000);
        // The apply gives each device the clock role the configuration holds.
        EXPECT_EQ(dev().outputPort() & kPortMaster, qd4IsMaster ? kPortMaster : 0);
        EXPECT_EQ(dev().txControl(), 1);
    }
}

}  // namespace
}  // namespace tarn_test
