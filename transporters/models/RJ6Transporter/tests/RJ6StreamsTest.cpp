// The RJ6's stream answers and its rate change: the channel maps at single and double rate, the rule that brings
// back every 'D' channel, the order in which the sides stop and restart, and the refusals.
#include <string>
#include <vector>

#include "RJ6Fixture.h"

using namespace fwsim;

namespace {

constexpr UInt32 kAudio = 0;
constexpr UInt32 kMIDI = 1;

}  // namespace

TEST_F(RJ6Fixture, ChannelMasksFollowTheRate) {
    start();
    EXPECT_EQ(read("audioInputChanMask"), "AAAAAAAASSDDDDDDDD");
    EXPECT_EQ(read("audioOutputChanMask"), "AAAAAAAASSDDDDDDDD");
    ASSERT_EQ(transporter->SetSFC(false, 1, 96000, false), noErr);
    EXPECT_TRUE(transporter->IsDoubleRate());
    EXPECT_EQ(read("audioInputChanMask"), "AAAAAAAASSDDDD");
    EXPECT_EQ(read("audioOutputChanMask"), "AAAAAAAASSDDDD");
    ASSERT_EQ(transporter->SetSFC(false, 1, 48000, false), noErr);
    EXPECT_FALSE(transporter->IsDoubleRate());
    EXPECT_EQ(read("audioInputChanMask"), "AAAAAAAASSDDDDDDDD");
    EXPECT_EQ(read("audioOutputChanMask"), "AAAAAAAASSDDDDDDDD");
}

// Back at single rate one selected 'D' channel brings back all eight; none selected stays none. Double rate
// keeps the selection of the four that remain.
TEST_F(RJ6Fixture, BackAtSingleRateTheDChannelsComeBackTogether) {
    struct Case {
        const char* selection;    // written at 48000
        const char* atDouble;     // read at 96000
        const char* backAtSingle; // read at 48000 again
    };
    const Case cases[] = {
        {"XXXXXXXX----X-----", "XXXXXXXX----X-", "XXXXXXXX--XXXXXXXX"},
        {"XXXXXXXX--------X-", "XXXXXXXX------", "XXXXXXXX----------"},
        {"XXXXXXXX----------", "XXXXXXXX------", "XXXXXXXX----------"},
        {"XXXXXXXXXX--------", "XXXXXXXXXX----", "XXXXXXXXXX--------"},
    };
    for (const Case& c : cases) {
        start();
        transporter->SetHALProperty("selInputChanMask", c.selection);
        transporter->SetHALProperty("selOutputChanMask", c.selection);
        ASSERT_EQ(transporter->SetSFC(false, 1, 96000, false), noErr);
        EXPECT_EQ(read("selInputChanMask"), c.atDouble) << c.selection;
        EXPECT_EQ(read("selOutputChanMask"), c.atDouble) << c.selection;
        ASSERT_EQ(transporter->SetSFC(false, 1, 48000, false), noErr);
        EXPECT_EQ(read("selInputChanMask"), c.backAtSingle) << c.selection;
        EXPECT_EQ(read("selOutputChanMask"), c.backAtSingle) << c.selection;
        // Transmit stream 1 carries as many channels as the output selection reaches.
        UInt32 n = 0;
        ASSERT_EQ(transporter->GetNumSequences(false, 1, kAudio, &n, false), noErr);
        EXPECT_EQ(n, std::string(c.backAtSingle).find_last_of('X') + 1) << c.selection;
    }
}

TEST_F(RJ6Fixture, ARateChangeStopsTransmitThenReceiveAndRestartsReceiveFirst) {
    start();
    // Both transmitters get a channel and their sequences, as the enabler gives them, so that they can start.
    for (UInt32 id = 0; id < 2; ++id) {
        transporter->SetOutputSpeed(id, 400, false);
        transporter->SetNumSequences(false, id, id == 0 ? kMIDI : kAudio, id == 0 ? 1 : 2, false);
        transporter->SetIsochChannel(false, id, 3 + id, false);
        sim->net.irm().takeChannel(static_cast<UInt8>(3 + id));
    }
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

TEST_F(RJ6Fixture, FixedLayoutAnswersAtBothRates) {
    start();
    struct Case {
        bool input;
        UInt32 id;
        UInt32 type;
        UInt32 single;
        UInt32 dbl;
    };
    const Case cases[] = {
        {false, 0, kMIDI, 1, 1},  {false, 0, kAudio, 0, 0}, {false, 1, kAudio, 18, 14}, {false, 1, kMIDI, 0, 0},
        {true, 0, kMIDI, 1, 1},   {true, 1, kMIDI, 0, 0},   {true, 0, kAudio, 0, 0},    {true, 14, kAudio, 1, 1},
        {true, 15, kAudio, 1, 0}, {true, 18, kAudio, 1, 0},
    };
    for (const Case& c : cases) {
        for (UInt32 rate : {48000u, 96000u}) {
            UInt32 n = 99;
            ASSERT_EQ(transporter->GetMaxSequences(c.input, c.id, c.type, rate, &n), noErr) << c.id;
            EXPECT_EQ(n, rate == 48000 ? c.single : c.dbl) << c.input << " " << c.id << " " << c.type << " " << rate;
        }
    }
    // s = 14: carried at single rate only, answered without device access.
    node().clearLog();
    UInt32 n = 99;
    ASSERT_EQ(transporter->GetNumSequences(true, 15, kAudio, &n, true), noErr);
    EXPECT_EQ(n, 1u);
    ASSERT_EQ(transporter->SetSFC(false, 1, 88200, false), noErr);
    node().clearLog();
    ASSERT_EQ(transporter->GetNumSequences(true, 15, kAudio, &n, true), noErr);
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(node().log().empty());
    std::vector<UInt32> rates;
    ASSERT_EQ(transporter->GetSFCList(false, 1, rates), noErr);
    for (UInt32 r : rates) EXPECT_TRUE(r == 44100 || r == 48000 || r == 88200 || r == 96000) << r;
}

TEST_F(RJ6Fixture, TheMIDIOutputHasOnePortAndRefusesOthers) {
    start();
    UInt32 ports = 0;
    ASSERT_EQ(transporter->GetNumSubsequences(false, 0, kMIDI, 0, &ports, false), noErr);
    EXPECT_EQ(ports, 1u);
    ASSERT_EQ(transporter->SetNumSequences(false, 0, kMIDI, 1, false), noErr);
    ASSERT_EQ(transporter->GetMaxSubsequences(false, 0, kMIDI, 0, &ports), noErr);
    EXPECT_EQ(ports, 1u);
    node().clearLog();
    EXPECT_EQ(transporter->SetNumSubsequences(false, 0, kMIDI, 0, 5, false), -4);
    EXPECT_EQ(transporter->SetNumSubsequences(false, 0, kMIDI, 0, 2, false), -4);
    EXPECT_EQ(transporter->SetNumSubsequences(false, 0, kMIDI, 0, 1, false), noErr);
    EXPECT_TRUE(node().log().empty());
}

TEST_F(RJ6Fixture, RefusedRequests) {
    start();
    transporter->directions.clear();
    EXPECT_EQ(transporter->SetSFC(false, 1, 32000, false), -50);
    EXPECT_TRUE(transporter->directions.empty());
    EXPECT_EQ(transporter->SetSFC(false, 2, 48000, false), -50);
    node().clearLog();
    EXPECT_EQ(transporter->SetNumSequences(true, 18, kAudio, 0, false), noErr);
    EXPECT_TRUE(node().log().empty());
    EXPECT_EQ(transporter->SetNumSequences(false, 1, kAudio, 19, false), -50);
    const UInt8 block[4] = {};
    EXPECT_EQ(transporter->RestoreWholeParameters(block, sizeof block), -4);
}

// What the chips see of a change from 48000 to 96000 Hz (the init-table image that follows it is the family's):
// every receive FIFO and the transmitter switch to the double-rate format, the upper sixteen FIFOs leave their
// streams and channels. The HB7 transmitter already carries the RJ6's one MIDI line: it is not written.
TEST_F(RJ6Fixture, ARateChangeToDoubleRateWritesTheChipsAsTheRJ6Needs) {
    start();
    const UInt64 lq6 = transporter->GetAddressCoreLQ6(0);
    const UInt64 hb7 = transporter->GetAddressCoreHB7();
    ASSERT_EQ(transporter->SetSFC(false, 1, 96000, false), noErr);

    constexpr UInt8 kDoubleRateFDF = 0x04;
    constexpr UInt32 kFifoFDF = 0x103, kFifoChannel = 0x101, kFifoStride = 8, kRxEnable = 0x50, kPLL = 0x64,
                     kOutFifoTable = 0xC0, kTxFDF = 0x35, kTxEnable = 0x30;
    TransactionLog expected;
    for (UInt32 fifo = 0; fifo < 32; ++fifo) {
        expected.push_back(traffic::writeBlock(lq6 + kFifoFDF + fifo * kFifoStride, {kDoubleRateFDF}));
        if (fifo == 0) expected.push_back(traffic::writeBlock(lq6 + kRxEnable, {0x40}));  // receive at high rate
    }
    expected.push_back(traffic::writeBlock(lq6 + kPLL, {0x03}));
    // At double rate receive streams 16-31 read FIFOs 16-31 ...
    for (UInt8 s = 16; s < 32; ++s) expected.push_back(traffic::writeBlock(lq6 + kOutFifoTable + s, {s}));
    // ... which carry no channel.
    for (UInt32 fifo = 16; fifo < 32; ++fifo)
        expected.push_back(traffic::writeBlock(lq6 + kFifoChannel + fifo * kFifoStride, {0x00}));
    expected.push_back(traffic::writeBlock(lq6 + kTxFDF, {kDoubleRateFDF}));
    expected.push_back(traffic::writeBlock(lq6 + kTxEnable, {0x48}));  // blocking, high rate

    TransactionLog chips;
    for (const LoggedTransaction& t : node().log()) {
        if ((t.offset >= lq6 && t.offset < lq6 + 512) || (t.offset >= hb7 && t.offset < hb7 + 256)) chips.push_back(t);
    }
    EXPECT_EQ(chips, expected);
}
