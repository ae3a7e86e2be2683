// Applying configurations to the simulated studio, end to end: what comes back, what a missing device or a
// device that refuses its clock state or rate does to the apply, and texts that are not configurations.
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ApplicableConfiguration.h"
#include "ServiceNetworkFixture.h"
#include "Subject.h"

using namespace fwsim;

namespace tarn_test {
namespace {

// IEEE 1394 resource registers: channel n is bit 31 - n of CHANNELS_AVAILABLE_HI, 1 = free.
constexpr UInt32 channelBitHi(UInt32 channel) { return UInt32{1} << (31 - channel); }

class ApplyConfiguration : public ServiceNetworkFixture {
protected:
    void startStudio() { start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}, TestNode{.guid = kGuidB})); }
    ETarnCode apply(const std::string& text, bool substitute = false, bool keepPlaceholders = false) {
        return failureOf([&] { service().setConfiguration(text, substitute, keepPlaceholders, true); });
    }
};

TEST_F(ApplyConfiguration, TheSavedStudioComesBackWithItsConnectionsClockMasterAndRate) {
    startStudio();
    busManager().setSampleRate(44100);
    connectStudio();
    const std::set<Connection> saved = connections();
    ASSERT_EQ(saved.size(), 4u);
    const std::string text = configuration();

    busManager().setSampleRate(48000);
    service().disconnectAll();
    ASSERT_FALSE(anyConnection());
    script(kGuidA).clearLog();
    script(kGuidB).clearLog();

    ASSERT_EQ(apply(text), 0);

    EXPECT_EQ(connections(), saved);
    EXPECT_EQ(busManager().getClockMaster(), device(kGuidA));
    EXPECT_EQ(busManager().getSampleRate(), 44100u);
    EXPECT_EQ(device(kGuidA)->getSampleRate(), 44100u);
    EXPECT_EQ(device(kGuidB)->getSampleRate(), 44100u);
    // A is told to be the clock master, B to follow; B aligns its inputs fed by A to A's timing.
    EXPECT_EQ(script(kGuidA).log({"SetHALProperty"}).back(), "SetHALProperty(WordClockMaster=On)");
    EXPECT_EQ(script(kGuidB).log({"SetHALProperty"}).back(), "SetHALProperty(WordClockMaster=Off)");
    EXPECT_FALSE(script(kGuidB).log({"AdjustInputPhase"}).empty());
    EXPECT_TRUE(script(kGuidA).log({"AdjustInputPhase"}).empty());
    // A sends on its two channels, held on the bus; A and B stream.
    EXPECT_EQ(net().irm().channelsAvailableHi() & (channelBitHi(18) | channelBitHi(19)), 0u);
    EXPECT_TRUE(script(kGuidA).isRunning(kOut));
    EXPECT_TRUE(script(kGuidB).isRunning(kIn));
}

// Counts the events of a device's state-change subject.
class StateChanges : public VelmorTarn::Observer {
public:
    explicit StateChanges(VelmorTarn::ITarnDevice* device) : Observer(device->getStateChageSubject(), true) {}
    void event() override { ++count; }
    int count = 0;
};

TEST_F(ApplyConfiguration, ADisconnectedNetworkHoldsNoConnectionStreamOrChannel) {
    startStudio();
    connectStudio();
    const UInt32 freeBefore = 0xFFFFFFFF;
    StateChanges changesOfA(device(kGuidA));

    testing::internal::CaptureStdout();
    service().disconnectAll();
    const std::string trace = testing::internal::GetCapturedStdout();

    // Clients hear that a connected device changed; disconnecting it again tells them nothing new.
    EXPECT_GE(changesOfA.count, 1);
    changesOfA.count = 0;
    service().disconnectAll();
    EXPECT_EQ(changesOfA.count, 0);

    EXPECT_FALSE(anyConnection());
    for (UInt64 guid : {kGuidA, kGuidB}) {
        EXPECT_FALSE(script(guid).isRunning(kOut));
        EXPECT_FALSE(script(guid).isRunning(kIn));
    }
    EXPECT_EQ(net().irm().channelsAvailableHi(), freeBefore);
    EXPECT_TRUE(net().streamDevice().isochStreams().empty());
    EXPECT_NE(trace.find("tCMS::disconnectDevices(): disconnecting device with nickname Tarn Test Node\n"),
              std::string::npos);
    EXPECT_NE(trace.find("tCMS::disconnectPlug(): disconnecting plug with USEID {"), std::string::npos);
}

TEST_F(ApplyConfiguration, AMissingDeviceFailsWith1019UnlessPlaceholdersMayStay) {
    // A clocks C and feeds B; then B leaves the bus.
    start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}, TestNode{.guid = kGuidB},
                                      TestNode{.guid = kGuidC}));
    VelmorTarn::ITarnDevice* a = device(kGuidA);
    plug(a, kOut, kPlugTypeWordClock)->connect(plug(device(kGuidC), kIn, kPlugTypeWordClock), false);
    plug(a, kOut, kPlugTypeAudio)->connect(plug(device(kGuidB), kIn, kPlugTypeAudio), false);
    const std::string text = configuration();
    net().bus().setPresent(kGuidB, false);
    net().resetBus();
    pump();
    ASSERT_EQ(device(kGuidB), nullptr);

    EXPECT_EQ(apply(text, false, false), 1019);
    EXPECT_FALSE(anyConnection());

    ASSERT_EQ(apply(text, false, true), 0);
    std::vector<VelmorTarn::ITarnDevice*> withPlaceholders;
    busManager().getDeviceList(withPlaceholders, true);
    ASSERT_EQ(withPlaceholders.size(), 4u);
    EXPECT_TRUE(withPlaceholders[2]->isPlaceholder());
    EXPECT_EQ(withPlaceholders[2]->getGUID(), kGuidB);
    // What lies on the bus is restored; the connection to the missing device is not.
    EXPECT_EQ(busManager().getClockMaster(), device(kGuidA));
    std::set<UInt64> destinations;
    for (const Connection& c : connections()) destinations.insert(c.destinationGuid);
    EXPECT_EQ(destinations, std::set<UInt64>{kGuidC});
}

// A device on the bus that cannot run at the file's rate (one its own list does not name) is there, not missing:
// without placeholders the apply fails with 1018, the service names the device, and nothing stays connected.
TEST_F(ApplyConfiguration, ADeviceThatCannotRunAtTheFilesRateFailsWith1018AndIsNamed) {
    startStudio();
    busManager().setSampleRate(96000);
    connectStudio();
    const std::string text = configuration();
    service().disconnectAll();
    for (bool input : {kIn, kOut}) script(kGuidB).stream(input, 0).sfcList = {44100, 48000};
    script(kGuidB).fail("SetSFC", ioErr);

    EXPECT_EQ(apply(text), 1018);
    EXPECT_EQ(service().getOffendingDevice(), device(kGuidB));
    EXPECT_FALSE(anyConnection());
}

// A template whose devices none of the bus can stand for at its rate: each is missing, or stands on the bus but
// cannot run at the file's rate. Restored keeping placeholders (as the connection manager loads a preset), it leaves
// every device as it is and in its place a placeholder: it makes no connection, so there is no word-clock master to
// find and no input to align, and the bus keeps the rate its devices run at. The restore failed with the input
// phase's code for a missing master (kIOReturnNoSpace), which names nothing of the cause.
struct NothingToPlace {
    const char* name;
    bool devicesLeaveTheBus;  // else they stay and cannot run at the file's rate
};

void PrintTo(const NothingToPlace& tested, std::ostream* out) { *out << tested.name; }

class ApplyPlacingNothing : public ApplyConfiguration, public testing::WithParamInterface<NothingToPlace> {};

TEST_P(ApplyPlacingNothing, LeavesEveryDeviceAsItIsAndKeepsThePlaceholders) {
    startStudio();
    busManager().setSampleRate(96000);
    connectStudio();
    const std::string text = configuration();
    service().disconnectAll();
    busManager().setSampleRate(48000);
    if (GetParam().devicesLeaveTheBus) {
        for (UInt64 guid : {kGuidA, kGuidB}) net().bus().setPresent(guid, false);
        net().resetBus();
        pump();
        ASSERT_EQ(device(kGuidA), nullptr);
    } else {
        for (UInt64 guid : {kGuidA, kGuidB}) {
            for (bool input : {kIn, kOut}) script(guid).stream(input, 0).sfcList = {44100, 48000};
            script(guid).fail("SetSFC", ioErr);
        }
    }

    EXPECT_EQ(apply(text, true, false), GetParam().devicesLeaveTheBus ? 1019 : 1018);
    ASSERT_EQ(apply(text, true, true), 0);
    EXPECT_FALSE(anyConnection());
    EXPECT_EQ(busManager().getSampleRate(), 48000u);
    std::vector<VelmorTarn::ITarnDevice*> withPlaceholders;
    busManager().getDeviceList(withPlaceholders, true);
    std::set<UInt64> placeholders;
    for (VelmorTarn::ITarnDevice* listed : withPlaceholders) {
        if (listed->isPlaceholder()) placeholders.insert(listed->getGUID());
    }
    EXPECT_EQ(placeholders, (std::set<UInt64>{kGuidA, kGuidB}));
    for (UInt64 guid : {kGuidA, kGuidB}) {
        VelmorTarn::ITarnDevice* stays = device(guid);
        if (stays != nullptr) {
            EXPECT_EQ(stays->getSampleRate(), 48000u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Templates, ApplyPlacingNothing,
                         testing::Values(NothingToPlace{"EveryDeviceCannotRunAtItsRate", false},
                                         NothingToPlace{"EveryDeviceIsMissing", true}),
                         [](const testing::TestParamInfo<NothingToPlace>& tested) {
                             return std::string(tested.param.name);
                         });

// The file has one WV9, C, at 48 kHz; A and B stand on the bus instead, at 44.1 kHz, B following A's word clock. A
// clock master WV9 runs at one rate only, so B alone says it runs at 48 kHz: C's place goes to B, as the applications
// ask it before the apply. The apply starts by disconnecting everything, and a WV9 that follows no clock any more
// becomes a master too; the place still goes to B, and A is left as it is.
TEST_F(ApplyConfiguration, ASparesPlaceGoesWhereItWasAskedToGoBeforeTheApplyDisconnectedAnything) {
    const auto wv9 = [](UInt64 guid) {
        HB7Device board = HB7Device::wv9();
        board.guid = guid;
        return board;
    };
    start(SimNetwork::withComputerAnd(wv9(kGuidA), wv9(kGuidB), wv9(kGuidC)));
    const auto present = [this](std::set<UInt64> guids) {
        for (UInt64 guid : {kGuidA, kGuidB, kGuidC}) net().bus().setPresent(guid, guids.count(guid) != 0);
        net().resetBus();
        pump();
    };
    present({kGuidC});
    busManager().setSampleRate(48000);
    connectToComputer(plug(device(kGuidC), kOut, kPlugTypeAudio), "From C");
    plug(device(kGuidC), kOut, kPlugTypeWordClock)->connect(plug(computer(), kIn, kPlugTypeWordClock), false);
    const std::string text = configuration();
    service().disconnectAll();
    present({kGuidA, kGuidB});
    ASSERT_NE(device(kGuidA), nullptr);
    ASSERT_NE(device(kGuidB), nullptr);
    busManager().setSampleRate(44100);
    plug(device(kGuidA), kOut, kPlugTypeWordClock)->connect(plug(device(kGuidB), kIn, kPlugTypeWordClock), false);
    device(kGuidA)->setHALProperty("WordClockMaster", "On");
    device(kGuidB)->setHALProperty("WordClockMaster", "Off");
    ASSERT_EQ(device(kGuidA)->getSampleRates(), std::vector<UInt32>{44100});
    ASSERT_EQ(device(kGuidB)->getSampleRates(), (std::vector<UInt32>{44100, 48000, 88200, 96000}));

    const std::optional<VelmorTarn::BusDevicePairing> asked =
        VelmorTarn::pairingWithTheBus(text, {&busManager()}, true);
    ASSERT_TRUE(asked.has_value());
    ASSERT_EQ(asked->leftAsTheyAre, std::vector<UInt64>{kGuidA});

    ASSERT_EQ(apply(text, true, true), 0);
    EXPECT_EQ(device(kGuidB)->getSampleRate(), 48000u);
    EXPECT_EQ(device(kGuidA)->getSampleRate(), 44100u);
}

struct RefusedCheck {
    const char* name;
    UInt64 device;          // the device whose answer is scripted
    const char* property;
    const char* value;
    ETarnCode code;
};

class ApplyConfigurationChecks : public ApplyConfiguration, public testing::WithParamInterface<RefusedCheck> {};

// B follows A's clock. A device that reports itself clock master though it was told to follow fails the apply
// with 1020, a clock master that runs at another rate with 1022; either way the service names the device and
// the network ends disconnected.
TEST_P(ApplyConfigurationChecks, FailTheApplyAndNameTheDevice) {
    const RefusedCheck& c = GetParam();
    startStudio();
    connectStudio();
    const std::string text = configuration();
    script(c.device).halProperties[c.property] = c.value;

    EXPECT_EQ(apply(text), c.code);
    EXPECT_EQ(service().getOffendingDevice(), device(c.device));
    EXPECT_FALSE(anyConnection());
    EXPECT_FALSE(script(kGuidA).isRunning(kOut));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyConfigurationChecks,
    testing::Values(RefusedCheck{"AFollowerThatStaysClockMaster", kGuidB, "IsWordClockMaster", "On", 1020},
                    RefusedCheck{"AClockMasterAtAnotherRate", kGuidA, "ActualSFC", "44100", 1022}),
    [](const testing::TestParamInfo<RefusedCheck>& tested) { return std::string(tested.param.name); });

// A device whose streams find no bandwidth left on the bus fails the apply with 1005, and the service names it; the
// next apply that fails names the device that failed it: one the apply cannot communicate with (1002) is named as
// well.
TEST_F(ApplyConfiguration, ADeviceThatFindsNoBandwidthFailsWith1005AndIsNamedForThatApplyOnly) {
    startStudio();
    connectStudio();
    const std::string text = configuration();
    script(kGuidB).fail("Start", kIOReturnNoBandwidth);

    EXPECT_EQ(apply(text), 1005);
    EXPECT_EQ(service().getOffendingDevice(), device(kGuidB));
    EXPECT_FALSE(anyConnection());

    script(kGuidB).fail("Start", ioErr);
    EXPECT_EQ(apply(text), 1002);
    EXPECT_EQ(service().getOffendingDevice(), device(kGuidB));
}

struct NotAConfiguration {
    const char* name;
    std::string (*make)(const std::string& configuration);
};

class ApplyNotAConfiguration : public ApplyConfiguration, public testing::WithParamInterface<NotAConfiguration> {};

// The studio's text with the first plug's name replaced.
std::string renamed(const std::string& text, const std::string& name) {
    std::string changed = text;
    const std::string attribute = "plugName=\"";
    const std::string::size_type start = changed.find(attribute);
    if (start != std::string::npos) {
        const std::string::size_type value = start + attribute.size();
        changed.replace(value, changed.find('"', value) - value, name);
    }
    return changed;
}

TEST_P(ApplyNotAConfiguration, IsRefusedWith1021AndTheNetworkStaysAsItWas) {
    startStudio();
    connectStudio();
    const std::set<Connection> before = connections();
    const std::string text = GetParam().make(configuration());
    script(kGuidA).clearLog();
    script(kGuidB).clearLog();

    EXPECT_EQ(apply(text), 1021);

    EXPECT_EQ(connections(), before);
    EXPECT_TRUE(script(kGuidA).log({"Stop"}).empty());
    EXPECT_TRUE(script(kGuidB).log({"Stop"}).empty());
    EXPECT_TRUE(script(kGuidA).isRunning(kOut));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ApplyNotAConfiguration,
    testing::Values(
        NotAConfiguration{"Empty", [](const std::string&) { return std::string(); }},
        NotAConfiguration{"NotXML", [](const std::string&) { return std::string("mainsave"); }},
        NotAConfiguration{"CutOff", [](const std::string& text) { return text.substr(0, text.size() / 2); }},
        NotAConfiguration{"AnotherDocument",
                          [](const std::string&) { return std::string("<?xml version=\"1.0\"?><Presets/>"); }},
        NotAConfiguration{"AnotherSchemaVersion",
                          [](const std::string& text) {
                              std::string changed = text;
                              changed.replace(changed.find("schemaVersion=\"1\""), 17, "schemaVersion=\"2\"");
                              return changed;
                          }},
        // Bytes that are not UTF-8 in a plug's name, each refused as a file holding them is.
        NotAConfiguration{"ALatin1Byte", [](const std::string& text) { return renamed(text, "From \xE9"); }},
        NotAConfiguration{"AnOverlongSequence", [](const std::string& text) { return renamed(text, "From \xC1\x81"); }},
        NotAConfiguration{"ALoneSurrogate", [](const std::string& text) { return renamed(text, "From \xED\xA0\x80"); }},
        NotAConfiguration{"ASequenceCutOff", [](const std::string& text) { return renamed(text, "From \xE2\x82"); }}),
    [](const testing::TestParamInfo<NotAConfiguration>& tested) { return std::string(tested.param.name); });

TEST_F(ApplyConfiguration, ANetworkThatCannotBeWrittenIsReportedAndLeftConnected) {
    startStudio();
    connectStudio();
    const std::set<Connection> before = connections();
    script(kGuidA).fail("GetSFC", kIOReturnTimeout);

    std::string text = "unchanged";
    EXPECT_EQ(failureOf([&] { service().getConfiguration(text); }), 1021);
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(connections(), before);
}

}  // namespace
}  // namespace tarn_test
