// A configuration the menu application held on the bus, opened in the patchbay and applied: the patchbay's estimate
// of the bandwidth the configuration takes is what the transporters then allocate for it, worked out by hand from
// IEEE 1394's allocation units. With that much left on the bus beside another client, Apply makes every link and
// leaves the bus full; with a unit less, the estimate refuses it before anything on the bus changes.
#include <filesystem>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "CouplaJoin.h"
#include "CouplaStudios.h"
#include "MainWindowStudio.h"
#include "PatchbayMessageNumbers.h"
#include "RoutaCommandRecords.h"

namespace document_test {
namespace {

using tarn_test::kNoRoomMessage;

// What Apply takes of the loft's bus at S400 (4 units a quadlet) at 44.1 kHz (8 data blocks a packet), each stream
// 135 units of overhead and 5 quadlets around its data blocks:
// - the QD4's audio transmitter, its 24 channels, 135 + 4 x (8 x 24 + 5) = 923, and its MIDI transmitter, one
//   sequence, 135 + 4 x (8 x 1 + 5) = 187;
// - the RJ6's, 8 channels, 135 + 4 x (8 x 8 + 5) = 411, and 187;
// - each KSV's one stream, its 4 channels and a MIDI sequence, 135 + 4 x (8 x 5 + 5) = 315, twice;
// - the test device's plug-in takes no bandwidth for its streams;
// - the computer's one stream: channels 1 to 31 to the devices, then its 10 MIDI outputs on two MIDI sequences,
//   135 + 4 x (8 x (31 + 2) + 5) = 1211.
// The menu application held the same links on streams of each device's own, which took 1026 units more.
constexpr UInt32 kLoftTakes = 923 + 187 + 411 + 187 + 315 + 315 + 1211;

// On the VTR08's studio, whose streams run at S200 (8 units a quadlet), at 48 kHz (8 data blocks a packet): the
// VTR08's transporter charges its one stream, 8 channels and a MIDI sequence, 352 units of overhead:
// 352 + 8 x (8 x 9 + 5) = 968; the computer's stream to it, its 8 channels and a MIDI sequence,
// 135 + 8 x (8 x (8 + 1) + 5) = 751.
constexpr UInt32 kVTR08Takes = 968 + 751;
// The KSV's stream, 135 + 8 x (8 x 5 + 5) = 495; the computer's one stream carries the KSV's 4 channels after the
// VTR08's 8, and a MIDI sequence: 135 + 8 x (8 x (12 + 1) + 5) = 1007.
constexpr UInt32 kVTR08AndKSVTakes = 968 + 495 + 1007;

// IEEE 1394 BANDWIDTH_AVAILABLE after a bus reset.
constexpr UInt32 kFullBandwidth = 4915;

struct Room {
    const char* name;
    const char* studio;
    UInt32 rate;
    std::vector<std::uint64_t> devices;
    UInt32 takes;  // what Apply takes of the bus
    UInt32 free;   // units the bus has when Apply is chosen
    bool applied;
};

void PrintTo(const Room& room, std::ostream* out) { *out << room.name; }

class CouplaConfigurationBandwidth : public MainWindowStudio, public testing::WithParamInterface<Room> {
protected:
    // The menu application joins the devices, saves and ends; then another client takes what the case leaves the
    // bus.
    void StartStudio() override {
        startNetwork(fwsim::SimNetwork::fromScenarioText(GetParam().studio));
        std::filesystem::create_directories(home() + "/Tarn");
        JoinInMenuApplication(GetParam().rate, GetParam().devices, CouplaFile());
        const UInt32 free = net().irm().bandwidthAvailable();
        ASSERT_GE(free, GetParam().free);
        net().irm().takeBandwidth(free - GetParam().free);
        startAnotherProgram();
    }
    std::string CouplaFile() const { return home() + "/joined.tnc"; }
};

TEST_P(CouplaConfigurationBandwidth, IsAppliedWhereTheBusHasRoomAndRefusedBeforeAnythingChangesWhereNot) {
    FSSpec file = SpecOf(CouplaFile());
    OpenInMainWindow(&file);
    ASSERT_EQ(Alerts(), std::vector<std::string>{});
    EXPECT_EQ(document->GetManager().BandwidthNeeded(), GetParam().takes);

    document->Apply(1000);
    if (GetParam().applied) {
        EXPECT_EQ(Alerts(), std::vector<std::string>{});
        EXPECT_EQ(EndpointLinksOf(connections()), EndpointLinksOf(fileText(CouplaFile())));
        EXPECT_EQ(net().irm().bandwidthAvailable(), 0u);
    } else {
        // The computer comes last in the file: its stream is the one that no longer fits.
        EXPECT_EQ(Alerts(), std::vector<std::string>{Message(kNoRoomMessage) + "\rStreaming Driver"});
        EXPECT_EQ(connections(), std::set<tarn_test::Connection>{});
        EXPECT_EQ(net().irm().bandwidthAvailable(), GetParam().free);
    }
}

const std::vector<std::uint64_t> kLoftDevices = {kLoftQD4, kRJ6, kDrumRoom, kSynthRack, kMetronome};
const Room kRooms[] = {
    {"LoftWithExactlyWhatApplyTakes", kLoft, 44100, kLoftDevices, kLoftTakes, kLoftTakes, true},
    {"LoftWithAUnitLess", kLoft, 44100, kLoftDevices, kLoftTakes, kLoftTakes - 1, false},
    {"VTR08WithExactlyWhatApplyTakes", kVTR08Studio, 48000, {kVTR08}, kVTR08Takes, kVTR08Takes, true},
    {"VTR08WithAUnitLess", kVTR08Studio, 48000, {kVTR08}, kVTR08Takes, kVTR08Takes - 1, false},
    {"VTR08AndKSVWithExactlyWhatApplyTakes", kVTR08Studio, 48000, {kVTR08, kBooth}, kVTR08AndKSVTakes,
     kVTR08AndKSVTakes, true},
    {"VTR08AndKSVWithAUnitLess", kVTR08Studio, 48000, {kVTR08, kBooth}, kVTR08AndKSVTakes, kVTR08AndKSVTakes - 1,
     false},
};
INSTANTIATE_TEST_SUITE_P(Rooms, CouplaConfigurationBandwidth, testing::ValuesIn(kRooms),
                         [](const testing::TestParamInfo<Room>& param) { return std::string(param.param.name); });

// A network the patchbay's last run left sending, the menu application's configuration applied and the patchbay
// gone (what the devices' streams hold stays taken on the bus until a program stops them):
// - the live-broadcast truck beside another client's 600 units, the QD4, the WV9 and the Stage Box on the QD4's
//   clock. The Stage Box sends its one stream on the channel the idle Commentary's register names too, as two KSVs
//   of one layout do: neither can be told to be the one sending (the channel could be another client's), so the
//   Stage Box's stream, 135 + 4 x (8 x 5 + 5) = 315 units at 48 kHz and S400, is weighed as taken;
// - the truck with nothing else on its bus, the WV9 sending on the bus's first channel among others. The idle
//   devices' registers name that channel too, for every stream of theirs, as they started: a device's streams each
//   run on a channel of their own, so they are not sending, and the WV9's streams are what holds it;
// - beside the VTR08, the VTR08 and the KSV sending at S200, the speed the VTR08 takes, though the read-back joins
//   neither: what they hold is what they take at S200, twice what the computer's S400 would take; joined in either
//   order, which numbers the computer's streams to them the other way round.
// Started again, the patchbay applies the same file where the bus has just the room it needs once the
// disconnection gives back what the devices hold, and refuses it before anything changes with a unit less: what
// they hold is counted once, no less and no more.
struct LeftNetwork {
    const char* name;
    const char* studio;      // the scenario's text, or its file where fromFile
    bool fromFile;
    UInt32 rate;
    std::vector<std::uint64_t> devices;
    ClockSource clock;
    bool onTheFirstChannel;  // a device left sending holds channel 0, which idle devices' registers name
    UInt32 uncounted;        // the units of streams left sending that cannot be told to be so
};

void PrintTo(const LeftNetwork& network, std::ostream* out) { *out << network.name; }

const LeftNetwork kLeftNetworks[] = {
    {"Truck", TARN_BROADCAST_TRUCK_SCENARIO, true, 48000, {kQD4, kWV9, kStageBox}, ClockSource::External, false, 315},
    {"WV9BesideIdleDevicesNamingItsChannel", kTruck, false, 44100, {kWV9}, ClockSource::Computer, true, 0},
    {"VTR08AndKSVAtS200", kVTR08Studio, false, 48000, {kVTR08, kBooth}, ClockSource::Computer, false, 0},
    {"KSVAndVTR08AtS200", kVTR08Studio, false, 48000, {kBooth, kVTR08}, ClockSource::Computer, false, 0},
};

// Each network, with just the room (0) or a unit less (1).
class ThePatchbayStartedAgain : public MainWindowStudio,
                                public testing::WithParamInterface<std::tuple<LeftNetwork, UInt32>> {
protected:
    const LeftNetwork& Network() const { return std::get<0>(GetParam()); }
    UInt32 Short() const { return std::get<1>(GetParam()); }
    void StartStudio() override {
        startNetwork(Network().fromFile ? fwsim::SimNetwork::fromScenarioFile(Network().studio)
                                        : fwsim::SimNetwork::fromScenarioText(Network().studio));
        std::filesystem::create_directories(home() + "/Tarn");
        JoinInMenuApplication(Network().rate, Network().devices, CouplaFile(), Network().clock);
        startAnotherProgram();
    }
    std::string CouplaFile() const { return home() + "/joined.tnc"; }
};

TEST_P(ThePatchbayStartedAgain, AppliesTheFileItsLastRunAppliedCountingWhatTheDevicesHoldOnce) {
    const std::string text = fileText(CouplaFile());
    FSSpec file = SpecOf(CouplaFile());
    OpenInMainWindow(&file);
    const UInt32 takes = document->GetManager().BandwidthNeeded();
    document->Apply(1000);
    ASSERT_EQ(Alerts(), std::vector<std::string>{});
    ASSERT_EQ(EndpointLinksOf(connections()), EndpointLinksOf(text));
    const UInt32 free = net().irm().bandwidthAvailable();

    // The program goes; the devices' streams go on, holding what they hold; another client takes what the bus has
    // beyond what the file takes once they are given back, and the unit the case leaves short.
    startAnotherProgram();
    if (Network().onTheFirstChannel) {
        ASSERT_EQ(net().irm().channelsAvailableHi() >> 31, 0u) << "channel 0 is free";
    }
    const UInt32 left = net().irm().bandwidthAvailable();
    ASSERT_LT(left, free + takes) << "the devices hold nothing";
    const UInt32 held = free + takes - left;
    net().irm().takeBandwidth(left - (takes - held + Network().uncounted) + Short());
    const UInt32 before = net().irm().bandwidthAvailable();
    const std::set<tarn_test::Connection> sending = connections();
    platform::answerer::reset();
    OpenInMainWindow(&file);
    document->Apply(1000);
    if (Short() == 0) {
        EXPECT_EQ(Alerts(), std::vector<std::string>{});
        EXPECT_EQ(EndpointLinksOf(connections()), EndpointLinksOf(text));
        EXPECT_EQ(net().irm().bandwidthAvailable(), Network().uncounted);
    } else {
        EXPECT_EQ(Alerts().size(), 1u);
        const std::string noRoom = Message(kNoRoomMessage);
        EXPECT_EQ(Alerts().empty() ? "" : Alerts()[0].substr(0, noRoom.size()), noRoom);
        EXPECT_EQ(connections(), sending);
        EXPECT_EQ(net().irm().bandwidthAvailable(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(Networks, ThePatchbayStartedAgain,
                         testing::Combine(testing::ValuesIn(kLeftNetworks), testing::Values(0u, 1u)),
                         [](const testing::TestParamInfo<std::tuple<LeftNetwork, UInt32>>& param) {
                             return std::string(std::get<0>(param.param).name) +
                                    (std::get<1>(param.param) == 0 ? "WithJustTheRoom" : "WithAUnitLess");
                         });

// The truck: the patchbay applies a configuration of the QD4 and the WV9, then one of the WV9 alone. The
// disconnection stopped the QD4, whose registers keep naming the channels it sent on, 0 and 2: the computer's
// stream now runs on channel 0, and another client takes channel 2. Applying the first configuration again, with a
// unit less than it needs once the live network's streams are given back, is refused before anything changes: the
// QD4, all of whose channels are taken, is not sending, for this computer holds one of them.
class ThePatchbayReapplying : public MainWindowStudio {
protected:
    void StartStudio() override {
        startNetwork(fwsim::SimNetwork::fromScenarioText(kTruck));
        std::filesystem::create_directories(home() + "/Tarn");
        JoinInMenuApplication(44100, {kQD4, kWV9}, Both(), ClockSource::Computer, [this](CTarnBusContainer& joined) {
            std::vector<VelmorTarn::ITarnDevice*> devices;
            joined.getAllDevices(devices);
            for (VelmorTarn::ITarnDevice* device : devices) {
                if (device->getGUID() == kQD4) joined.disconnectFromStreamingDriver(device, joined.streamingDriver());
            }
            ASSERT_TRUE(joined.saveConfiguration(QString::fromStdString(WV9Alone())));
        });
        startAnotherProgram();
    }
    std::string Both() const { return home() + "/both.tnc"; }
    std::string WV9Alone() const { return home() + "/wv9.tnc"; }
};

TEST_F(ThePatchbayReapplying, CountsNoStreamOfADeviceThatNamesAChannelThisComputerHolds) {
    FSSpec both = SpecOf(Both());
    FSSpec alone = SpecOf(WV9Alone());
    OpenInMainWindow(&both);
    const UInt32 takes = document->GetManager().BandwidthNeeded();
    document->Apply(1000);
    OpenInMainWindow(&alone);
    document->Apply(1000);
    ASSERT_EQ(Alerts(), std::vector<std::string>{});
    ASSERT_EQ(EndpointLinksOf(connections()), EndpointLinksOf(fileText(WV9Alone())));

    const UInt32 held = kFullBandwidth - net().irm().bandwidthAvailable();
    ASSERT_EQ(net().irm().channelsAvailableHi() >> 28, 0x7u) << "the computer's stream is not on channel 0";
    net().irm().takeChannel(2);
    net().irm().takeBandwidth(net().irm().bandwidthAvailable() - (takes - held) + 1);
    const UInt32 before = net().irm().bandwidthAvailable();
    const std::set<tarn_test::Connection> live = connections();
    OpenInMainWindow(&both);
    document->Apply(1000);
    EXPECT_EQ(Alerts().size(), 1u);
    const std::string noRoom = Message(kNoRoomMessage);
    EXPECT_EQ(Alerts().empty() ? "" : Alerts()[0].substr(0, noRoom.size()), noRoom);
    EXPECT_EQ(connections(), live);
    EXPECT_EQ(net().irm().bandwidthAvailable(), before);
}

}  // namespace
}  // namespace document_test
