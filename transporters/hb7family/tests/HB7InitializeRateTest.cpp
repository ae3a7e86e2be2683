// Claiming a fresh HB7-family device, the overhead and block count recovered from a bandwidth request, and a
// change of the device's sample rate, as the simulated device saw them.
#include <vector>

#include "HB7Fixture.h"
#include "fwsim/bus/Faults.h"

using namespace fwsim;
using namespace fwsim::hb7dev;
using fwsim::traffic::writeBlock;

namespace {
class HB7InitializeRateTest : public HB7Fixture {};
}  // namespace

TEST_F(HB7InitializeRateTest, ClaimingAFreshDeviceFindsItsChipsAndStreamsAndTakesAnOwnerGeneration) {
    start();
    EXPECT_EQ(transporter->GetModel(), CHB7Transporter::kModelVTR05);
    EXPECT_EQ(transporter->GetNumLQ6(), 1u);
    EXPECT_EQ(transporter->GetNumOutputStreams(), 2u);
    EXPECT_EQ(transporter->GetNumHB7InputStreams(), 8u);
    EXPECT_EQ(transporter->GetNumInputStreams(), 40u);
    ASSERT_NE(transporter->GetLQ6(0), nullptr);
    // The fresh area had no owner (0 taken), and bringing the streams to their defaults advanced it once.
    EXPECT_EQ(device().bootBytes(kBootHALArea + 40, 4), (std::vector<UInt8>{0, 0, 0, 1}));
    // Those defaults: blocking mode on and a transfer delay of 13124 ticks (4 cycles and 836 ticks, 0x4344 in cycle
    // form) on both transmitters.
    EXPECT_EQ(device().hb7Register(20) & 0x40, 0x40);
    EXPECT_EQ(device().hb7Register(32), 0x43);
    EXPECT_EQ(device().lq6Register(0, 57), 0x44);
}

TEST_F(HB7InitializeRateTest, AFailureInsideTheInitialisationGives1003AndLeavesNoModel) {
    start(HB7Device{}, false);
    sim->net.faults().add(FaultRule::timeout().at(bootAddress(kBootTransporterMode)).always());
    EXPECT_EQ(transporter->SetEnablerAddress(), 1003);
    EXPECT_EQ(transporter->GetHB7(), nullptr);
    EXPECT_EQ(transporter->GetLQ6(0), nullptr);
    EXPECT_EQ(transporter->GetNumLQ6(), 0u);
    EXPECT_FALSE(transporter->IsUnderControl());
}

TEST_F(HB7InitializeRateTest, OverheadAndBlocksAreRecoveredFromABandwidthRequest) {
    start();
    const struct {
        const char* name;
        UInt32 bandwidth, sequences, units, rate;
        UInt32 overhead, blocks;
    } cases[] = {
        {"no request", 0, 10, 4, 48000, 352, 8},
        {"overhead capped", 1000, 10, 4, 48000, 512, 8},
        {"exact", 500, 2, 4, 48000, 416, 8},
        {"small overhead lowers the blocks", 4 * (2 * 8 + 5) + 20, 2, 4, 48000, 36, 6},
        {"request below the data part lowers the blocks", 100, 10, 4, 48000, 32, 6},
        {"double rate", 700, 8, 4, 96000, 700 - 4 * (8 * 16 + 5), 16},
    };
    for (const auto& c : cases) {
        UInt32 overhead = 0, blocks = 0;
        transporter->SpecurateOverheadAndMaxBlocks(c.bandwidth, c.sequences, c.units, c.rate, &overhead, &blocks);
        EXPECT_EQ(overhead, c.overhead) << c.name;
        EXPECT_EQ(blocks, c.blocks) << c.name;
    }
}

// One LQ6 chip at 48000 Hz, receiving, following SYT channel 5, goes to 96000 Hz.
TEST_F(HB7InitializeRateTest, ARateOf96000MovesTheLQ6ToItsHighRangeAndLeavesTheHB7At48000) {
    startSettled();
    ASSERT_EQ(transporter->SetSFC(true, 8, 48000, false), noErr);
    ASSERT_EQ(transporter->SetSYTSynchChannel(5, false), noErr);
    ASSERT_EQ(transporter->SetIsochChannel(true, 20, 7, false), noErr);
    ASSERT_EQ(transporter->Start(true), noErr);
    ASSERT_EQ(device().lq6Register(0, 100) & 0x3, 1);
    node().clearLog();

    ASSERT_EQ(transporter->SetSFC(true, 8, 96000, true), noErr);
    EXPECT_EQ(device().lq6Register(0, 100) & 0x3, 3);
    // The synchronisation was turned off before the PLL changed and is back afterwards.
    std::size_t off = log().size(), pll = log().size(), on = log().size();
    for (std::size_t i = 0; i < log().size(); ++i) {
        if (log()[i] == writeBlock(lq6Register(0, 96), {0x00}) && off == log().size()) off = i;
        if (log()[i].kind == TxKind::WriteBlock && log()[i].offset == lq6Register(0, 100)) pll = i;
        if (log()[i] == writeBlock(lq6Register(0, 96), {0x45})) on = i;
    }
    EXPECT_LT(off, pll);
    EXPECT_LT(pll, on);
    EXPECT_EQ(device().lq6Register(0, 96), 0x45);
    // The FIFOs are halved: stream 20 (LQ6 stream 12) keeps its channel on a FIFO below 16, streams 16-31 read their
    // own FIFO, which is off.
    EXPECT_LT(device().lq6Register(0, 192 + 12) & 0x1F, 16);
    for (UInt32 s = 16; s < 32; ++s) EXPECT_EQ(device().lq6Register(0, 192 + s) & 0x1F, s) << s;
    UInt32 rate = 0;
    ASSERT_EQ(transporter->GetSFC(false, 1, &rate, false), noErr);
    EXPECT_EQ(rate, 96000u);
    ASSERT_EQ(transporter->GetSFC(false, 0, &rate, false), noErr);
    EXPECT_EQ(rate, 48000u);
    ASSERT_EQ(transporter->GetSFC(true, 20, &rate, false), noErr);
    EXPECT_EQ(rate, 96000u);
    bool receiving = false;
    ASSERT_EQ(transporter->IsRunning(true, &receiving, true), noErr);
    EXPECT_TRUE(receiving);
}

TEST_F(HB7InitializeRateTest, WithoutLQ6ChipsNoRateAbove48000IsTaken) {
    HB7Device d;
    d.board = HB7Board::VTR04;
    d.lq6Count = 0;
    startSettled(d);
    ASSERT_EQ(transporter->SetSFC(false, 0, 48000, false), noErr);
    EXPECT_EQ(transporter->SetSFC(false, 0, 96000, false), paramErr);
    UInt32 rate = 0;
    ASSERT_EQ(transporter->GetSFC(false, 0, &rate, false), noErr);
    EXPECT_EQ(rate, 48000u);
}

// An LQ6 whose registers read 0 at the claim leaves a transmit rate of 32000 Hz in the model (FDF 0). Setting
// that rate must not reach the chips: they would keep it, and the next claim would read back a rate the device
// cannot carry.
TEST_F(HB7InitializeRateTest, ARateNoChipCarriesIsRefusedAndNothingIsWritten) {
    start(HB7Device{}, false);
    sim->net.faults().add(FaultRule::lie(0).onNode(node().guid()).at(lq6Register(0, 0)).onKind(TxKind::ReadBlock));
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    sim->net.faults().clear();
    UInt32 rate = 0;
    ASSERT_EQ(transporter->GetSFC(false, 1, &rate, true), noErr);
    ASSERT_EQ(rate, 32000u);
    const UInt8 fdf = device().lq6Register(0, 53);
    node().clearLog();

    EXPECT_EQ(transporter->SetSFC(false, 1, rate, true), paramErr);
    EXPECT_EQ(transporter->SetSFC(false, 0, rate, false), paramErr);
    EXPECT_EQ(transporter->SetSFC(true, 8, rate, false), paramErr);
    for (const LoggedTransaction& t : log())
        EXPECT_TRUE(t.kind == TxKind::ReadBlock || t.kind == TxKind::ReadQuadlet) << t.describe();
    EXPECT_EQ(device().lq6Register(0, 53), fdf);
}
