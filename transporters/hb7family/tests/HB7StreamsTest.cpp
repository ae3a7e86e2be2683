// The family transporter's stream operations on a simulated HB7/LQ6 device: routing of stream ids to the chips,
// the caching rules, and the output parameters, asserted as the device saw them.
#include <vector>

#include "HB7Fixture.h"

using namespace fwsim;
using namespace fwsim::hb7dev;
using fwsim::traffic::writeBlock;

namespace {

// Each test starts a simulated device of its own, acts through the transporter and checks the
// result in the answers, the device's registers or the transaction log. Values poked straight into
// the device need refreshChips before a cached getter can see them. In the getters and setters the
// last argument selects the cache: false goes to the device, true lets the cached value answer.
class HB7StreamsTest : public HB7Fixture {
protected:
    // The board follows the chip count: with no LQ6 the HB7 carries the audio itself, which
    // changes the stream ids and sequence types the tests expect.
    static HB7Device withChips(UInt32 count) {
        HB7Device d;
        d.board = count == 0 ? HB7Board::VTR04 : HB7Board::VTR05;
        d.lq6Count = count;
        return d;
    }
    // Registers set on the device after the start bypass the transporter's caches, so both kinds
    // of chip are read again here. A failed assertion leaves only this helper, not the calling
    // test.
    void refreshChips() {
        ASSERT_EQ(transporter->GetHB7()->RegisterCacheRefresh(), noErr);
        for (UInt32 i = 0; i < transporter->GetNumLQ6(); ++i)
            ASSERT_EQ(transporter->GetLQ6(i)->RefreshRegisterCache(), noErr);
    }
};

// The channel sits in the low six bits, so it must stay below 64 to leave 0x40 and the bit above
// it intact: channel 5 gives 0x45.
constexpr UInt8 channelByte(UInt32 channel) { return static_cast<UInt8>(0x40 | channel); }

}  // namespace

// Each id finds its chip and the chip's own stream: the channel each answers is the one set in that register.
TEST_F(HB7StreamsTest, StreamIdsReachTheirChipOnADeviceWithTwoLQ6Chips) {
    start(withChips(2));
    // The receive FIFOs lie 16 registers apart, so FIFO 7 is at 87 + 112 = 199.
    device().setHB7Register(87 + 16 * 7, channelByte(7));  // HB7 MIDI FIFO 7
    device().setLQ6Register(0, 257, channelByte(8));        // LQ6 0 FIFO 0
    device().setLQ6Register(1, 257, channelByte(9));        // LQ6 1 FIFO 0
    device().setLQ6Register(1, 49, channelByte(10));        // LQ6 1 transmitter
    refreshChips();
    // Receive ids 0 to 7 belong to the HB7, then each LQ6 takes 32: 8 to 39 for chip 0 and 40 to
    // 71 for chip 1, so 72 is the first refused. Transmit ids count chips, the HB7 being 0, so
    // with two LQ6 chips 2 is the last.
    const struct {
        bool input;
        UInt32 id;
        OSStatus status;
        UInt32 channel;
    } cases[] = {
        {true, 7, noErr, 7}, {true, 8, noErr, 8}, {true, 40, noErr, 9}, {true, 72, paramErr, 0},
        {false, 2, noErr, 10}, {false, 3, paramErr, 0},
    };
    for (const auto& c : cases) {
        UInt32 channel = 0;
        EXPECT_EQ(transporter->GetIsochChannel(c.input, c.id, &channel, true), c.status) << c.id;
        if (c.status == noErr) {
            EXPECT_EQ(channel, c.channel) << c.id;
        }
    }
    EXPECT_EQ(transporter->GetMaxRxMIDI(), 8u);
}

TEST_F(HB7StreamsTest, WithoutLQ6ChipsTheHB7ReceivesAudioOnIdsEightToFifteen) {
    start(withChips(0));
    UInt32 count = 0;
    ASSERT_EQ(transporter->GetMaxIsochChannels(true, &count), noErr);
    // Eight MIDI streams and eight audio streams, so 15 is the last valid id and 16 is refused
    // below.
    EXPECT_EQ(count, 16u);
    std::vector<UInt32> types;
    ASSERT_EQ(transporter->GetSequenceTypeList(true, 15, types), noErr);
    EXPECT_EQ(types, (std::vector<UInt32>{0}));
    EXPECT_EQ(transporter->GetSequenceTypeList(true, 16, types), paramErr);
}

TEST_F(HB7StreamsTest, ChannelThirtyOneIsRefusedBeforeAnythingElse) {
    start();
    EXPECT_EQ(transporter->SetIsochChannel(false, 0, 31, false), -4168);
    EXPECT_EQ(transporter->SetIsochChannel(true, 9, 31, false), -4168);
    EXPECT_EQ(transporter->SetSYTSynchChannel(31, false), -4168);
    // 0xFFFFFFFF is what a disconnected receive stream reports as its channel; a transmitter does
    // not accept it, and the error differs from that of channel 31.
    EXPECT_EQ(transporter->SetIsochChannel(false, 0, 0xFFFFFFFF, false), paramErr);
    // An empty log shows that each refusal came before any bus transaction.
    EXPECT_TRUE(log().empty());
}

TEST_F(HB7StreamsTest, ATransmitChannelGoesToTheChipTheInitTableAndTheDevicesChannelRequest) {
    startSettled();
    ASSERT_EQ(transporter->SetIsochChannel(false, 1, 5, false), noErr);
    EXPECT_EQ(device().lq6Register(0, 49), 0x45);
    // The request holds the bare channel number, without the 0x40 of the chip's register.
    EXPECT_EQ(device().channelRequest(1), 5);
    // The cached setter of the same channel touches nothing and counts no change.
    node().clearLog();
    // Taken after the first set, so that only the repeated one could change it.
    const UInt32 generation = transporter->GetParameterGeneration();
    ASSERT_EQ(transporter->SetIsochChannel(false, 1, 5, true), noErr);
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(transporter->GetParameterGeneration(), generation);
}

TEST_F(HB7StreamsTest, AnUncachedReadThatFindsTheCachedValueRecordsNothing) {
    startSettled();
    UInt32 type = 0;
    ASSERT_EQ(transporter->GetEventType(true, 9, &type, false), noErr);
    // The uncached read itself may be logged, so only quadlet writes are ruled out, not all
    // traffic.
    for (const LoggedTransaction& t : log()) EXPECT_NE(t.kind, TxKind::WriteQuadlet) << t;
}

TEST_F(HB7StreamsTest, ADisconnectedSequenceNumberDisconnectsTheReceiveStream) {
    startSettled();
    ASSERT_EQ(transporter->SetIsochChannel(true, 9, 6, false), noErr);
    UInt32 channel = 0;
    ASSERT_EQ(transporter->GetIsochChannel(true, 9, &channel, true), noErr);
    // The stream must be connected first, or the disconnected channel at the end would prove
    // nothing.
    ASSERT_EQ(channel, 6u);
    ASSERT_EQ(transporter->SetSequenceNumber(true, 9, 0, 0, 0xFFFFFFFF, false), noErr);
    // Read from the device, not the cache, so the disconnection must have reached the chip.
    ASSERT_EQ(transporter->GetIsochChannel(true, 9, &channel, false), noErr);
    EXPECT_EQ(channel, 0xFFFFFFFFu);
}

// --- Output parameters ---

TEST_F(HB7StreamsTest, BlockCountsFollowTheStreamsRate) {
    const struct {
        UInt32 rate, smallest, largest;
    } cases[] = {{44100, 6, 8}, {48000, 6, 8}, {88200, 12, 16}, {96000, 12, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        startSettled();
        // The limits depend on the stream's rate, so it is set before any block count is tried.
        ASSERT_EQ(transporter->SetSFC(false, 1, c.rate, false), noErr);
        EXPECT_EQ(transporter->SetOutputMaxDataBlocks(1, c.smallest - 1, false), paramErr);
        EXPECT_EQ(transporter->SetOutputMaxDataBlocks(1, c.largest + 1, false), paramErr);
        EXPECT_EQ(transporter->SetOutputMaxDataBlocks(1, c.smallest, false), noErr);
        EXPECT_EQ(transporter->SetOutputMaxDataBlocks(1, c.largest, false), noErr);
        UInt32 blocks = 0;
        ASSERT_EQ(transporter->GetOutputMaxDataBlocks(1, &blocks, false), noErr);
        EXPECT_EQ(blocks, c.largest);
    }
}

TEST_F(HB7StreamsTest, OverheadsFrom32To512AreTakenAndStored) {
    startSettled();
    EXPECT_EQ(transporter->SetOutputOverhead(0, 31, false), paramErr);
    EXPECT_EQ(transporter->SetOutputOverhead(0, 513, false), paramErr);
    EXPECT_EQ(transporter->SetOutputOverhead(0, 32, false), noErr);
    EXPECT_EQ(transporter->SetOutputOverhead(1, 512, false), noErr);
    const std::vector<UInt8> area = device().bootBytes(kBootHALArea, 64);
    // Each overhead is stored as two bytes, high byte first, stream 0 at offset 48 and stream 1 at
    // 50: 32 is 0, 32 and 512 is 2, 0.
    EXPECT_EQ((std::vector<UInt8>{area[48], area[49], area[50], area[51]}), (std::vector<UInt8>{0, 32, 2, 0}));
}

TEST_F(HB7StreamsTest, TransferDelayIsWrittenInCycleForm) {
    startSettled();
    ASSERT_EQ(transporter->SetOutputTransferDelay(0, 3072 * 3 + 100, false), noErr);
    ASSERT_GE(log().size(), 2u);
    // A cycle has 3072 ticks, so 9316 is 3 cycles and 100 ticks. The cycle count goes into the
    // high nibble of the first byte and the ticks into the twelve bits after it: 0x30, then 0x64.
    EXPECT_EQ(log()[0], writeBlock(hb7Register(32), {0x30}));
    EXPECT_EQ(log()[1], writeBlock(hb7Register(33), {0x64}));
    UInt32 ticks = 0;
    ASSERT_EQ(transporter->GetOutputTransferDelay(0, &ticks, false), noErr);
    EXPECT_EQ(ticks, 9316u);
    EXPECT_EQ(transporter->GetOutputTransferDelay(5, &ticks, false), paramErr);
}

TEST_F(HB7StreamsTest, EightAudioAndOneMIDISequenceAtEightBlocksNeed708Units) {
    startSettled(withChips(0));
    ASSERT_EQ(transporter->SetSFC(false, 0, 48000, false), noErr);
    // Starts at 1 so that the zero expected below must have been written by the getter.
    UInt32 bandwidth = 1;
    ASSERT_EQ(transporter->GetOutputBandwidth(0, &bandwidth, true), noErr);
    EXPECT_EQ(bandwidth, 0u);  // no sequences yet
    ASSERT_EQ(transporter->SetOutputSpeed(0, 400, false), noErr);
    ASSERT_EQ(transporter->SetOutputOverhead(0, 400, false), noErr);
    ASSERT_EQ(transporter->SetOutputMaxDataBlocks(0, 8, false), noErr);
    ASSERT_EQ(transporter->SetNumSequences(false, 0, 0, 8, false), noErr);
    ASSERT_EQ(transporter->SetNumSequences(false, 0, 1, 1, false), noErr);
    ASSERT_EQ(transporter->GetOutputBandwidth(0, &bandwidth, true), noErr);
    // The overhead of 400, plus 5 quadlets of packet framing and 8 blocks of 9 sequences, at 4
    // units a quadlet: 400 + (5 + 72) x 4 = 708.
    EXPECT_EQ(bandwidth, 708u);
}

TEST_F(HB7StreamsTest, TheHB7CarriesMIDIOnlyBesideLQ6Chips) {
    startSettled();
    std::vector<UInt32> list;
    ASSERT_EQ(transporter->GetSequenceTypeList(false, 0, list), noErr);
    EXPECT_EQ(list, (std::vector<UInt32>{1}));
    UInt32 max = 1;
    ASSERT_EQ(transporter->GetMaxSequences(false, 0, 0, &max), noErr);
    // Sequence type 0 is audio, which the HB7 does not transmit here: the type is answered with a
    // maximum of zero, not with an error.
    EXPECT_EQ(max, 0u);
    ASSERT_EQ(transporter->GetSequenceDataTypeList(true, 3, 1, 0, list), noErr);
    EXPECT_EQ(list, (std::vector<UInt32>{128}));
    UInt32 status = 9;
    bool muted = false;
    // The mute state is not available for this sequence, while the status asked for next is, so
    // the refusal concerns the kind of information and not the sequence.
    EXPECT_EQ(transporter->GetSequenceInfo(false, 0, 0, 0, 0, 0, &muted, sizeof muted, false), unimpErr);
    ASSERT_EQ(transporter->GetSequenceInfo(false, 0, 0, 0, 0, 2, &status, sizeof status, false), noErr);
    EXPECT_EQ(status, 1u);  // stopped
}
