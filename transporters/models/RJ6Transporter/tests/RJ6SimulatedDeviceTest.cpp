// The simulated RJ6 as a scenario names it and as its firmware leaves it at power-up: every stream at 48000 Hz,
// one MIDI line out, word-clock slave, the output port reporting its role and the LQ6 measuring its word clock.
#include <stdexcept>

#include "RJ6Fixture.h"

using namespace fwsim;

namespace {

SimNetwork rj6Scenario(const char* params) {
    return SimNetwork::fromScenarioText(std::string(R"({"name": "RJ6", "controllers": [{"computer": {"guid": "0x1"},
        "nodes": [{"model": "hb7", "guid": "0x4C7E1500000000E6", "params": )") + params + "}]}]}");
}

}  // namespace

TEST(RJ6SimulatedDevice, AScenarioNamesItByItsProfile) {
    SimNetwork net = rj6Scenario(R"({"profile": "rj6"})");
    const HB7Device& d = net.hb7(1).description();
    EXPECT_EQ(d.tarnModel, 0x0000E6u);
    EXPECT_EQ(d.modelName, "RJ6");
    EXPECT_EQ(d.lq6Count, 1u);
    EXPECT_FALSE(d.firmwarePowerUp.empty());
    EXPECT_THROW(rj6Scenario(R"({"profile": "rj6", "lq6Count": 2})"), std::runtime_error);
}

TEST(RJ6SimulatedDevice, PowersUpWithItsFirmwaresDefaults) {
    SimNetwork net = SimNetwork::withComputerAnd(HB7Device::rj6());
    HB7DeviceModel& d = net.hb7(1);
    EXPECT_EQ(d.outputPort(), 0x0C) << "word-clock slave, reported in bit 3";
    EXPECT_EQ(d.hb7Register(36), 1) << "one MIDI line out";
    EXPECT_EQ(d.hb7Register(24), 1);
    EXPECT_EQ(d.lq6Register(0, 53), 0x02) << "transmitting at 48000 Hz";
    for (UInt32 fifo = 0; fifo < 32; ++fifo) EXPECT_EQ(d.lq6Register(0, 259 + 8 * fifo), 0x02) << fifo;
}

// The LQ6 measures the word clock of its transmit rate, so the rate the transporter measures follows a change.
TEST_F(RJ6Fixture, TheMeasuredRateFollowsTheTransmitRate) {
    start();
    EXPECT_EQ(read("ActualSFC"), "48000");
    for (UInt32 rate : {96000u, 44100u, 88200u}) {
        ASSERT_EQ(transporter->SetSFC(false, 1, rate, false), noErr) << rate;
        UInt32 actual = 0;
        ASSERT_EQ(transporter->GetActualSFC(&actual), noErr) << rate;
        EXPECT_EQ(actual, rate);
    }
}
