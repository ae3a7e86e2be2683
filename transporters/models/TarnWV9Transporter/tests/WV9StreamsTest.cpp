// The WV9's stream capacities before and after the host reports its counts, and its rate lists.
#include <vector>

#include "HB7Status.h"
#include "WV9Fixture.h"
#include "WV9Tables.h"

using namespace fwsim;

namespace {

constexpr UInt32 kAudio = 0, kMIDI = 1;
constexpr bool kIn = true, kOut = false;

}  // namespace

// Before any host report: transmit 0 one MIDI sequence of 4 ports, transmit 1 16 audio sequences; receive
// streams 0-3 one MIDI line each, 4-11 one audio channel each; nothing beyond.
TEST_F(WV9Fixture, BeforeTheHostReportsTheBoardAssumesItsDefaultCounts) {
    start();
    giveMIDISequence();
    EXPECT_EQ(transporter->GetNumOutputStreams(), 2u);
    EXPECT_EQ(transporter->GetNumInputStreams(), 12u);
    EXPECT_EQ(transporter->GetNumHB7InputStreams(), 4u);
    EXPECT_EQ(maxSequences(kOut, 1, kAudio), 16u);
    EXPECT_EQ(maxSequences(kOut, 0, kAudio), 0u);
    EXPECT_EQ(maxSequences(kOut, 0, kMIDI), 1u);
    EXPECT_EQ(maxSequences(kOut, 1, kMIDI), 0u);
    EXPECT_EQ(maxSubsequences(kOut, 0, kMIDI), 4u);
    EXPECT_EQ(maxSubsequences(kOut, 1, kAudio), 1u);
    for (UInt32 id = 0; id < 12; ++id) {
        const bool midi = id < 4;
        EXPECT_EQ(maxSequences(kIn, id, kMIDI), midi ? 1u : 0u) << id;
        EXPECT_EQ(maxSequences(kIn, id, kAudio), midi ? 0u : 1u) << id;
        EXPECT_EQ(maxSubsequences(kIn, id, midi ? kMIDI : kAudio), 1u) << id;
    }
    UInt32 max = 0;
    EXPECT_EQ(transporter->GetMaxSequences(kIn, 12, kAudio, &max), -50);
    UInt32 n = 0;
    ASSERT_EQ(transporter->GetNumSequences(kOut, 1, kAudio, &n, false), noErr);
    EXPECT_EQ(n, 16u);  // every output channel selected
}

TEST_F(WV9Fixture, WithoutTheClaimTheCapacitiesAnswerNotUnderControl) {
    start(false);
    UInt32 max = 7;
    EXPECT_EQ(transporter->GetMaxSequences(kOut, 1, kAudio, &max), -17);
    EXPECT_EQ(transporter->GetMaxSubsequences(kOut, 0, kMIDI, 0, &max), -17);
    EXPECT_EQ(max, 0u);
}

// The host reports 2 audio inputs, 6 outputs, 1 MIDI input and 2 MIDI outputs.
TEST_F(WV9Fixture, TheHostsCountsReshapeTheStreamsAndRaiseTheSubjectOnce) {
    start();
    const UInt32 events = subject.eventCount();
    ASSERT_EQ(transporter->ApplyHostCounts({2, 6, 1, 2}), noErr);
    EXPECT_EQ(subject.eventCount(), events + 1);
    giveMIDISequence();

    EXPECT_EQ(transporter->GetNumInputStreams(), 3u);
    EXPECT_EQ(transporter->GetNumHB7InputStreams(), 1u);
    EXPECT_EQ(maxSequences(kOut, 1, kAudio), 6u);
    EXPECT_EQ(maxSubsequences(kOut, 0, kMIDI), 2u);
    EXPECT_EQ(maxSequences(kIn, 0, kMIDI), 1u);
    EXPECT_EQ(maxSequences(kIn, 0, kAudio), 0u);
    for (UInt32 id : {1u, 2u}) {
        EXPECT_EQ(maxSequences(kIn, id, kAudio), 1u) << id;
        EXPECT_EQ(maxSequences(kIn, id, kMIDI), 0u) << id;
    }
    UInt32 max = 0;
    EXPECT_EQ(transporter->GetMaxSequences(kIn, 3, kAudio, &max), -50);
    // The rate form answers the board's fixed maxima whatever the host has.
    ASSERT_EQ(transporter->GetMaxSequences(kOut, 1, kAudio, 48000, &max), noErr);
    EXPECT_EQ(max, 16u);

    // The maps take the host's channels; transmit stream 1 carries the six selected outputs.
    std::string mask;
    ASSERT_EQ(transporter->GetHALPropertyValue("audioInputChanMask", mask), noErr);
    EXPECT_EQ(mask, "AA");
    ASSERT_EQ(transporter->GetHALPropertyValue("audioOutputChanMask", mask), noErr);
    EXPECT_EQ(mask, "AAAAAA");
    UInt32 n = 0;
    ASSERT_EQ(transporter->GetNumSequences(kOut, 1, kAudio, &n, false), noErr);
    EXPECT_EQ(n, 6u);
    // The MIDI port count of transmit stream 0 follows the host and cannot be changed.
    ASSERT_EQ(transporter->GetNumSubsequences(kOut, 0, kMIDI, 0, &n, false), noErr);
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(transporter->SetNumSubsequences(kOut, 0, kMIDI, 0, 2, false), noErr);
    EXPECT_EQ(transporter->SetNumSubsequences(kOut, 0, kMIDI, 0, 4, false), -4);
}

TEST_F(WV9Fixture, CountsBeyondTheBoardAreRefusedAndTheLargestAreTaken) {
    start();
    const UInt32 events = subject.eventCount();
    // One over each of the board's maxima (8 audio in, 16 audio out, 4 MIDI ports each way), and far beyond.
    const wv9::HostCounts refused[] = {{9, 16, 4, 4},  {8, 17, 4, 4}, {8, 16, 5, 4},        {8, 16, 4, 5},
                                       {33, 16, 4, 4}, {8, 32, 4, 4}, {127, 127, 127, 127}, {255, 16, 4, 4}};
    for (const wv9::HostCounts& counts : refused) {
        EXPECT_EQ(transporter->ApplyHostCounts(counts), -50);
        EXPECT_EQ(transporter->GetHostCounts(), wv9::kDefaultCounts);
    }
    EXPECT_EQ(subject.eventCount(), events);
    EXPECT_EQ(transporter->GetNumInputStreams(), 12u);
    EXPECT_TRUE(node().log().empty());
    // The largest layout is taken after a smaller one: 4 MIDI inputs, then 8 audio inputs on the LQ6.
    ASSERT_EQ(transporter->ApplyHostCounts({2, 6, 1, 2}), noErr);
    ASSERT_EQ(transporter->ApplyHostCounts(wv9::kLargestCounts), noErr);
    EXPECT_EQ(transporter->GetHostCounts(), (wv9::HostCounts{8, 16, 4, 4}));
    EXPECT_EQ(transporter->GetNumInputStreams(), 12u);
    EXPECT_EQ(maxSequences(kIn, 11, kAudio), 1u);
    EXPECT_EQ(maxSequences(kOut, 1, kAudio), 16u);
}

// A later claim builds the device model with the counts the host reported.
TEST_F(WV9Fixture, AClaimAfterTheReportKeepsTheHostsLayout) {
    start();
    ASSERT_EQ(transporter->ApplyHostCounts({3, 5, 2, 1}), noErr);
    ASSERT_EQ(transporter->ClearEnablerAddress(), noErr);
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    EXPECT_EQ(transporter->GetNumInputStreams(), 5u);
    EXPECT_EQ(transporter->GetNumHB7InputStreams(), 2u);
    EXPECT_EQ(maxSequences(kOut, 1, kAudio), 5u);
    UInt32 n = 0;
    ASSERT_EQ(transporter->GetNumSequences(kOut, 1, kAudio, &n, false), noErr);
    EXPECT_EQ(n, 5u);
}

TEST_F(WV9Fixture, SetNumSubsequencesOfTheMIDIOutputAcceptsOnlyTheHostsCount) {
    start();
    EXPECT_EQ(transporter->SetNumSubsequences(kOut, 0, kMIDI, 0, 4, false), noErr);
    EXPECT_EQ(transporter->SetNumSubsequences(kOut, 0, kMIDI, 0, 8, false), -4);
    EXPECT_TRUE(node().log().empty());
}

// As master the board offers 44100 only, as slave all four rates; the list is appended to, not replaced.
TEST_F(WV9Fixture, TheRateListFollowsTheClockRole) {
    start();
    struct Case {
        UInt8 port;
        std::vector<UInt32> rates;
    };
    const Case cases[] = {
        {0x20, {1, 44100}},
        {0x04, {1, 44100, 48000, 88200, 96000}},
    };
    for (const Case& c : cases) {
        setOutputPort(c.port);
        std::vector<UInt32> rates = {1};
        ASSERT_EQ(transporter->GetSFCList(false, 1, rates), noErr);
        EXPECT_EQ(rates, c.rates) << int{c.port};
    }
}

// The list by clock type keeps the offered rates the host supports; before the host reports, none.
TEST_F(WV9Fixture, TheRateListByClockTypeKeepsTheHostsRates) {
    start();
    setOutputPort(0x04);
    struct Case {
        UInt8 mask;
        bool byClockType;
        std::vector<UInt32> rates;
    };
    const Case cases[] = {
        {0x00, true, {}},
        {0x0F, true, {44100, 48000, 88200, 96000}},
        {0x0A, true, {48000, 96000}},
        {0xF0, true, {}},
        {0x0F, false, {}},
    };
    for (const Case& c : cases) {
        transporter->ApplyHostSFCMask(c.mask);
        std::vector<UInt32> rates = {7};
        ASSERT_EQ(transporter->GetSFCListByClockType(c.byClockType, false, 1, rates), noErr);
        EXPECT_EQ(rates, c.rates) << int{c.mask};
    }
}

TEST_F(WV9Fixture, DelaysAreZeroForTheFourRatesOnly) {
    start();
    for (UInt32 rate : {44100u, 48000u, 88200u, 96000u}) {
        UInt32 play = 9, host = 9;
        EXPECT_EQ(transporter->Get_dtPlay(rate, &play), noErr);
        EXPECT_EQ(transporter->Get_dtHost(rate, &host), noErr);
        EXPECT_EQ(play + host, 0u) << rate;
    }
    UInt32 value = 9;
    EXPECT_EQ(transporter->Get_dtPlay(32000, &value), -50);
    EXPECT_EQ(transporter->Get_dtHost(192000, &value), -50);
    EXPECT_EQ(value, 9u);
}

// A rate change of the audio output keeps the outputs the user selected.
TEST_F(WV9Fixture, ARateChangeSucceedsAndKeepsTheSelectedOutputs) {
    start();
    transporter->SetHALProperty("selOutputChanMask", "XXXXXX----------");
    ASSERT_EQ(transporter->SetSFC(false, 1, 96000, false), noErr);
    UInt32 rate = 0, n = 0;
    ASSERT_EQ(transporter->GetSFC(false, 1, &rate, false), noErr);
    EXPECT_EQ(rate, 96000u);
    ASSERT_EQ(transporter->GetNumSequences(kOut, 1, kAudio, &n, false), noErr);
    EXPECT_EQ(n, 6u);
}

namespace {

std::vector<UInt8> initImage(WV9TestTransporter& transporter) {
    CTarnWV9TrInitTable* table = transporter.initTable();
    if (table == nullptr) return {};
    std::vector<UInt8> image(table->GetDumpSize());
    table->GetDumpData(image.data());
    return image;
}

}  // namespace

// The init table the board replays at power-up follows the host's layout once reported: after a rate change it
// is the table of a board claimed again with those counts, not the default layout's with the streams shifted.
TEST_F(WV9Fixture, AfterAHostReportTheInitTableFollowsTheHostsLayout) {
    std::vector<UInt8> images[2];
    for (bool claimAgain : {true, false}) {
        start();
        if (claimAgain) {
            ASSERT_EQ(transporter->ClearEnablerAddress(), noErr);
        }
        ASSERT_EQ(transporter->ApplyHostCounts({2, 6, 1, 2}), noErr);
        if (claimAgain) {
            ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
        }
        EXPECT_EQ(transporter->GetNumInputStreams(), 3u);
        ASSERT_EQ(transporter->SetSFC(false, 1, 96000, false), noErr);
        std::vector<UInt8>& image = images[claimAgain ? 0 : 1];
        image = initImage(*transporter);
        EXPECT_EQ(device().bootBytes(hb7dev::kBootInitTable, static_cast<UInt32>(image.size())), image);
    }
    ASSERT_FALSE(images[0].empty());
    EXPECT_EQ(images[1], images[0]);
}

// A claim that cannot give the output its sequences fails as a whole and leaves no model, so that the board is
// not listed without its outputs: the next claim builds the model anew and sets them.
TEST_F(WV9Fixture, AClaimThatCannotSetTheOutputsSequencesFailsAndTheNextOneSetsThem) {
    start(false);
    UInt32 expected = 0;
    {
        ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
        ASSERT_EQ(transporter->GetNumSequences(false, wv9::kTxAudioStream, 0, &expected), noErr);
        ASSERT_GT(expected, 0u);
        transporter->ClearEnablerAddress();
    }
    start(false);
    sim->net.faults().add(FaultRule::shortTransfer(0)
                              .onNode(node().guid())
                              .at(hb7dev::lq6Register(0, 54))
                              .onKind(TxKind::WriteBlock)
                              .always());
    EXPECT_NE(transporter->SetEnablerAddress(), noErr);
    EXPECT_EQ(transporter->GetHB7(), nullptr);
    transporter->ClearEnablerAddress();
    sim->net.faults().clear();

    sim->net.resetBus();
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    UInt32 sequences = 0;
    ASSERT_EQ(transporter->GetNumSequences(false, wv9::kTxAudioStream, 0, &sequences), noErr);
    EXPECT_EQ(sequences, expected);
    EXPECT_EQ(device().lq6Register(0, 54) & 0x3F, expected);
}
