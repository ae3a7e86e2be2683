// Receive-FIFO sharing on an LQ6 chip of a simulated device, and the halving of its FIFOs for high rates.
#include <map>

#include "CMetaTransporter.h"
#include "HB7Fixture.h"
#include "HB7Status.h"

using namespace fwsim;
using namespace fwsim::hb7dev;
using fwsim::traffic::writeBlock;

namespace {

using hb7::kNoFifo;
using hb7::kNoIsochChannel;
// The registers of one FIFO lie together and those of the next FIFO follow eight further on. The
// channel of FIFO 4 is at 257 + 8 * 4 = 289 and its sequence at 290.
UInt32 fifoReg(UInt32 base, UInt32 fifo) { return base + 8 * fifo; }
// kOutFifo is indexed by stream and not by FIFO: register 192 + s holds the number of the FIFO
// that stream s reads. These entries are adjacent, so fifoReg() must not be used for them.
constexpr UInt32 kFifoChannel = 257, kFifoSequence = 258, kFifoFDF = 259, kFifoLabel = 260, kOutFifo = 192;

class LQ6FifoSharingTest : public HB7Fixture {
protected:
    // Device registers set before the claim, so the chip model reads them at initialisation.
    void startWith(const std::map<UInt32, UInt8>& registers) {
        // The device is started unclaimed, filled, and claimed only afterwards. Registers set
        // after SetEnablerAddress() would be missed by the chip model, which would then work from
        // outdated values. The log is cleared last so that the traffic of the claim does not
        // appear in a test's expectations.
        start(HB7Device{}, false);
        for (const auto& [r, v] : registers) device().setLQ6Register(0, r, v);
        ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
        node().clearLog();
    }
    CLQ6& lq6() { return *transporter->GetLQ6(0); }
    // This looks at the simulated device itself, so it shows what was really written and not what
    // the chip model believes.
    UInt32 fifoOf(UInt32 stream) { return device().lq6Register(0, kOutFifo + stream); }
    UInt64 reg(UInt32 r) { return lq6Register(0, r); }
};

}  // namespace

// Stream 0 is alone on FIFO 0 and sets the channel there; 0x45 is the connected bit 0x40 with
// channel 5. Stream 1 then finds a FIFO that already carries channel 5 and sequence 0, so one
// write to its table entry connects it and FIFO 1 stays untouched.
TEST_F(LQ6FifoSharingTest, TwoStreamsOnTheSameChannelAndSequenceShareOneFifo) {
    startWith({});
    ASSERT_EQ(lq6().SetIsochChannel(true, 0, 5), noErr);
    ASSERT_EQ(lq6().SetIsochChannel(true, 1, 5), noErr);
    EXPECT_EQ(fifoOf(0), 0u);
    EXPECT_EQ(fifoOf(1), 0u);
    EXPECT_EQ(device().lq6Register(0, fifoReg(kFifoChannel, 0)), 0x45);
    EXPECT_EQ(device().lq6Register(0, fifoReg(kFifoChannel, 1)), 0x00);
    EXPECT_EQ(log(), (TransactionLog{writeBlock(reg(fifoReg(kFifoChannel, 0)), {0x45}),
                                     writeBlock(reg(kOutFifo + 1), {0x00})}));
}

TEST_F(LQ6FifoSharingTest, DisconnectingOneOfTwoSharersMovesItToAFreeFifoAndLeavesTheOtherConnected) {
    startWith({});
    ASSERT_EQ(lq6().SetIsochChannel(true, 0, 5), noErr);
    ASSERT_EQ(lq6().SetIsochChannel(true, 1, 5), noErr);
    node().clearLog();
    // Clearing the channel of FIFO 0 would cut off stream 0 as well. Stream 1 is moved instead,
    // and since FIFO 1 has no reader and no channel, the table entry is the only write needed.
    ASSERT_EQ(lq6().SetIsochChannel(true, 1, kNoIsochChannel), noErr);
    EXPECT_EQ(fifoOf(0), 0u);
    EXPECT_EQ(fifoOf(1), 1u);
    EXPECT_EQ(device().lq6Register(0, fifoReg(kFifoChannel, 0)), 0x45);
    EXPECT_EQ(device().lq6Register(0, fifoReg(kFifoChannel, 1)), 0x00);
    EXPECT_EQ(log(), (TransactionLog{writeBlock(reg(kOutFifo + 1), {0x01})}));
    UInt32 channel = 0;
    ASSERT_EQ(lq6().GetIsochChannel(true, 1, &channel, false), noErr);
    EXPECT_EQ(channel, kNoIsochChannel);
}

TEST_F(LQ6FifoSharingTest, LeavingASharedFifoForANewChannelCopiesTheFormatBeforeTheChannel) {
    // FIFOs 0 and 1 are set for 96 kHz multi-bit audio; stream 31 also reads FIFO 1, so FIFO 31 is the free one.
    const UInt8 fdf96k = CMetaTransporter::EncodeFDF(96000, 0);
    startWith({{fifoReg(kFifoFDF, 0), fdf96k}, {fifoReg(kFifoLabel, 0), 0x40}, {fifoReg(kFifoFDF, 1), fdf96k},
               {fifoReg(kFifoLabel, 1), 0x40}, {kOutFifo + 31, 1}});
    ASSERT_EQ(lq6().SetIsochChannel(true, 0, 5), noErr);
    // Stream 1 leaves FIFO 1 to join stream 0 on FIFO 0. FIFO 1 does not become free by this,
    // because stream 31 still reads it.
    ASSERT_EQ(lq6().SetIsochChannel(true, 1, 5), noErr);
    node().clearLog();
    ASSERT_EQ(lq6().SetIsochChannel(true, 1, 7), noErr);
    // The table entry comes last, so stream 1 switches to FIFO 31 only once that FIFO has its
    // format and channel (0x47 is 0x40 with channel 7). Until then it keeps reading FIFO 0.
    EXPECT_EQ(log(), (TransactionLog{writeBlock(reg(fifoReg(kFifoFDF, 31)), {fdf96k}),
                                     writeBlock(reg(fifoReg(kFifoLabel, 31)), {0x40}),
                                     writeBlock(reg(fifoReg(kFifoChannel, 31)), {0x47}),
                                     writeBlock(reg(kOutFifo + 1), {31})}));
    EXPECT_EQ(device().lq6Register(0, fifoReg(kFifoChannel, 0)), 0x45);
}

TEST_F(LQ6FifoSharingTest, ChangingTheSequenceOfASoleClientRewritesItsFifoOnly) {
    startWith({});
    ASSERT_EQ(lq6().SetIsochChannel(true, 4, 9), noErr);
    node().clearLog();
    // Stream 4 is the only reader of FIFO 4, so the sequence can change in place without a move;
    // the register is 258 + 8 * 4 = 290.
    ASSERT_EQ(lq6().SetSequenceNumber(true, 4, 0, 0, 3), noErr);
    EXPECT_EQ(log(), (TransactionLog{writeBlock(reg(fifoReg(kFifoSequence, 4)), {0x03})}));
}

TEST_F(LQ6FifoSharingTest, ConnectingAStreamThatSharesAFifoWithoutChannelLeavesTheOtherSharersUnconnected) {
    // Stream 1 reads FIFO 0 too, neither has a channel: connecting stream 0 must not connect stream 1.
    startWith({{kOutFifo + 1, 0}});
    // Writing channel 6 into FIFO 0 would connect both of its readers. FIFO 1 has lost its reader
    // to the preset table, so stream 0 goes there.
    ASSERT_EQ(lq6().SetIsochChannel(true, 0, 6), noErr);
    UInt32 channel = 0;
    ASSERT_EQ(lq6().GetIsochChannel(true, 1, &channel, false), noErr);
    EXPECT_EQ(channel, kNoIsochChannel);
    ASSERT_EQ(lq6().GetIsochChannel(true, 0, &channel, false), noErr);
    EXPECT_EQ(channel, 6u);
    EXPECT_EQ(fifoOf(0), 1u);  // the free FIFO
}

TEST_F(LQ6FifoSharingTest, HalvingLeavesOnlyFifosBelow16InUse) {
    // Stream 3 reads FIFO 20 (channel 9, sequence 2), which stream 20 shares; stream 5 reads FIFO 21 (channel 9,
    // sequence 4) and FIFO 6 carries the same.
    startWith({{kOutFifo + 3, 20}, {fifoReg(kFifoChannel, 20), 0x49}, {fifoReg(kFifoSequence, 20), 2},
               {kOutFifo + 5, 21}, {fifoReg(kFifoChannel, 21), 0x49}, {fifoReg(kFifoSequence, 21), 4},
               {fifoReg(kFifoChannel, 6), 0x49}, {fifoReg(kFifoSequence, 6), 4}});
    // The two low streams leave the upper half in different ways. Stream 5 can join FIFO 6, which
    // already carries its pair of channel and sequence. Stream 3 has sequence 2, which no lower
    // FIFO carries, so its settings must be copied to another one.
    ASSERT_EQ(lq6().HalveFifos(), noErr);
    for (UInt32 s = 0; s < 16; ++s) EXPECT_LT(fifoOf(s), 16u) << s;
    // The upper streams return to the FIFO of their own number, and those FIFOs lose their
    // channel, so stream 20 no longer receives what it shared with stream 3.
    for (UInt32 s = 16; s < 32; ++s) EXPECT_EQ(fifoOf(s), s) << s;
    for (UInt32 f = 16; f < 32; ++f) EXPECT_EQ(device().lq6Register(0, fifoReg(kFifoChannel, f)), 0) << f;
    EXPECT_EQ(fifoOf(5), 6u);  // joined the FIFO with the same channel and sequence
    // Which low FIFO stream 3 gets is left open on purpose; only its range and the copied channel
    // and sequence are checked.
    const UInt32 f3 = fifoOf(3);
    EXPECT_EQ(device().lq6Register(0, fifoReg(kFifoChannel, f3)), 0x49);
    EXPECT_EQ(device().lq6Register(0, fifoReg(kFifoSequence, f3)), 2);
}

TEST_F(LQ6FifoSharingTest, HighRatesHalveTheSequenceCounts) {
    startWith({{fifoReg(kFifoFDF, 3), CMetaTransporter::EncodeFDF(96000, 0)},
               {fifoReg(kFifoFDF, 20), CMetaTransporter::EncodeFDF(96000, 0)},
               {53, CMetaTransporter::EncodeFDF(96000, 0)}});
    UInt32 count = 0;
    ASSERT_EQ(lq6().GetMaxSequences(false, 0, 0, &count), noErr);
    EXPECT_EQ(count, 16u);
    // FIFOs 3 and 20 are preset to the same 96 kHz format, so the differing counts come from the
    // stream number alone: stream 20 lies in the half given up at high rates, stream 3 does not.
    ASSERT_EQ(lq6().GetNumSequences(true, 20, 0, &count, true), noErr);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(lq6().GetNumSequences(true, 3, 0, &count, true), noErr);
    EXPECT_EQ(count, 1u);
}

TEST_F(LQ6FifoSharingTest, TheReceiveHighRateBitIsWrittenOnlyWhenItChanges) {
    startWith({});
    ASSERT_EQ(lq6().SetSFC(true, 5, 96000), noErr);
    EXPECT_EQ(device().lq6Register(0, 80) & 0x40, 0x40);
    node().clearLog();
    // 88200 is a high rate too, so bit 0x40 of register 80 already has the right value and only
    // the format of FIFO 5 is sent.
    ASSERT_EQ(lq6().SetSFC(true, 5, 88200), noErr);
    EXPECT_EQ(log(), (TransactionLog{writeBlock(reg(fifoReg(kFifoFDF, 5)), {CMetaTransporter::EncodeFDF(88200, 0)})}));
}

TEST_F(LQ6FifoSharingTest, MuteWordsGoLowestByteFirst) {
    startWith({{184, 0x7F}});
    // The word is split over registers 224 to 227. In 0x00000100 only the second-lowest byte is
    // set, so the 0x01 goes to register 225.
    ASSERT_EQ(lq6().SetRxMute(UInt32{0x00000100}), noErr);
    ASSERT_EQ(lq6().SetEWCKIEnable(false), noErr);
    EXPECT_EQ(log(), (TransactionLog{writeBlock(reg(224), {0x00}), writeBlock(reg(225), {0x01}),
                                     writeBlock(reg(226), {0x00}), writeBlock(reg(227), {0x00}),
                                     writeBlock(reg(184), {0x00})}));
}

// --- The sharing algorithm where FIFOs run out: a chip with more streams than FIFOs ---

namespace {

// The fake keeps its state in plain arrays and answers only the primitive FIFO calls, so the
// sharing decisions under test are those inherited from CLQ. Three streams on two FIFOs guarantee
// that at least one FIFO is shared.
class TwoFifoChip : public CLQ {
public:
    UInt32 table[3] = {0, 1, 1};
    UInt32 channel[2] = {kNoIsochChannel, 4};
    UInt32 sequence[2] = {0, 0};

    OSStatus GetRxAudioOutFifoTable(UInt32* out) override {
        for (UInt32 s = 0; s < 3; ++s) out[s] = table[s];
        return 0;
    }
    // The comma operator stores the value first and then returns 0 as the status; the one-line
    // overrides below work the same way.
    OSStatus GetRxAudioOutFifoNumber(UInt32 s, UInt32* f) override { return *f = table[s], 0; }
    OSStatus SetRxAudioOutFifoNumber(UInt32 s, UInt32 f) override { return table[s] = f, 0; }
    UInt32 RxAudioFifoGetNumClients(UInt32 f) override {
        UInt32 n = 0;
        for (UInt32 e : table) n += e == f ? 1 : 0;
        return n;
    }
    // Channel and sequence must both match. Asked for no channel and sequence 0, this would return
    // FIFO 0, so the disconnect in the test below fails as expected only if the algorithm does not
    // treat "no channel" as something to share.
    UInt32 RxAudioFifoFindBySequence(UInt32 c, UInt32 n) override {
        for (UInt32 f = 0; f < 2; ++f)
            if (channel[f] == c && sequence[f] == n) return f;
        return kNoFifo;
    }
    // A FIFO is free when no stream reads it, whether or not it has a channel. FIFO 0 is
    // unconnected here but held by stream 0, so nothing is available.
    UInt32 RxAudioFifoFindAvailable() override {
        for (UInt32 f = 0; f < 2; ++f)
            if (RxAudioFifoGetNumClients(f) == 0) return f;
        return kNoFifo;
    }
    OSStatus RxAudioFifoGetIsochChannel(UInt32 f, UInt32* c, bool) override { return *c = channel[f], 0; }
    OSStatus RxAudioFifoSetIsochChannel(UInt32 f, UInt32 c) override { return channel[f] = c, 0; }
    // The format calls return constants and ignore writes, because the outcome depends only on
    // channel, sequence and readers.
    OSStatus RxAudioFifoGetEventType(UInt32, UInt32* t, bool) override { return *t = 0, 0; }
    OSStatus RxAudioFifoSetEventType(UInt32, UInt32) override { return 0; }
    OSStatus RxAudioFifoGetSFC(UInt32, UInt32* r, bool) override { return *r = 48000, 0; }
    OSStatus RxAudioFifoSetSFC(UInt32, UInt32) override { return 0; }
    OSStatus RxAudioFifoGetSequenceDataType(UInt32, UInt32* t, bool) override { return *t = 0, 0; }
    OSStatus RxAudioFifoSetSequenceDataType(UInt32, UInt32) override { return 0; }
    OSStatus RxAudioFifoGetSequenceNumber(UInt32 f, UInt32* n, bool) override { return *n = sequence[f], 0; }
    OSStatus RxAudioFifoSetSequenceNumber(UInt32 f, UInt32 n) override { return sequence[f] = n, 0; }
};

}  // namespace

TEST(FifoSharing, AStreamThatMustLeaveASharedFifoWithNoFreeFifoGetsMinus18AndKeepsItsFifo) {
    TwoFifoChip chip;  // streams 1 and 2 share FIFO 1 on channel 4; stream 0 holds FIFO 0
    EXPECT_EQ(chip.SetRxAudioIsochChannel(2, 7), kTarnBadState);
    EXPECT_EQ(chip.SetRxAudioIsochChannel(2, kNoIsochChannel), kTarnBadState);
    EXPECT_EQ(chip.SetRxAudioSequenceNumber(2, 5), kTarnBadState);
    // A refusal must come before anything is changed: stream 1 still receives channel 4, sequence
    // 0 through the same FIFO.
    EXPECT_EQ(chip.table[2], 1u);
    EXPECT_EQ(chip.channel[1], 4u);
    EXPECT_EQ(chip.sequence[1], 0u);
}
