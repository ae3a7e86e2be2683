// The HB7 register model on a simulated device: field rules and codes as the chip's registers show them.
#include "HB7Fixture.h"
#include "HB7RegisterMap.h"

using namespace fwsim;
using namespace fwsim::hb7dev;
using fwsim::traffic::writeBlock;

namespace {

// Sets single fields through the HB7 register model and checks the bytes that arrive in the
// simulated chip, in places the exact list of writes. Values also go the other way: a test plants
// a byte in the device and lets the model read it. A getter whose last argument is false goes to
// the device, while true answers from the model's copy, so a planted byte counts only after such a
// read or a cache refresh. Expected logs hold only the test's own traffic, because the log is
// cleared after the claim.
class HB7RegisterModelTest : public HB7Fixture {
protected:
    // A VTR04 board: the HB7 alone, with its eight audio receivers.
    void startAlone(UInt8 cascadeRegister = 0) {
        HB7Device d;
        d.board = HB7Board::VTR04;
        start(d, false);
        // Planted between creating the device and claiming it, so that the claim already finds the
        // cascade setting.
        device().setHB7Register(hb7::reg::kCascade, cascadeRegister);
        ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
        node().clearLog();
    }
    // GetHB7() returns null after a failed claim, so this may be called only once startAlone has
    // succeeded.
    CHB7& hb7() { return *transporter->GetHB7(); }
};

}  // namespace

TEST_F(HB7RegisterModelTest, TheDataBlockSizeInRegister24FollowsBothSequenceCounts) {
    const struct {
        UInt32 audio, midi;
        UInt8 register24;
    } cases[] = {{8, 1, 9}, {3, 0, 3}, {0, 1, 1}, {8, 0, 8}};
    for (const auto& c : cases) {
        startAlone();
        // The MIDI count goes first, so the later audio write must still include it in the sum: 8
        // audio and 1 MIDI give 9 in register 24. The counts themselves are kept in the low bits
        // of registers 26 and 36.
        ASSERT_EQ(hb7().SetNumSequences(false, 0, 1, c.midi), noErr);
        ASSERT_EQ(hb7().SetNumSequences(false, 0, 0, c.audio), noErr);
        EXPECT_EQ(device().hb7Register(24), c.register24) << c.audio << "+" << c.midi;
        EXPECT_EQ(device().hb7Register(26) & 0x0F, c.audio);
        EXPECT_EQ(device().hb7Register(36) & 0x03, c.midi);
    }
    // One above each limit: at most 8 audio sequences and 1 MIDI sequence are accepted.
    EXPECT_EQ(hb7().SetNumSequences(false, 0, 0, 9), paramErr);
    EXPECT_EQ(hb7().SetNumSequences(false, 0, 1, 2), paramErr);
}

TEST_F(HB7RegisterModelTest, BitSizesAreStoredAsCodesAndUnknownWidthsBecome24) {
    const struct {
        UInt32 width, code, readBack;
    } cases[] = {{32, 0, 32}, {24, 1, 24}, {20, 2, 20}, {18, 3, 18}, {16, 4, 16}, {22, 1, 24}, {0, 1, 24}};
    startAlone();
    device().setHB7Register(35, 0xE3);  // the format bits and bits 5-7 are kept
    UInt8 refreshed = 0;
    // Brings the planted byte into the model, since the setter must keep the bits around the code.
    ASSERT_EQ(hb7().GetRegisterData(35, &refreshed, false), noErr);
    for (const auto& c : cases) {
        ASSERT_EQ(hb7().SetDAInBitSize(c.width), noErr);
        // The code sits in bits 2-4, which 0xE3 leaves clear: 16 bits is code 4, giving 0xE3 |
        // 0x10 = 0xF3.
        EXPECT_EQ((device().hb7Register(35) >> 2) & 7, c.code) << c.width;
        EXPECT_EQ(device().hb7Register(35) & 0xE3, 0xE3) << c.width;
        UInt32 bits = 0;
        ASSERT_EQ(hb7().GetDAInBitSize(&bits, false), noErr);
        EXPECT_EQ(bits, c.readBack) << c.width;
    }
    device().setHB7Register(64, 0x1C);  // code 7 reads as 24 bits
    UInt32 bits = 0;
    ASSERT_EQ(hb7().GetExtClockBitSize(&bits, false), noErr);
    EXPECT_EQ(bits, 24u);
}

TEST_F(HB7RegisterModelTest, TheOutFifoEntryOfAnOddStreamSitsInTheHighNibbleAndLeavesItsNeighbour) {
    startAlone();
    ASSERT_EQ(hb7().SetRxAudioOutFifoNumber(3, 5), noErr);
    // Streams 2 and 3 share register 74: the high nibble takes the new FIFO 5, the low nibble
    // keeps stream 2 on FIFO 2.
    EXPECT_EQ(log(), (TransactionLog{writeBlock(hb7Register(74), {0x52})}));
    UInt32 table[8] = {};
    ASSERT_EQ(hb7().GetRxAudioOutFifoTable(table), noErr);
    const UInt32 expected[8] = {0, 1, 2, 5, 4, 5, 6, 7};
    for (UInt32 s = 0; s < 8; ++s) EXPECT_EQ(table[s], expected[s]) << s;
    // Streams 3 and 5 now both read FIFO 5, which leaves FIFO 3 as the one without a client.
    EXPECT_EQ(hb7().RxAudioFifoGetNumClients(5), 2u);
    EXPECT_EQ(hb7().RxAudioFifoFindAvailable(), 3u);
    EXPECT_EQ(hb7().SetRxAudioOutFifoNumber(8, 0), paramErr);
    EXPECT_EQ(hb7().SetRxAudioOutFifoNumber(0, 8), paramErr);
}

TEST_F(HB7RegisterModelTest, SpeedsChannelsAndSyncChannelUseTheChipsCodes) {
    startAlone();
    // A speed of 800 is not refused but lowered: the chip stores the code for 400, and 400 is read
    // back.
    ASSERT_EQ(hb7().SetOutputSpeed(800), noErr);
    EXPECT_EQ(device().hb7Register(22), 0x20);
    UInt32 value = 0;
    ASSERT_EQ(hb7().GetOutputSpeed(&value, false), noErr);
    EXPECT_EQ(value, 400u);

    ASSERT_EQ(hb7().SetIsochChannel(false, 0, 63), noErr);
    // Bit 6 marks the channel as set and the low six bits hold it: 0x40 | 63 = 0x7F. That makes 63
    // the highest channel.
    EXPECT_EQ(device().hb7Register(21), 0x7F);
    EXPECT_EQ(hb7().SetIsochChannel(false, 0, 64), paramErr);
    EXPECT_EQ(hb7().SetIsochChannel(false, 1, 3), paramErr);

    // 0xFFFFFFFF stands for no channel; it clears the whole register and is recognised again when
    // read.
    ASSERT_EQ(hb7().SetSYTSynchChannel(0xFFFFFFFF), noErr);
    EXPECT_EQ(device().hb7Register(59), 0);
    ASSERT_EQ(hb7().GetSYTSynchChannel(&value, false), noErr);
    EXPECT_EQ(value, 0xFFFFFFFFu);
    ASSERT_EQ(hb7().GetIsochChannel(true, 2, &value, false), noErr);  // MIDI FIFO 2 has no channel
    EXPECT_EQ(value, 0xFFFFFFFFu);
}

TEST_F(HB7RegisterModelTest, WithTheCascadeBitTheAudioReceiversBelongToAnotherChip) {
    startAlone(0x80);
    device().setHB7Register(80, 0x80);  // audio FIFO 0 enabled
    bool running = true;
    // This reads the device, where the enable bit is set, and must still answer false because that
    // FIFO is not counted as the HB7's.
    ASSERT_EQ(hb7().IsRunning(true, &running, false), noErr);
    EXPECT_FALSE(running);
    // Receiver ids 0-7 are the MIDI receivers, so the audio receivers start at 8.
    for (UInt32 id = 8; id < 16; ++id) EXPECT_EQ(hb7().SetIsochChannel(true, id, 4), paramErr) << id;
    ASSERT_EQ(hb7().SetIsochChannel(true, 0, 4), noErr);  // MIDI receivers stay the HB7's
    EXPECT_EQ(device().hb7Register(87), 0x44);
    node().clearLog();
    ASSERT_EQ(hb7().SetEnableFlag(false, true), noErr);
    ASSERT_EQ(hb7().SetEnableFlag(true, false), noErr);
    // The claim of a fresh device turned blocking mode (bit 6) on.
    EXPECT_EQ(log(), (TransactionLog{writeBlock(hb7Register(20), {0xD4}), writeBlock(hb7Register(46), {0x30})}));
}

TEST_F(HB7RegisterModelTest, ReceiveStartLeavesFifosWithoutAChannelOff) {
    startAlone();
    device().setHB7Register(87, 0x45);  // MIDI FIFO 0 on channel 5
    // Loads the planted channel into the model; Start decides by it which FIFOs to enable.
    ASSERT_EQ(hb7().RegisterCacheRefresh(), noErr);
    node().clearLog();
    ASSERT_EQ(hb7().Start(true), noErr);
    // One write in all: MIDI FIFO 0 has a channel, and the FIFOs without one are not written at
    // all.
    EXPECT_EQ(log(), (TransactionLog{writeBlock(hb7Register(86), {0x80})}));
    bool running = false;
    ASSERT_EQ(hb7().IsRunning(true, &running, true), noErr);
    EXPECT_TRUE(running);
}

TEST_F(HB7RegisterModelTest, MutingAStreamThatIsAlreadyMutedWritesNothing) {
    startAlone();
    ASSERT_EQ(hb7().SetRxMute(11, true), noErr);
    ASSERT_EQ(hb7().SetRxMute(11, true), noErr);
    // Id 11 is audio stream 3, since eight MIDI receivers come first, so its mute bit is 1 << 3 =
    // 0x08. The second call adds no write, and id 7, a MIDI receiver, cannot be muted.
    EXPECT_EQ(log(), (TransactionLog{writeBlock(hb7Register(77), {0x08})}));
    EXPECT_EQ(hb7().SetRxMute(7, true), paramErr);
}

TEST_F(HB7RegisterModelTest, RegistersOutsideTheChipAreRefusedWithoutBusTraffic) {
    startAlone();
    UInt8 value = 0;
    // 256 is the first number past the last register, and 0xFFFFFFFF is the largest a caller can
    // pass; the empty log shows that both are refused before the bus is used.
    EXPECT_EQ(hb7().GetRegisterData(256, &value, false), paramErr);
    EXPECT_EQ(hb7().SetRegisterData(0xFFFFFFFF, 1), paramErr);
    EXPECT_TRUE(log().empty());
}
