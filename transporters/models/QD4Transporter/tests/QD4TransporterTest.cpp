// The claim of a QD4: the stream layout, what the device shows at power-up, and the QD4 in scenarios.
#include <string>

#include "QD4Fixture.h"
#include "fwsim/devices/hb7/FirmwarePowerUp.h"
#include "fwsim/scenario/ScenarioLoader.h"

TEST_F(QD4Fixture, ClaimsTheDeviceWithItsStreamLayout) {
    start();
    EXPECT_EQ(transporter->GetNumOutputStreams(), 2u);
    EXPECT_EQ(transporter->GetNumInputStreams(), 23u);
    EXPECT_EQ(transporter->GetNumHB7InputStreams(), 5u);
}

// A QD4 fresh from power-up transmits its MIDI line and 24 channels at 400 Mbit/s and 48000 Hz, so both its
// streams need bandwidth; its LQ6 measures the rate it runs at.
TEST_F(QD4Fixture, AtPowerUpBothStreamsCanTransmitAndTheMeasuredRateFollowsTheRate) {
    start();
    const struct {
        UInt32 id;
        UInt32 sequences;
    } streams[] = {{0, 1}, {1, 24}};
    for (const auto& s : streams) {
        UInt32 speed = 0, sequences = 0, rate = 0, bandwidth = 0;
        ASSERT_EQ(transporter->GetOutputSpeed(s.id, &speed, false), noErr);
        ASSERT_EQ(transporter->GetOutputNumSequences(s.id, &sequences, false), noErr);
        ASSERT_EQ(transporter->GetSFC(false, s.id, &rate, false), noErr);
        ASSERT_EQ(transporter->GetOutputBandwidth(s.id, &bandwidth, false), noErr);
        EXPECT_EQ(speed, 400u) << s.id;
        EXPECT_EQ(sequences, s.sequences) << s.id;
        EXPECT_EQ(rate, 48000u) << s.id;
        EXPECT_GT(bandwidth, 0u) << s.id;
    }
    for (UInt32 rate : {48000u, 96000u, 44100u, 88200u}) {
        ASSERT_EQ(transporter->SetSFC(false, 1, rate, false), noErr);
        UInt32 measured = 0;
        ASSERT_EQ(transporter->GetActualSFC(&measured), noErr);
        EXPECT_EQ(measured, rate);
    }
}

TEST(QD4Scenario, TheQD4ProfileBuildsAQD4AndKeepsItsOneChip) {
    const char json[] = R"({"controllers": [{"computer": {"guid": "0x1"}, "nodes": [
        {"model": "hb7", "guid": "0x4C7E1500000000D4", "params": {"profile": "qd4"}}]}]})";
    fwsim::SimNetwork net = fwsim::SimNetwork::fromScenarioText(json);
    fwsim::HB7DeviceModel& qd4 = net.hb7(1);
    EXPECT_EQ(qd4.description().tarnModel, 0x0000D4u);
    EXPECT_EQ(qd4.description().modelName, "QD4");
    EXPECT_EQ(qd4.lq6Register(0, fwsim::firmware::kLQ6TxFDF), fwsim::firmware::kFDF48000);
    qd4.refuseOutputPortLock(true);  // the QD4's output port takes locks

    for (const char* params : {R"({"profile": "qd4", "lq6Count": 2})", R"({"profile": "qd4", "board": "drq3"})"}) {
        const std::string text = std::string(R"({"controllers": [{"computer": {"guid": "0x1"}, "nodes": [)") +
                                 R"({"model": "hb7", "guid": "0x2", "params": )" + params + "}]}]}";
        fwsim::ScenarioLoad load = fwsim::loadScenarioText(text, "qd4.json");
        EXPECT_EQ(load.network, nullptr) << params;
        EXPECT_NE(load.error.find("profile qd4"), std::string::npos) << load.error;
    }
}
