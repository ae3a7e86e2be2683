// The VTR08 transporter's streams as the device and the bus see them: the LQ5 register traffic, the resource
// registers around start and stop, the parameter limits, the measured rate and the receive status.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CLQ5.h"
#include "VTR08Fixture.h"
#include "fwsim/bus/Irm.h"

using namespace fwsim;

namespace {

// Passed as the channel number to disconnect a stream.
constexpr UInt32 kNone = 0xFFFFFFFF;

class VTR08Streams : public VTR08Fixture {
protected:
    // Each test begins with a claimed device. A test that needs register values in place before
    // the claim calls start again with false and claims the device itself.
    void SetUp() override { start(); }
};

TEST_F(VTR08Streams, DisablingAnEnabledInputClearsItsEnableBitThenItsChannel) {
    start(VTR08Device{}, false);
    // Input 3 is made to look enabled before the claim, so that the transporter takes it over in
    // that state. The log is cleared after the claim, which leaves only the traffic of the disable
    // to compare.
    device().setLQ5Register(0x70, 0x80);
    device().setLQ5Register(0x71, 0x45);
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    node().clearLog();
    EXPECT_EQ(transporter->LQ5()->SetIsochChannel(true, 3, kNone), noErr);
    EXPECT_EQ(log(), (TransactionLog{lq5Write(0x70, 0x00), lq5Write(0x71, 0x00)}));
}

// Six audio sequences and one MIDI sequence make a block of seven, hence 6 in register 0x1A and 7
// in 0x18. Comparing the whole log also fixes the order and rules out other traffic.
TEST_F(VTR08Streams, SixOutputAudioSequencesBesideOneMIDIWriteTheCountThenTheBlockSize) {
    EXPECT_EQ(transporter->LQ5()->SetNumSequences(false, 0, 0, 6), noErr);
    EXPECT_EQ(log(), (TransactionLog{lq5Write(0x1A, 0x06), lq5Write(0x18, 0x07)}));
}

TEST_F(VTR08Streams, TheLQ5ListsItsRatesAndDataTypes) {
    std::vector<UInt32> midiRates, outputRates, dataTypes;
    transporter->LQ5()->GetSFCList(true, 0, midiRates);
    transporter->LQ5()->GetSFCList(false, 0, outputRates);
    transporter->LQ5()->GetSequenceDataTypeList(false, 0, 0, 0, dataTypes);
    EXPECT_EQ(midiRates, (std::vector<UInt32>{48000}));
    EXPECT_EQ(outputRates, (std::vector<UInt32>{44100, 48000}));
    EXPECT_EQ(dataTypes, (std::vector<UInt32>{0, 64}));
}

TEST_F(VTR08Streams, TheRegisterDumpPrintsSixteenRowsOfTwoDigitValues) {
    // The three values show the format: 5 prints as "05", 15 as "0f" and 160 as "a0", in
    // lower-case hexadecimal with two digits, while the label of the first row stays a single "0".
    device().setLQ5Register(0x05, 5);
    device().setLQ5Register(0x0F, 15);
    device().setLQ5Register(0x10, 160);
    testing::internal::CaptureStdout();
    transporter->LQ5()->RegisterDump();
    const std::string dump = testing::internal::GetCapturedStdout();
    EXPECT_EQ(dump.substr(0, dump.find("10 : ")),
              "HB7 Register Dump\n0 : 00 00 00 00 00 05 00 00 00 00 00 00 00 00 00 0f \n");
    // Apart from the a0 set above, this row shows the simulated device's starting values, among
    // them 09 at 0x18 and 08 at 0x1A: eight audio sequences and one MIDI sequence.
    EXPECT_NE(dump.find("\n10 : a0 00 00 00 40 44 10 00 09 02 08 40 00 00 00 00 \n"), std::string::npos);
    EXPECT_NE(dump.find("\nf0 : "), std::string::npos);
}

TEST_F(VTR08Streams, StartAllocatesTheOutputBandwidthAtTheResourceManagerAndStopGivesItBack) {
    // 200 Mbit/s, nine sequences of 8 blocks and the default overhead: 352 + (9 * 8 + 5) * 8 units.
    const UInt32 units = 352 + (9 * 8 + 5) * 8;
    ASSERT_EQ(transporter->Start(false), noErr);
    EXPECT_EQ(sim->net.irm().bandwidthAvailable(), 4915 - units);
    EXPECT_EQ(device().bandwidthRequest(), units);
    EXPECT_EQ(device().txControl(), 1);
    // The register starts at 0x40; the start adds the enable bit 0x80.
    EXPECT_EQ(device().lq5Register(0x14), 0xC0);

    ASSERT_EQ(transporter->Stop(false), noErr);
    EXPECT_EQ(sim->net.irm().bandwidthAvailable(), 4915u);
    EXPECT_EQ(device().bandwidthRequest(), 0);
    EXPECT_EQ(device().txControl(), 0);
}

// The output registers read 0 at the claim (100 Mbit/s): the start takes the bandwidth of 100 Mbit/s, then the
// enabler sets the connection's 200 Mbit/s and the request follows it. The stop gives back what the start took,
// not what the request says by then.
TEST_F(VTR08Streams, StopGivesBackWhatTheStartTookWhateverTheRequestSaysLater) {
    start(VTR08Device{}, false);
    for (UInt32 reg = 0x14; reg <= 0x17; ++reg) device().setLQ5Register(reg, 0);
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    ASSERT_EQ(transporter->Start(false), noErr);
    // What the start took is measured at the resource manager, not read from the device's request,
    // because the two differ after the speed change below.
    const UInt32 taken = 4915 - sim->net.irm().bandwidthAvailable();
    ASSERT_EQ(transporter->SetOutputSpeed(0, 200, false), noErr);
    // This guards the premise. Only when the request has fallen below the amount taken can the
    // last checks tell which of the two the stop gave back; returning the smaller request would
    // leave less than 4915 available.
    ASSERT_LT(device().bandwidthRequest(), taken);
    ASSERT_EQ(transporter->Stop(false), noErr);
    EXPECT_EQ(sim->net.irm().bandwidthAvailable(), 4915u);
    EXPECT_EQ(device().bandwidthRequest(), 0);
}

// A bus reset gives every allocation back: a stop after it gives nothing back a second time.
TEST_F(VTR08Streams, AStopAfterABusResetGivesNothingBackTwice) {
    ASSERT_EQ(transporter->Start(false), noErr);
    sim->net.resetBus();
    // With 600 units held by someone else, 4315 remain. A stop that returned its old 968 units
    // again would push the figure above that, which a full 4915 might have hidden.
    sim->net.irm().takeBandwidth(600);  // another bus client's, after the reset
    // The device is claimed again after the reset, before the stop.
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    transporter->Stop(false);
    EXPECT_EQ(sim->net.irm().bandwidthAvailable(), 4915u - 600u);
}

// Another program started the output and ended, leaving the device transmitting: the transporter that claims it
// next took nothing itself, and its stop gives back what the device's request records.
TEST_F(VTR08Streams, AStopOfAnOutputAnotherProgramStartedGivesBackWhatTheRequestRecords) {
    ASSERT_EQ(transporter->Start(false), noErr);
    sim->net.irm().takeBandwidth(600);  // another bus client's
    // The new transporter has no memory of the start made through the old one, so the device's
    // request register is its only source for the amount. Before the stop 4915 - 968 - 600 = 3347
    // units are available, afterwards 4315.
    transporter = std::make_unique<CVTR08Transporter>(sim->bus(), sim->node(1), &subject, nullptr);
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    ASSERT_EQ(transporter->Stop(false), noErr);
    EXPECT_EQ(sim->net.irm().bandwidthAvailable(), 4915u - 600u);
    EXPECT_EQ(device().bandwidthRequest(), 0);
    EXPECT_EQ(device().txControl(), 0);
}

// Channel 31 is refused for an input and for the SYT source alike, and 64 lies beyond the last
// channel. These refusals come before any write. The accepted channel 12 appears twice: in the low
// bits of register 0x15, as 0x40 + 12 = 0x4C, and in the channel request.
TEST_F(VTR08Streams, TheBroadcastChannelIsForbiddenAndOutputChannelsEndAt63) {
    EXPECT_EQ(transporter->SetIsochChannel(true, 0, 31), 4613);
    EXPECT_EQ(transporter->SetSYTSynchChannel(31), 4613);
    EXPECT_EQ(transporter->SetIsochChannel(false, 0, 64), paramErr);
    EXPECT_TRUE(writes().empty());
    EXPECT_EQ(transporter->SetIsochChannel(false, 0, 12), noErr);
    EXPECT_EQ(device().lq5Register(0x15), 0x4C);
    EXPECT_EQ(device().channelRequest(), 12);
}

TEST_F(VTR08Streams, TheOutputOverheadLiesBetween32And512) {
    const std::pair<UInt32, OSStatus> cases[] = {{31, paramErr}, {32, noErr}, {512, noErr}, {513, paramErr}};
    for (const auto& [overhead, status] : cases) EXPECT_EQ(transporter->SetOutputOverhead(0, overhead), status) << overhead;
}

// The bus runs 8000 cycles a second, so a packet must hold at least 48000 / 8000 = 6 blocks. At
// 44100 Hz the quotient is about 5.5 and rounds up to the same 6. The upper limit, the SYT
// interval, is 8 blocks at both rates.
TEST_F(VTR08Streams, MaxDataBlocksLieBetweenOneCyclesWorthAndTheSYTInterval) {
    for (UInt32 rate : {48000u, 44100u}) {
        ASSERT_EQ(transporter->SetSFC(false, 0, rate), noErr);
        const std::pair<UInt32, OSStatus> cases[] = {{5, paramErr}, {6, noErr}, {7, noErr}, {8, noErr}, {9, paramErr}};
        for (const auto& [blocks, status] : cases)
            EXPECT_EQ(transporter->SetOutputMaxDataBlocks(0, blocks), status) << rate << " Hz, " << blocks << " blocks";
    }
}

// The output is running, so a rate checked too late would show up as a stopped transmitter or as
// traffic in the log.
TEST_F(VTR08Streams, ARateAbove48kHzIsRefusedBeforeAnythingIsStoppedOrWritten) {
    ASSERT_EQ(transporter->Start(false), noErr);
    node().clearLog();
    EXPECT_EQ(transporter->SetSFC(false, 0, 96000), paramErr);
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(device().txControl(), 1);
}

// The writes to TX control and to the output's audio-sequence count, in order.
TransactionLog txControlAndCountWrites(const TransactionLog& writes) {
    TransactionLog found;
    for (const LoggedTransaction& t : writes)
        if (t.offset == vtr08::kTxControl || t.offset == vtr08::lq5Address(0x1A)) found.push_back(t);
    return found;
}

// The expected order is TX control 0, the count 6, TX control 1: the count changes only while
// nothing is transmitted, and the output runs again afterwards.
TEST_F(VTR08Streams, ChangingARunningOutputsSequenceCountStopsTheTransmitterAroundTheWrite) {
    ASSERT_EQ(transporter->Start(false), noErr);
    node().clearLog();
    EXPECT_EQ(transporter->SetNumSequences(false, 0, 0, 6), noErr);
    const TransactionLog found = txControlAndCountWrites(writes());
    // This has to be an assertion that ends the test, since the lines below index three entries.
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].offset, vtr08::kTxControl);
    EXPECT_EQ(found[0].data, std::vector<UInt8>{0x00});
    EXPECT_EQ(found[1], lq5Write(0x1A, 0x06));
    EXPECT_EQ(found[2].offset, vtr08::kTxControl);
    EXPECT_EQ(found[2].data, std::vector<UInt8>{0x01});
    EXPECT_EQ(device().txControl(), 1);
}

// A stopped output needs no pause, and the restart must not happen either, or changing the count
// would start an output nobody had started.
TEST_F(VTR08Streams, ChangingAStoppedOutputsSequenceCountLeavesTheTransmitterAlone) {
    EXPECT_EQ(transporter->SetNumSequences(false, 0, 0, 6), noErr);
    EXPECT_EQ(txControlAndCountWrites(writes()), (TransactionLog{lq5Write(0x1A, 0x06)}));
    EXPECT_EQ(device().txControl(), 0);
}

// The measured rate is 24576000 / period: 512 ticks give 48000 Hz and 768 give 32000 Hz.
struct PeriodCase {
    UInt32 model;
    UInt32 period;  // ticks of 24.576 MHz between word-clock edges
    UInt32 rate;
};

class VTR08ActualRate : public VTR08Fixture, public testing::WithParamInterface<PeriodCase> {
protected:
    ~VTR08ActualRate() noexcept override = default;
};

// The limits lie halfway between neighbouring rates: 38050 Hz between 32000 and 44100, and 46050
// Hz between 44100 and 48000. The same 646 ticks give 32000 on model 8 but 44100 on model 9,
// because only rates the model runs are candidates. The property must report the same rate as
// text.
TEST_P(VTR08ActualRate, TheMeasuredPeriodGivesTheNearestRateTheModelRuns) {
    const PeriodCase c = GetParam();
    start(VTR08Device{.model = c.model});
    device().setWordClockPeriod(static_cast<UInt16>(c.period));
    UInt32 rate = 0;
    EXPECT_EQ(transporter->GetActualSFC(&rate), noErr);
    EXPECT_EQ(rate, c.rate);
    std::string text;
    transporter->GetHALPropertyValue("ActualSFC", text);
    EXPECT_EQ(text, std::to_string(c.rate));
}

// 646 ticks: 38043 Hz, just below 38050; 645: 38102 Hz; 534: 46022 Hz; 533: 46108 Hz.
INSTANTIATE_TEST_SUITE_P(Periods, VTR08ActualRate,
                         testing::Values(PeriodCase{8, 768, 32000}, PeriodCase{8, 646, 32000},
                                         PeriodCase{9, 646, 44100}, PeriodCase{8, 645, 44100},
                                         PeriodCase{8, 534, 44100}, PeriodCase{8, 533, 48000},
                                         PeriodCase{8, 512, 48000}),
                         [](const testing::TestParamInfo<PeriodCase>& tested) {
                             // GoogleTest needs unique names made of letters, digits and
                             // underscores. Model, period and rate together give one, for example
                             // "Model8Period768Is32000".
                             return "Model" + std::to_string(tested.param.model) + "Period" +
                                    std::to_string(tested.param.period) + "Is" + std::to_string(tested.param.rate);
                         });

TEST_F(VTR08Streams, WithoutAMeasuredPeriodTheRateIsAnErrorNotADivision) {
    device().setWordClockPeriod(0);
    // Starting from 1 shows that the failing call itself sets the rate to 0. The property turns
    // the same failure into "Error".
    UInt32 rate = 1;
    EXPECT_EQ(transporter->GetActualSFC(&rate), -18);
    EXPECT_EQ(rate, 0u);
    std::string text;
    transporter->GetHALPropertyValue("ActualSFC", text);
    EXPECT_EQ(text, "Error");
}

// Reading the status uses the error up: the second read gives 0 although nothing else happened in
// between. Bit 26 appears as 1 and bit 18 as 2, so raising both gives 3.
TEST_F(VTR08Streams, AnInputReportsAnErrorOnceUnlessTheDeviceReportsItAgain) {
    ASSERT_EQ(transporter->SetIsochChannel(true, 3, 5), noErr);
    device().raiseErrorBits(1u << 26);
    // The 9 is no expected status, so a call that left the variable alone would be noticed.
    UInt32 status = 9;
    ASSERT_EQ(transporter->GetSequenceInfo(true, 3, 0, 0, 0, 2, &status, sizeof status), noErr);
    EXPECT_EQ(status, 1u);
    ASSERT_EQ(transporter->GetSequenceInfo(true, 3, 0, 0, 0, 2, &status, sizeof status), noErr);
    EXPECT_EQ(status, 0u);
    device().raiseErrorBits(1u << 26 | 1u << 18);
    ASSERT_EQ(transporter->GetSequenceInfo(true, 3, 0, 0, 0, 2, &status, sizeof status), noErr);
    EXPECT_EQ(status, 3u);
    EXPECT_EQ(transporter->GetSequenceInfo(true, 3, 0, 0, 0, 3, &status, sizeof status), unimpErr);
}

TEST_F(VTR08Streams, PhaseAdjustmentLeavesTheMIDIInputAloneAndHasNoDelayTablesYet) {
    TransporterPhaseInfo info{};
    info.clockCase = 1;
    info.period = 512;
    // Input 0 is the MIDI input: the call succeeds without any bus traffic.
    EXPECT_EQ(transporter->AdjustInputPhase(0, &info), noErr);
    EXPECT_TRUE(log().empty());
    ASSERT_EQ(transporter->SetSYTSynchChannel(5), noErr);
    EXPECT_EQ(transporter->AdjustInputPhase(1, &info), unimpErr);
}

// The expected identifiers are written out in full, so a change to one fails here. A lookup that
// finds no plug answers with the all-zero identifier.
TEST_F(VTR08Streams, PlugIdentifiersAreFixedPerPlugAndNullWhereThereIsNoPlug) {
    EXPECT_EQ(transporter->getPlugHALID(false, 1, 0, 0, 7), "{035dec45-58a6-437a-9678-aebb008244c7}");
    EXPECT_EQ(transporter->getPlugHALID(true, 0, 0, 0, 8), "{b3e93dec-af43-44b0-b361-35144019e426}");
    EXPECT_EQ(transporter->lookupPlugHALID(CVTR08Transporter::kInputAudio, 0), "{00000000-0000-0000-0000-000000000000}");
}

// The bandwidth is (sequences * blocks + 5) * 8 + overhead. Going back, the largest block count
// that leaves an overhead of at least 32 wins, and the overhead is capped at 512. For 572 units, 8
// blocks need 616, 7 need 544 and leave only 28, and 6 need 472 and leave 100. A bandwidth of 0
// gives the defaults, 8 blocks and 352.
TEST(VTR08Codecs, OverheadAndBlocksInvertTheBandwidthFormula) {
    struct Case {
        UInt32 bandwidth, sequences, rate, overhead, blocks;
    } cases[] = {
        {0, 9, 48000, 352, 8},
        {352 + (9 * 8 + 5) * 8, 9, 48000, 352, 8},
        {2000, 9, 48000, 512, 8},         // more than the largest overhead leaves
        {100 + (9 * 6 + 5) * 8, 9, 48000, 100, 6},  // fewer blocks until an overhead of 32 or more remains
        {10, 9, 48000, 32, 6},            // nothing fits: the smallest packet and overhead
    };
    for (const Case& c : cases) {
        UInt32 overhead = 0, blocks = 0;
        CVTR08Transporter::SpecurateOverheadAndMaxBlocks(c.bandwidth, c.sequences, 8, c.rate, &overhead, &blocks);
        EXPECT_EQ(overhead, c.overhead) << c.bandwidth;
        EXPECT_EQ(blocks, c.blocks) << c.bandwidth;
    }
}

}  // namespace
