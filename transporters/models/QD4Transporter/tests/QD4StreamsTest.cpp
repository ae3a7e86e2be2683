// The QD4's stream answers and its rate change: the order in which the sides stop and restart, the counts after
// a change to double rate, and the refusals.
#include <string>
#include <vector>

#include "QD4Fixture.h"

namespace {

constexpr UInt32 kAudio = 0;
constexpr UInt32 kMIDI = 1;

std::string inputTypeMask(QD4TestTransporter& t) {
    std::string value;
    EXPECT_EQ(t.GetHALPropertyValue("audioInputChanMask", value), noErr);
    return value;
}

}  // namespace

TEST_F(QD4Fixture, ARateChangeStopsTransmitThenReceiveAndRestartsReceiveFirst) {
    start();
    giveChannels();
    ASSERT_EQ(transporter->Start(true), noErr);
    ASSERT_EQ(transporter->Start(false), noErr);
    transporter->directions.clear();
    ASSERT_EQ(transporter->SetSFC(false, 1, 44100, true), noErr);
    const std::vector<std::string> expected = {"stop tx", "stop rx", "start rx", "start tx"};
    EXPECT_EQ(transporter->directions, expected);
    UInt32 rate = 0;
    ASSERT_EQ(transporter->GetSFC(false, 1, &rate, false), noErr);
    EXPECT_EQ(rate, 44100u);
}

TEST_F(QD4Fixture, AtDoubleRateTheStreamsCarryFewerChannels) {
    start();
    ASSERT_EQ(transporter->SetSFC(false, 1, 96000, false), noErr);
    EXPECT_TRUE(transporter->IsDoubleRate());
    UInt32 n = 99;
    ASSERT_EQ(transporter->GetMaxSequences(false, 1, kAudio, &n), noErr);
    EXPECT_EQ(n, 16u);
    ASSERT_EQ(transporter->GetNumSequences(true, 14, kAudio, &n, false), noErr);
    EXPECT_EQ(n, 1u);
    ASSERT_EQ(transporter->GetNumSequences(true, 15, kAudio, &n, false), noErr);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(inputTypeMask(*transporter), "AAAAAAAAMM");
    ASSERT_EQ(transporter->SetSFC(false, 1, 48000, false), noErr);
    EXPECT_EQ(inputTypeMask(*transporter), "AAAAAAAAAAAAAAAAMM");
}

// Back at a single rate the QD4 offers its whole layout again, selected as at power-up: every channel the double rate
// had no room for comes back, and its transmit stream carries all of them.
TEST_F(QD4Fixture, BackAtASingleRateTheLayoutIsTheOneOfPowerUp) {
    start();
    const auto layout = [&] {
        std::string text;
        for (const char* property : {"audioOutputChanMask", "selOutputChanMask", "audioInputChanMask",
                                     "selInputChanMask"}) {
            std::string value;
            EXPECT_EQ(transporter->GetHALPropertyValue(property, value), noErr) << property;
            text += std::string(property) + "=" + value + " ";
        }
        UInt32 sent = 0;
        EXPECT_EQ(transporter->GetNumSequences(false, 1, kAudio, &sent, false), noErr);
        return text + "sent=" + std::to_string(sent);
    };
    const std::string atPowerUp = layout();
    ASSERT_EQ(atPowerUp, "audioOutputChanMask=AAAAAAAAAAAAAAAAAAAAAAAA selOutputChanMask=XXXXXXXXXXXXXXXXXXXXXXXX "
                         "audioInputChanMask=AAAAAAAAAAAAAAAAMM selInputChanMask=XXXXXXXXXXXXXXXXXX sent=24");
    for (UInt32 doubleRate : {88200u, 96000u}) {
        for (UInt32 singleRate : {48000u, 44100u}) {
            ASSERT_EQ(transporter->SetSFC(false, 1, doubleRate, false), noErr);
            ASSERT_EQ(transporter->SetSFC(false, 1, singleRate, false), noErr);
            EXPECT_EQ(layout(), atPowerUp) << doubleRate << " then " << singleRate;
        }
    }
}

// The person left the QD4's last four outputs and four of its inputs out: its audio transmitter carries 20 channels
// (the data block size the LQ6 sends, IEC 61883-6 DBS, in its register 52). The double rates have room for 16
// outputs and 8 inputs; back at a single rate the channels left out stay out, and the transmitter carries 20 again.
TEST_F(QD4Fixture, BackAtASingleRateTheChannelsThePersonLeftOutStayOut) {
    start();
    constexpr UInt32 kLQ6TxDataBlockSize = 52;
    const auto sent = [&] { return static_cast<UInt32>(device().lq6Register(0, kLQ6TxDataBlockSize)); };
    const std::string outputs = "XXXXXXXXXXXXXXXXXXXX----";
    const std::string inputs = "XXXXXXXXXXXX----XX";
    transporter->SetHALProperty("selOutputChanMask", outputs);
    transporter->SetHALProperty("selInputChanMask", inputs);
    ASSERT_EQ(sent(), 20u);
    for (UInt32 doubleRate : {88200u, 96000u}) {
        for (UInt32 singleRate : {48000u, 44100u}) {
            SCOPED_TRACE(std::to_string(doubleRate) + " then " + std::to_string(singleRate));
            ASSERT_EQ(transporter->SetSFC(false, 1, doubleRate, false), noErr);
            EXPECT_EQ(sent(), 16u);
            ASSERT_EQ(transporter->SetSFC(false, 1, singleRate, false), noErr);
            EXPECT_EQ(sent(), 20u);
            EXPECT_EQ(read("selOutputChanMask"), outputs);
            EXPECT_EQ(read("selInputChanMask"), inputs);
        }
    }
}

TEST_F(QD4Fixture, FixedLayoutAnswers) {
    start();
    struct Case {
        bool input;
        UInt32 id;
        UInt32 type;
        UInt32 maxSequences;
    };
    const Case cases[] = {
        {false, 0, kMIDI, 1}, {false, 0, kAudio, 0}, {false, 1, kAudio, 24}, {false, 1, kMIDI, 0},
        {true, 4, kMIDI, 1},  {true, 5, kMIDI, 0},   {true, 4, kAudio, 0},   {true, 22, kAudio, 1},
    };
    for (const Case& c : cases) {
        UInt32 n = 99;
        ASSERT_EQ(transporter->GetMaxSequences(c.input, c.id, c.type, &n), noErr) << c.id;
        EXPECT_EQ(n, c.maxSequences) << c.input << " " << c.id << " " << c.type;
    }
    UInt32 ports = 0;
    ASSERT_EQ(transporter->GetNumSubsequences(false, 0, kMIDI, 0, &ports, false), noErr);
    EXPECT_EQ(ports, 5u);
    std::vector<UInt32> rates;
    ASSERT_EQ(transporter->GetSFCList(false, 1, rates), noErr);
    for (UInt32 r : rates) EXPECT_TRUE(r == 44100 || r == 48000 || r == 88200 || r == 96000) << r;
}

TEST_F(QD4Fixture, RefusedRequests) {
    start();
    giveChannels();
    ASSERT_EQ(transporter->Start(false), noErr);
    transporter->directions.clear();
    // A rate the QD4 does not have stops nothing.
    EXPECT_EQ(transporter->SetSFC(false, 1, 32000, false), -50);
    EXPECT_TRUE(transporter->directions.empty());
    // A transmit stream the device does not have: refused after the running side restarted.
    EXPECT_EQ(transporter->SetSFC(false, 2, 48000, false), -50);
    const std::vector<std::string> restarted = {"stop tx", "start tx"};
    EXPECT_EQ(transporter->directions, restarted);
    node().clearLog();
    EXPECT_EQ(transporter->SetNumSequences(true, 22, kAudio, 0, false), noErr);
    EXPECT_TRUE(node().log().empty());
    EXPECT_EQ(transporter->SetNumSubsequences(false, 0, kMIDI, 0, 4, false), -4);
    EXPECT_EQ(transporter->SetNumSubsequences(false, 0, kMIDI, 0, 5, false), noErr);
    EXPECT_EQ(transporter->SetNumSequences(false, 1, kAudio, 25, false), -50);
    UInt32 ticks = 0;
    EXPECT_EQ(transporter->Get_dtHost(32000, &ticks), -50);
    EXPECT_EQ(transporter->Get_dtPlay(88200, &ticks), noErr);
    const UInt8 block[4] = {};
    EXPECT_EQ(transporter->RestoreWholeParameters(block, sizeof block), -4);
}
