// Receive phase adjustment: the delay written into the receive FIFO of an LQ6 stream for each clock relation, and
// the fixed latencies behind it.
#include "HB7Fixture.h"

using namespace fwsim;
using VelmorTarn::kNoIsochChannel;

namespace {

constexpr UInt32 kFirstLQ6Receive = 8;  // behind the HB7's eight MIDI receivers
constexpr UInt32 kReceiveDelayOffset = 112;

class HB7InputPhaseTest : public HB7Fixture {
protected:
    // A device at 48000 Hz whose word-clock terms are 0, with the given synchronisation channel.
    void startAt48k(UInt32 syncChannel) {
        startSettled();
        ASSERT_EQ(transporter->SetSFC(true, kFirstLQ6Receive, 48000, false), noErr);
        ASSERT_EQ(transporter->SetEWCKINormalize(0, 0, false), noErr);
        ASSERT_EQ(transporter->SetWCKIPhase(0, 0, false), noErr);
        ASSERT_EQ(transporter->SetSYTSynchChannel(syncChannel, false), noErr);
        node().clearLog();
    }
    // The receive delay offset register pair of the FIFO that carries the first LQ6 receive stream.
    UInt16 delayOffset() {
        UInt32 fifo = 0;
        EXPECT_EQ(transporter->GetLQ6(0)->GetRxAudioOutFifoNumber(0, &fifo), noErr);
        const UInt32 r = kReceiveDelayOffset + 2 * fifo;
        return static_cast<UInt16>((device().lq6Register(0, r) << 8) | device().lq6Register(0, r + 1));
    }
};

TransporterPhaseInfo phase(UInt32 mode, UInt32 period, UInt32 sytDelay = 0, UInt32 delay = 0, UInt32 delay2 = 0) {
    return TransporterPhaseInfo{mode, period, sytDelay, delay, delay2, {}};
}

}  // namespace

TEST_F(HB7InputPhaseTest, LatenciesFollowTheSampleRateAndOtherRatesAreRefused) {
    start();
    const struct {
        UInt32 rate;
        OSStatus status;
        UInt32 play;
        UInt32 host;
    } cases[] = {
        {44100, noErr, 524, 542}, {48000, noErr, 482, 498}, {88200, noErr, 261, 272},
        {96000, noErr, 240, 250}, {32000, paramErr, 0, 0},  {0, paramErr, 0, 0},
    };
    for (const auto& c : cases) {
        UInt32 play = 0, host = 0;
        EXPECT_EQ(transporter->Get_dtPlay(c.rate, &play), c.status) << c.rate;
        EXPECT_EQ(transporter->Get_dtHost(c.rate, &host), c.status) << c.rate;
        EXPECT_EQ(play, c.play) << c.rate;
        EXPECT_EQ(host, c.host) << c.rate;
    }
    UInt32 correct = 1;
    EXPECT_EQ(transporter->Get_dtCorrect(&correct), noErr);
    EXPECT_EQ(correct, 0u);
    UInt32 ticks = 0;
    EXPECT_EQ(transporter->Get_dtEWCKINorm(1, 3072, &ticks), paramErr);
    EXPECT_EQ(transporter->Get_dtWCKINorm(1, 3072, &ticks), paramErr);
}

TEST_F(HB7InputPhaseTest, ABoardWithoutLQ6ChipsCorrectsBy117TicksAndCannotDelayItsReceivers) {
    HB7Device noChips;
    noChips.board = HB7Board::VTR04;
    noChips.lq6Count = 0;
    start(noChips);
    UInt32 correct = 0;
    EXPECT_EQ(transporter->Get_dtCorrect(&correct), noErr);
    EXPECT_EQ(correct, 117u);
    const TransporterPhaseInfo info = phase(1, 3072);
    EXPECT_EQ(transporter->AdjustInputPhase(0, &info, false), unimpErr);
}

TEST_F(HB7InputPhaseTest, NormalisedWordClockTermsScaleThePeriod) {
    startAt48k(5);
    ASSERT_EQ(transporter->SetEWCKINormalize(0, static_cast<SInt8>(0x80), false), noErr);
    UInt32 ticks = 0;
    ASSERT_EQ(transporter->Get_dtEWCKINorm(0, 3072, &ticks), noErr);
    EXPECT_EQ(ticks, 1536u);  // 128 x 3072 >> 8
    ASSERT_EQ(transporter->SetWCKIPhase(0, 0x50, false), noErr);
    ASSERT_EQ(transporter->SetBitClock(0, false, false, false), noErr);
    ASSERT_EQ(transporter->Get_dtWCKINorm(0, 3072, &ticks), noErr);
    EXPECT_EQ(ticks, (0x10u * 3072) >> 6);  // without the output bit clock only bits 0-5 count
}

TEST_F(HB7InputPhaseTest, MasterSendingAt48kDelaysTheStreamByHalfAPeriodPlusTheHostLatency) {
    startAt48k(5);
    const TransporterPhaseInfo info = phase(1, 3072, 777, 888, 999);  // words 2-4 play no part
    ASSERT_EQ(transporter->AdjustInputPhase(kFirstLQ6Receive, &info, false), noErr);
    EXPECT_EQ(delayOffset(), 0x07F2);  // (498 + 1536) = 2034 ticks: 0 cycles, 0x7F2 ticks
}

TEST_F(HB7InputPhaseTest, ReceiverAsMasterWrapsTheDifferenceIntoOnePeriod) {
    // b = 482 + 0 + 0 + 1536 = 2018 ticks; a = word 3 + word 2.
    const struct {
        UInt32 sytDelay;
        UInt32 delay;
        UInt16 expected;
    } cases[] = {
        {18, 2000, 0x0000},           // a = b
        {19, 2000, 0x0BFF},           // a = b + 1: P - 1 = 3071
        {0, 2018 + 3 * 3072, 0x0000}, // several periods behind
        {0, 18, 0x07D0},              // a below b: 2000 ticks
    };
    for (const auto& c : cases) {
        startAt48k(kNoIsochChannel);
        const TransporterPhaseInfo info = phase(2, 3072, c.sytDelay, c.delay);
        ASSERT_EQ(transporter->AdjustInputPhase(kFirstLQ6Receive, &info, false), noErr) << c.delay;
        EXPECT_EQ(delayOffset(), c.expected) << c.sytDelay << " " << c.delay;
    }
}

TEST_F(HB7InputPhaseTest, RefusedRecordsWriteNothing) {
    const struct {
        UInt32 syncChannel;
        UInt32 id;
        TransporterPhaseInfo info;
        OSStatus status;
    } cases[] = {
        {kNoIsochChannel, kFirstLQ6Receive, phase(1, 3072), paramErr},  // MS without a synchronisation channel
        {5, kFirstLQ6Receive, phase(2, 3072), paramErr},                // SM with one
        {5, kFirstLQ6Receive, phase(3, 0), paramErr},                   // a period of 0
        {5, kFirstLQ6Receive, phase(4, 3072), paramErr},                // unknown mode
        {5, 40, phase(1, 3072), paramErr},                              // beyond the receivers
        {5, 3, phase(1, 3072), noErr},                                  // an HB7 receiver: nothing to do
    };
    for (const auto& c : cases) {
        startAt48k(c.syncChannel);
        EXPECT_EQ(transporter->AdjustInputPhase(c.id, &c.info, false), c.status) << c.id << " " << c.info.clockCase;
        EXPECT_TRUE(log().empty()) << c.id << " " << c.info.clockCase;
    }
}

TEST_F(HB7InputPhaseTest, NeitherMasterAddsTheSecondTransferDelay) {
    startAt48k(5);
    // a = 100 + 50; b = 200 + 498 + 1536 = 2234: d = 2084 ticks.
    const TransporterPhaseInfo info = phase(3, 3072, 50, 100, 200);
    ASSERT_EQ(transporter->AdjustInputPhase(kFirstLQ6Receive, &info, false), noErr);
    EXPECT_EQ(delayOffset(), 2084);
}
