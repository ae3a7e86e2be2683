// The claim of a QD4: the stream layout, and what the device shows at power-up.
#include "QD4Fixture.h"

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
