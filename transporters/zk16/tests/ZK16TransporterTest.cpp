// The ZK16 transporter on the simulated ZK16 card: its layout after the claim, its properties, the mode switch,
// the rate lists of the two modes, the word-clock bits on the device and in its init image, the plug identifiers
// and the absence of the TX control monitor.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CHB7TransporterDebugMonitor.h"
#include "CHB7TrInitTable.h"
#include "CZK16TarnTransporter.h"
#include "ETarnException.h"
#include "IApplicationProperties.h"
#include "MacErrors.h"
#include "SimulatedBus.h"
#include "Subject.h"
#include "fwsim/devices/hb7/HB7DeviceRegisterMap.h"

using namespace fwsim;
using namespace fwsim::hb7dev;

namespace {

constexpr UInt8 kModeSwitch = 0x80;
constexpr UInt8 kMasterBit = 0x20;
constexpr UInt8 kSlaveBit = 0x04;
constexpr std::size_t kImagePortByte = 9;
constexpr std::size_t kImageEndBytes = 4;
constexpr UInt32 kAudio = 0;
constexpr UInt32 kMIDI = 1;

class Properties : public VelmorTarn::IApplicationProperties {
public:
    std::string getValue(const std::string& key) override {
        return key == "TarnTXControlMonitorEnable" ? "1" : std::string();
    }
    void setValue(std::string, std::string) override {}
    void populate() override {}
    VelmorTarn::Subject* getPropertyTableChangeSubject() override { return nullptr; }
};

class ZK16TestTransporter : public CZK16TarnTransporter {
public:
    using CZK16TarnTransporter::CZK16TarnTransporter;
    using CZK16TarnTransporter::lookupPlugHALID;
    CHB7TrInitTable* initTable() { return m_initTable.get(); }
};

HB7Device ZK16Card(bool zk16Switch = true) {
    HB7Device d;
    d.zk16Card = true;
    d.zk16ModeSwitch = zk16Switch;
    d.modelId = 0x120000;
    d.tarnModel = 0x120000;
    return d;
}

class ZK16TransporterTest : public ::testing::Test {
protected:
    void start(HB7Device device = ZK16Card()) {
        sim = std::make_unique<SimulatedBus>(SimNetwork::withComputerAnd(device));
        transporter = std::make_unique<ZK16TestTransporter>(sim->bus(), sim->node(1), &subject, &properties);
        ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
        node().clearLog();
    }
    // The claim again, as after a bus reset: the transporter rebuilds its model and follows the switch.
    void reclaim() {
        ASSERT_EQ(transporter->ClearEnablerAddress(), noErr);
        ASSERT_EQ(transporter->SetEnablerAddress(), noErr);
    }
    ~ZK16TransporterTest() noexcept override = default;
    void TearDown() override {
        transporter.reset();
        sim.reset();
    }
    std::string read(const std::string& name) {
        std::string value;
        EXPECT_EQ(transporter->GetHALPropertyValue(name, value), noErr) << name;
        return value;
    }
    UInt32 rate(bool input, UInt32 id) {
        UInt32 sfc = 0;
        EXPECT_EQ(transporter->GetSFC(input, id, &sfc, false), noErr);
        return sfc;
    }
    std::vector<UInt8> image() {
        return device().bootBytes(kBootInitTable, transporter->initTable()->GetDumpSize());
    }
    Node& node() { return sim->net.node(1); }
    HB7DeviceModel& device() { return sim->net.hb7(1); }

    Properties properties;
    VelmorTarn::Subject subject;
    std::unique_ptr<SimulatedBus> sim;
    std::unique_ptr<ZK16TestTransporter> transporter;
};

}  // namespace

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

TEST_F(ZK16TransporterTest, TheListNamesTheCardsEightRowsLast) {
    start();
    const std::vector<char> list = transporter->GetHALPropertyList();
    const std::string text(list.begin(), list.end());
    std::string rows = "  <name>RecoverDefParams</name>\n";
    for (const char* name : {"WordClockMasterDelay", "audioInputChanMask", "audioOutputChanMask", "selInputChanMask",
                             "selOutputChanMask", "inputConnectionOrder", "outputConnectionOrder", "CurrentMode"})
        rows += std::string("  <name>") + name + "</name>\n";
    EXPECT_NE(text.find(rows + "</HALPropertyList>"), std::string::npos) << text;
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

TEST_F(ZK16TransporterTest, TheZK8ModeListsAndAcceptsOnlySingleSpeedRates) {
    start(ZK16Card(false));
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
        EXPECT_THROW(transporter->SetHALProperty(name, "A"), ETarnCode) << name;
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
