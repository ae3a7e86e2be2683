// The ZK16 card's rate changes on the simulated card: the LQ6's data format (four sequences per line or one, the
// bit clocks, the external word-clock normalisation) as register writes, the channels each rate carries, the
// transmitter's sequence count, and the sequences of the MIDI port.
#include <algorithm>

#include "ZK16Fixture.h"

using namespace zk16_test;

namespace {

constexpr UInt32 kClockFlags = 39;
constexpr UInt32 kDAFormatInput = 64;
constexpr UInt32 kEWCKINormalize = 185;
constexpr UInt32 kDAFormatOutput = 240;
constexpr UInt32 kTxAudioCount = 54;
constexpr UInt32 kLines = 16;
constexpr UInt8 kFourPerLine = 0x08;
constexpr UInt8 kBitClocks = 0x18;  // bit 4 the input side, bit 3 the output side

bool IsFormatRegister(UInt32 r) {
    return r == kClockFlags || r == kEWCKINormalize || (r >= kDAFormatInput && r < kDAFormatInput + kLines) ||
           (r >= kDAFormatOutput && r < kDAFormatOutput + kLines);
}

// The writes a rate change makes to the LQ6's data-format and clock registers: every output line, every input
// line, the two bit clocks (written only when they change), then the normalisation.
enum class Lines { Kept, Written, WrittenWithClocks };
TransactionLog FormatWrites(UInt8 lineValue, Lines lines, UInt8 normalize) {
    TransactionLog log;
    if (lines != Lines::Kept) {
        for (UInt32 reg : {kDAFormatOutput, kDAFormatInput})
            for (UInt32 n = 0; n < kLines; ++n) log.push_back(traffic::writeBlock(lq6Register(0, reg + n), {lineValue}));
    }
    if (lines == Lines::WrittenWithClocks) {
        const bool four = lineValue != 0;
        log.push_back(traffic::writeBlock(lq6Register(0, kClockFlags), {four ? UInt8{0x08} : UInt8{0x10}}));
        log.push_back(traffic::writeBlock(lq6Register(0, kClockFlags), {four ? kBitClocks : UInt8{0x00}}));
    }
    log.push_back(traffic::writeBlock(lq6Register(0, kEWCKINormalize), {normalize}));
    return log;
}

class ZK16RateTest : public ZK16TransporterTest {
protected:
    TransactionLog formatWrites() {
        TransactionLog found;
        for (const LoggedTransaction& t : node().log()) {
            if (t.kind != TxKind::WriteBlock) continue;
            for (UInt32 r = 0; r < kLQ6Bytes; ++r)
                if (t.offset == lq6Register(0, r) && IsFormatRegister(r)) found.push_back(t);
        }
        return found;
    }
    UInt32 maxSequences(bool input, UInt32 id) {
        UInt32 n = 99;
        EXPECT_EQ(transporter->GetMaxSequences(input, id, kAudio, &n), noErr);
        return n;
    }
    UInt32 numSequences(bool input, UInt32 id) {
        UInt32 n = 99;
        EXPECT_EQ(transporter->GetNumSequences(input, id, kAudio, &n, false), noErr);
        return n;
    }
};

}  // namespace

TEST_F(ZK16RateTest, EachRateSetsTheLQ6DataFormatOfTheMode) {
    // The card powers up at 48000 Hz with four sequences per line, as its switch says.
    start();
    EXPECT_EQ(rate(false, 1), 48000u);
    struct Step {
        UInt32 sfc;
        TransactionLog writes;
    };
    const Step steps[] = {
        // Double speed: one per line with the bit clocks off, normalised by -1.
        {96000, FormatWrites(0x00, Lines::WrittenWithClocks, 0xFF)},
        // The lines are written at every double-speed change, whatever they hold.
        {88200, FormatWrites(0x00, Lines::Written, 0xFF)},
        // ZK16 mode, single speed: four per line with the bit clocks on, normalised by -2.
        {48000, FormatWrites(kFourPerLine, Lines::WrittenWithClocks, 0xFE)},
        // Already four per line: only the normalisation.
        {44100, FormatWrites(kFourPerLine, Lines::Kept, 0xFE)},
    };
    for (const Step& step : steps) {
        node().clearLog();
        ASSERT_EQ(transporter->SetSFC(false, 1, step.sfc, false), noErr) << step.sfc;
        EXPECT_EQ(formatWrites(), step.writes) << step.sfc;
        EXPECT_EQ(rate(false, 1), step.sfc);
        EXPECT_EQ(rate(false, 0), 48000u);
        // The card runs from its own clock: the measured word clock is the rate.
        EXPECT_EQ(read("ActualSFC"), std::to_string(step.sfc));
    }
}

TEST_F(ZK16RateTest, TheZK8ModeRunsOneSequencePerLine) {
    start(HB7Device::zk16(false));
    node().clearLog();
    ASSERT_EQ(transporter->SetSFC(false, 1, 48000, false), noErr);
    EXPECT_EQ(formatWrites(), FormatWrites(0x00, Lines::Kept, 0xFE));

    // Lines left at four per line by the other mode are brought back to one.
    for (UInt32 n = 0; n < kLines; ++n) {
        device().setLQ6Register(0, kDAFormatOutput + n, kFourPerLine);
        device().setLQ6Register(0, kDAFormatInput + n, kFourPerLine);
    }
    device().setLQ6Register(0, kClockFlags, kBitClocks);
    reclaim();
    node().clearLog();
    ASSERT_EQ(transporter->SetSFC(false, 1, 44100, false), noErr);
    EXPECT_EQ(formatWrites(), FormatWrites(0x00, Lines::WrittenWithClocks, 0xFE));
    EXPECT_EQ(device().lq6Register(0, kDAFormatOutput + 15), 0);
}

TEST_F(ZK16RateTest, DoubleSpeedCarriesEightChannelsEachWay) {
    start();
    ASSERT_EQ(transporter->SetSFC(false, 1, 48000, false), noErr);
    EXPECT_EQ(maxSequences(false, 1), 16u);
    EXPECT_EQ(numSequences(false, 1), 16u);
    EXPECT_EQ(device().lq6Register(0, kTxAudioCount), 16);
    EXPECT_EQ(numSequences(true, 16), 1u);

    ASSERT_EQ(transporter->SetSFC(false, 1, 96000, false), noErr);
    EXPECT_EQ(device().lq6Register(0, kTxAudioCount), 8);
    EXPECT_EQ(maxSequences(false, 1), 8u);
    EXPECT_EQ(numSequences(false, 1), 8u);
    struct Input {
        UInt32 id, sequences;
    };
    for (const Input& in : {Input{0, 0}, Input{1, 1}, Input{8, 1}, Input{9, 0}, Input{16, 0}}) {
        EXPECT_EQ(maxSequences(true, in.id), in.sequences) << in.id;
        EXPECT_EQ(numSequences(true, in.id), in.sequences) << in.id;
    }
    EXPECT_EQ(transporter->SetNumSequences(false, 1, kAudio, 9, false), paramErr);
    // An input channel the rate does not carry is left as it is, without a word to the card.
    node().clearLog();
    EXPECT_EQ(transporter->SetNumSequences(true, 12, kAudio, 0, false), noErr);
    EXPECT_TRUE(node().log().empty());

    ASSERT_EQ(transporter->SetSFC(false, 1, 48000, false), noErr);
    EXPECT_EQ(device().lq6Register(0, kTxAudioCount), 16);
    EXPECT_EQ(numSequences(true, 16), 1u);
    EXPECT_EQ(read("selOutputChanMask"), std::string(16, 'X'));
}

// The first change of the output rate gives output stream 0 its MIDI sequence.
TEST_F(ZK16RateTest, TheMIDIPortIsOneSequenceOfOneSubsequence) {
    start();
    ASSERT_EQ(transporter->SetSFC(false, 1, 48000, false), noErr);
    UInt32 n = 0;
    ASSERT_EQ(transporter->GetNumSequences(false, 0, kMIDI, &n, false), noErr);
    EXPECT_EQ(n, 1u);
    ASSERT_EQ(transporter->GetMaxSequences(false, 0, kMIDI, &n), noErr);
    EXPECT_EQ(n, 1u);
    ASSERT_EQ(transporter->GetMaxSequences(false, 0, kAudio, &n), noErr);
    EXPECT_EQ(n, 0u);
    ASSERT_EQ(transporter->GetMaxSubsequences(false, 0, kMIDI, 0, &n), noErr);
    EXPECT_EQ(n, 1u);
    ASSERT_EQ(transporter->GetNumSubsequences(false, 0, kMIDI, 0, &n, false), noErr);
    EXPECT_EQ(n, 1u);
    ASSERT_EQ(transporter->GetMaxSequences(true, 0, kMIDI, &n), noErr);
    EXPECT_EQ(n, 1u);
    node().clearLog();
    EXPECT_EQ(transporter->SetNumSubsequences(false, 0, kMIDI, 0, 1, false), noErr);
    EXPECT_EQ(transporter->SetNumSubsequences(false, 0, kMIDI, 0, 8, false), unimpErr);
    EXPECT_TRUE(node().log().empty());
}

TEST_F(ZK16RateTest, RatesOfTheOtherModeAreRefusedBeforeAnythingStops) {
    start(HB7Device::zk16(false));
    node().clearLog();
    for (UInt32 sfc : {88200u, 96000u, 32000u}) {
        EXPECT_EQ(transporter->SetSFC(true, 3, sfc, false), paramErr) << sfc;
        EXPECT_EQ(transporter->SetSFC(false, 1, sfc, false), paramErr) << sfc;
    }
    EXPECT_TRUE(node().log().empty());
    EXPECT_EQ(transporter->SetSFC(false, 2, 48000, false), paramErr);
}
