// The ZK16 transporter on the simulated ZK16 card: its layout after the claim, its properties, the mode switch,
// the rate lists of the two modes, the word-clock bits on the device and in its init image, the plug identifiers
// and the absence of the TX control monitor.
#include "CHB7TransporterDebugMonitor.h"
#include "ETarnException.h"
#include "ZK16Fixture.h"

using namespace zk16_test;


TEST_F(ZK16TransporterTest, TheClaimBuildsTheCardsStreamsAndDefaults) {
    start();
    EXPECT_EQ(transporter->GetNumOutputStreams(), 2u);
    EXPECT_EQ(transporter->GetNumInputStreams(), 17u);
    EXPECT_EQ(transporter->GetNumHB7InputStreams(), 1u);
    EXPECT_EQ(transporter->GetOverHeadDefault(), 135u);
    UInt32 overhead = 0;
    transporter->HALEEPROMGetOverhead(1, &overhead);
    EXPECT_EQ(overhead, 135u);
    EXPECT_EQ(read("audioInputChanMask"), std::string(16, 'A'));
    EXPECT_EQ(read("audioOutputChanMask"), std::string(16, 'A'));
    EXPECT_EQ(read("selOutputChanMask"), std::string(16, 'X'));
    EXPECT_EQ(read("inputConnectionOrder"), "A");
    EXPECT_EQ(read("outputConnectionOrder"), "A");
    EXPECT_EQ(read("WordClockMasterDelay"), "1");
    // The mode register mirrors the switch in the device and in the image's Tarn record, whose last byte it is.
    EXPECT_EQ(device().zkModeRegister(), 2);
    const std::vector<UInt8> bytes = image();
    EXPECT_EQ(bytes[bytes.size() - kImageEndBytes - 1], 2);
}

TEST_F(ZK16TransporterTest, TheListNamesTheCardsNineRowsLast) {
    start();
    const std::vector<char> list = transporter->GetHALPropertyList();
    const std::string text(list.begin(), list.end());
    std::string rows = "  <name>RecoverDefParams</name>\n";
    for (const char* name : {"WordClockMasterDelay", "audioInputChanMask", "audioOutputChanMask", "selInputChanMask",
                             "selOutputChanMask", "inputConnectionOrder", "outputConnectionOrder", "CurrentMode",
                             "SupportedSFCList"})
        rows += std::string("  <name>") + name + "</name>\n";
    EXPECT_NE(text.find(rows + "</HALPropertyList>"), std::string::npos) << text;
}

// The rates the card can be set to are those of its mode: the ZK8 mode runs at 44.1 and 48 kHz only.
TEST_F(ZK16TransporterTest, TheSupportedRatesAreThoseOfTheCardsMode) {
    const std::pair<bool, const char*> cases[] = {{true, "44100,48000,88200,96000"}, {false, "44100,48000"}};
    for (const auto& [zk16Mode, rates] : cases) {
        SCOPED_TRACE(zk16Mode ? "ZK16 mode" : "ZK8 mode");
        start(HB7Device::zk16(zk16Mode));
        EXPECT_EQ(read("SupportedSFCList"), rates);
    }
}

// Rows the card cannot write answer with the unknown-property exception object itself, so a caller that
// catches only the numeric code would miss it; its code is still the enabler's 1016.
TEST_F(ZK16TransporterTest, WritingARowTheCardCannotWriteThrowsTheUnknownPropertyObject) {
    start();
    for (const char* name : {"audioInputChanMask", "audioOutputChanMask", "inputConnectionOrder",
                             "outputConnectionOrder", "CurrentMode"}) {
        try {
            transporter->SetHALProperty(name, "ZC2");
            ADD_FAILURE() << name << " was written";
        } catch (VelmorTarn::ETarnUnknownHALProperty& failure) {
            EXPECT_EQ(VelmorTarn::OSStatusOfETarnException(failure), 1016) << name;
        } catch (ETarnCode code) {
            ADD_FAILURE() << name << " threw the code " << code << " instead of the object";
        }
    }
    EXPECT_EQ(read("CurrentMode"), "Others");
    EXPECT_EQ(read("audioInputChanMask"), std::string(16, 'A'));
}

TEST_F(ZK16TransporterTest, CurrentModeFollowsTheSwitchAtTheNextClaim) {
    start();
    EXPECT_EQ(read("CurrentMode"), "Others");
    device().setModeSwitch(false);
    reclaim();
    EXPECT_EQ(read("CurrentMode"), "ZC2");
    EXPECT_EQ(device().zkModeRegister(), 1);
    EXPECT_EQ(read("audioInputChanMask"), std::string(8, 'A'));
    device().setModeSwitch(true);
    reclaim();
    EXPECT_EQ(read("CurrentMode"), "Others");
    EXPECT_EQ(device().zkModeRegister(), 2);
}

// The claim after a bus reset keeps the model; a switch that moved meanwhile (or that read wrongly at the first
// claim) still brings the channel limits and the output's sequences of its mode, as the first claim does.
TEST_F(ZK16TransporterTest, AClaimAfterABusResetGivesTheOutputTheSequencesOfTheSwitchsMode) {
    start();
    UInt32 sequences = 0;
    ASSERT_EQ(transporter->GetNumSequences(false, 1, kAudio, &sequences), noErr);
    ASSERT_EQ(sequences, 16u);
    const struct {
        bool zk16;
        UInt32 sequences;
        const char* selection;
    } steps[] = {{false, 8, "XXXXXXXX"}, {true, 16, "XXXXXXXXXXXXXXXX"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.zk16 ? "ZK16" : "ZK8");
        device().setModeSwitch(step.zk16);
        sim->net.resetBus();
        ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
        ASSERT_EQ(transporter->GetNumSequences(false, 1, kAudio, &sequences), noErr);
        EXPECT_EQ(sequences, step.sequences);
        EXPECT_EQ(read("selOutputChanMask"), step.selection);
    }
}

// A claim that cannot give the output its sequences fails as a whole and leaves no model: the next claim builds
// it anew and lists every output channel.
TEST_F(ZK16TransporterTest, AClaimThatCannotSetTheOutputsSequencesFailsAndTheNextOneSetsThem) {
    start(ZK16Card(), false);
    const std::size_t rule = sim->net.faults().add(
        FaultRule::shortTransfer(0).onNode(node().guid()).at(lq6Register(0, 54)).onKind(TxKind::WriteBlock));
    EXPECT_NE(transporter->SetEnablerAddress(), noErr);
    ASSERT_EQ(sim->net.faults().remaining(rule), 0u);
    EXPECT_EQ(transporter->GetHB7(), nullptr);
    EXPECT_FALSE(transporter->IsUnderControl());

    sim->net.resetBus();
    ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    UInt32 sequences = 0;
    ASSERT_EQ(transporter->GetNumSequences(false, 1, kAudio, &sequences), noErr);
    EXPECT_EQ(sequences, 16u);
    EXPECT_EQ(device().lq6Register(0, 54) & 0x3F, 16);
}

TEST_F(ZK16TransporterTest, TheZK8ModeListsAndAcceptsOnlySingleSpeedRates) {
    start(HB7Device::zk16(false));
    EXPECT_EQ(read("CurrentMode"), "ZC2");
    std::vector<UInt32> rates;
    ASSERT_EQ(transporter->GetSFCList(false, 1, rates), noErr);
    EXPECT_EQ(rates, (std::vector<UInt32>{44100, 48000}));
    const UInt32 before = rate(false, 1);
    node().clearLog();
    EXPECT_EQ(transporter->SetSFC(false, 1, 88200, false), paramErr);
    EXPECT_EQ(rate(false, 1), before);
}

TEST_F(ZK16TransporterTest, NinetySixKilohertzHalvesTheChannelsAndKeepsTheHB7At48000) {
    start();
    std::vector<UInt32> rates;
    ASSERT_EQ(transporter->GetSFCList(false, 1, rates), noErr);
    EXPECT_EQ(rates, (std::vector<UInt32>{44100, 48000, 88200, 96000}));
    ASSERT_EQ(transporter->SetSFC(false, 1, 96000, false), noErr);
    EXPECT_EQ(rate(false, 1), 96000u);
    EXPECT_EQ(rate(false, 0), 48000u);
    EXPECT_TRUE(transporter->IsDoubleSpeed());
    EXPECT_EQ(read("audioInputChanMask"), std::string(8, 'A'));
    EXPECT_EQ(read("audioOutputChanMask"), std::string(8, 'A'));

    // Flipped to ZK8 while at 96000: the next claim brings the card back to 48000.
    device().setModeSwitch(false);
    reclaim();
    EXPECT_EQ(rate(false, 1), 48000u);
    EXPECT_EQ(read("CurrentMode"), "ZC2");
}

TEST_F(ZK16TransporterTest, WordClockMasterSetsTheBitsOnTheDeviceAndInTheImage) {
    start();
    ASSERT_EQ(transporter->SetWordClockMaster(false), noErr);
    EXPECT_EQ(device().outputPort(), kModeSwitch | kSlaveBit);
    EXPECT_EQ(image()[kImagePortByte] & (kMasterBit | kSlaveBit), kSlaveBit);
    UInt32 changed = 0;
    ASSERT_EQ(transporter->SetWordClockMaster(true, &changed), noErr);
    EXPECT_EQ(changed, 1u);
    EXPECT_EQ(device().outputPort(), kModeSwitch | kMasterBit);
    EXPECT_EQ(image()[kImagePortByte] & (kMasterBit | kSlaveBit), kMasterBit);
    bool master = false;
    ASSERT_EQ(transporter->IsWordClockMaster(&master), noErr);
    EXPECT_TRUE(master);
}

// The delay is fixed: writing it neither touches the master bits nor reports a failure.
TEST_F(ZK16TransporterTest, WritingTheDelayLeavesTheMasterBitsAlone) {
    start();
    ASSERT_EQ(transporter->SetWordClockMaster(true), noErr);
    node().clearLog();
    for (const char* value : {"0", "1", "7"}) EXPECT_TRUE(transporter->SetHALProperty("WordClockMasterDelay", value));
    EXPECT_TRUE(node().log().empty());
    EXPECT_EQ(device().outputPort() & (kMasterBit | kSlaveBit), kMasterBit);
    EXPECT_EQ(read("WordClockMasterDelay"), "1");
}

TEST_F(ZK16TransporterTest, AppliedSelectionsReportSuccessAndOthersAreRefused) {
    start();
    EXPECT_TRUE(transporter->SetHALProperty("selInputChanMask", "XXXX------------"));
    EXPECT_EQ(read("selInputChanMask"), "XXXX------------");
    // The output follows the maximum whatever is asked.
    EXPECT_TRUE(transporter->SetHALProperty("selOutputChanMask", "XX--------------"));
    EXPECT_EQ(read("selOutputChanMask"), std::string(16, 'X'));
    for (const char* name : {"audioInputChanMask", "CurrentMode"}) {
        EXPECT_THROW(transporter->SetHALProperty(name, "A"), VelmorTarn::ETarnUnknownHALProperty) << name;
    }
}

TEST_F(ZK16TransporterTest, PlugsCarryTheCardsFixedIdentifiers) {
    start();
    struct Case {
        bool input;
        UInt32 kind, a, b, index;
        const char* uuid;
    };
    const Case cases[] = {
        {true, kAudio, 0, 0, 1, "{724FDDD6-1375-11D9-9272-000A9567373A}"},
        {true, kAudio, 0, 0, 16, "{6F909C9F-1376-11D9-B984-000A9567373A}"},
        {true, kMIDI, 0, 0, 0, "{78A3AE7E-1376-11D9-A19A-000A9567373A}"},
        {false, kAudio, 0, 0, 0, "{84033469-1376-11D9-9DCD-000A9567373A}"},
        {false, kAudio, 15, 0, 0, "{089A1F08-1377-11D9-842E-000A9567373A}"},
        {false, kMIDI, 0, 0, 0, "{113458C4-1377-11D9-80BF-000A9567373A}"},
        {true, kAudio, 0, 0, 0, "{00000000-0000-0000-0000-000000000000}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(transporter->getPlugHALID(c.input, c.kind, c.a, c.b, c.index), c.uuid) << c.uuid;
    }
    EXPECT_NE(transporter->getPlugHALID(true, 5, 0, 0, 0), transporter->getPlugHALID(true, 5, 0, 0, 0));
}

// Even when the application asks for the monitor, the card has none to start.
TEST_F(ZK16TransporterTest, TheMonitorIsNeverStarted) {
    start();
    EXPECT_EQ(transporter->GetDebugMonitor(), nullptr);
    reclaim();
    EXPECT_EQ(transporter->GetDebugMonitor(), nullptr);
}

TEST_F(ZK16TransporterTest, TheModeRegisterRefusesOtherModesWithoutTouchingTheDevice) {
    start();
    EXPECT_EQ(transporter->SetZK16ModeRegister(2), paramErr);
    EXPECT_TRUE(node().log().empty());
    EXPECT_EQ(transporter->RestoreWholeParameters(&properties, 4), unimpErr);
}
