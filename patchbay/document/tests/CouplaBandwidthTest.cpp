// A configuration the menu application held on the bus, opened in the patchbay and applied: the patchbay's estimate
// of the bandwidth the configuration takes is what the transporters then allocate for it, worked out by hand from
// IEEE 1394's allocation units. With that much left on the bus beside another client, Apply makes every link and
// leaves the bus full; with a unit less, the estimate refuses it before anything on the bus changes.
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CouplaJoin.h"
#include "CouplaStudios.h"
#include "MainWindowStudio.h"
#include "RoutaCommandRecords.h"

namespace document_test {
namespace {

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

// A studio of a KSV, an RJ6 and an S200 VTR08, whose streams run at S200 (8 units a quadlet), at 48 kHz (8 data
// blocks a packet).
constexpr const char* kVTR08Studio = R"({"controllers": [{"computer": {"guid": "0x000A2700000CC000", "speed": 400},
  "nodes": [
    {"model": "ksv", "guid": "0x4C7E15F0000CC001", "speed": 400, "params": {"nickname": "Booth"}},
    {"model": "hb7", "guid": "0x4C7E1500000CC0E6", "speed": 400, "params": {"profile": "rj6"}},
    {"model": "vtr08", "guid": "0x7A300800000CC001", "speed": 200, "params": {"model": 8}}]}]})";
constexpr std::uint64_t kBooth = 0x4C7E15F0000CC001ull;
constexpr std::uint64_t kStudioRJ6 = 0x4C7E1500000CC0E6ull;
constexpr std::uint64_t kVTR08 = 0x7A300800000CC001ull;
// The VTR08's transporter charges its one stream, 8 channels and a MIDI sequence, 352 units of overhead:
// 352 + 8 x (8 x 9 + 5) = 968; the computer's stream to it, its 8 channels and a MIDI sequence,
// 135 + 8 x (8 x (8 + 1) + 5) = 751.
constexpr UInt32 kVTR08Takes = 968 + 751;
// The KSV's stream, 135 + 8 x (8 x 5 + 5) = 495; the computer's one stream carries the KSV's 4 channels after the
// VTR08's 8, and a MIDI sequence: 135 + 8 x (8 x (12 + 1) + 5) = 1007.
constexpr UInt32 kVTR08AndKSVTakes = 968 + 495 + 1007;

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
        EXPECT_EQ(Alerts(), std::vector<std::string>{Message(40) + "\rStreaming Driver"});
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
};
INSTANTIATE_TEST_SUITE_P(Rooms, CouplaConfigurationBandwidth, testing::ValuesIn(kRooms),
                         [](const testing::TestParamInfo<Room>& param) { return std::string(param.param.name); });

// The live-broadcast truck, beside another client's 600 units: the patchbay applies the menu application's
// configuration of the QD4, the WV9 and the Stage Box on the QD4's clock and goes, leaving the devices sending (what
// their streams hold stays taken on the bus until a program stops them). Started again, it applies the same file:
// Apply's disconnection gives back what the devices hold, so the check counts it once, and the network holds every
// link again, with as much bandwidth taken as after the first Apply.
class ThePatchbayStartedAgain : public MainWindowStudio {
protected:
    void StartStudio() override {
        startNetwork(fwsim::SimNetwork::fromScenarioFile(TARN_BROADCAST_TRUCK_SCENARIO));
        std::filesystem::create_directories(home() + "/Tarn");
        JoinInMenuApplication(48000, {kQD4, kWV9, kStageBox}, CouplaFile(), ClockSource::External);
        startAnotherProgram();
    }
    std::string CouplaFile() const { return home() + "/truck.tnc"; }
};

TEST_F(ThePatchbayStartedAgain, AppliesTheFileItsLastRunAppliedCountingWhatTheDevicesHoldOnce) {
    const std::string text = fileText(CouplaFile());
    FSSpec file = SpecOf(CouplaFile());
    OpenInMainWindow(&file);
    const UInt32 before = net().irm().bandwidthAvailable();
    document->Apply(1000);
    ASSERT_EQ(Alerts(), std::vector<std::string>{});
    ASSERT_EQ(EndpointLinksOf(connections()), EndpointLinksOf(text));
    const UInt32 applied = net().irm().bandwidthAvailable();

    // The program goes; the devices' streams go on, holding what they hold.
    startAnotherProgram();
    ASSERT_LT(net().irm().bandwidthAvailable(), before);
    platform::answerer::reset();
    OpenInMainWindow(&file);
    document->Apply(1000);
    EXPECT_EQ(Alerts(), std::vector<std::string>{});
    EXPECT_EQ(EndpointLinksOf(connections()), EndpointLinksOf(text));
    EXPECT_EQ(net().irm().bandwidthAvailable(), applied);
}

// A network the patchbay's last run left sending, nothing else on its bus, the menu application's configuration
// applied and the patchbay gone:
// - on the truck, the WV9 sends on the bus's first channel among others. The idle devices' registers name that
//   channel too, for every stream of theirs, as they started: a device's streams each run on a channel of their own,
//   so they are not sending, and the WV9's streams are what holds it;
// - beside the VTR08, the VTR08 and the KSV send at S200, the speed the VTR08 takes, though the read-back joins
//   neither: what they hold is what they take at S200, twice what the computer's S400 would take.
// Started again, with no more room on the bus than the file needs once the disconnection gives back what the
// devices hold, the patchbay applies the same file.
struct LeftNetwork {
    const char* name;
    const char* studio;
    UInt32 rate;
    std::vector<std::uint64_t> devices;
    bool onTheFirstChannel;  // a device left sending holds channel 0, which idle devices' registers name
};

void PrintTo(const LeftNetwork& network, std::ostream* out) { *out << network.name; }

class ThePatchbayStartedAgainOnWhatItLeft : public MainWindowStudio, public testing::WithParamInterface<LeftNetwork> {
protected:
    void StartStudio() override {
        startNetwork(fwsim::SimNetwork::fromScenarioText(GetParam().studio));
        std::filesystem::create_directories(home() + "/Tarn");
        JoinInMenuApplication(GetParam().rate, GetParam().devices, CouplaFile());
        startAnotherProgram();
    }
    std::string CouplaFile() const { return home() + "/joined.tnc"; }
};

TEST_P(ThePatchbayStartedAgainOnWhatItLeft, AppliesTheFileItsLastRunAppliedWithJustTheRoomItNeeds) {
    const std::string text = fileText(CouplaFile());
    FSSpec file = SpecOf(CouplaFile());
    OpenInMainWindow(&file);
    const UInt32 takes = document->GetManager().BandwidthNeeded();
    document->Apply(1000);
    ASSERT_EQ(Alerts(), std::vector<std::string>{});
    ASSERT_EQ(EndpointLinksOf(connections()), EndpointLinksOf(text));
    const UInt32 free = net().irm().bandwidthAvailable();

    // The program goes; the devices' streams go on, holding what they hold; another client takes what the bus has
    // beyond what the file takes once they are given back.
    startAnotherProgram();
    if (GetParam().onTheFirstChannel) {
        ASSERT_EQ(net().irm().channelsAvailableHi() >> 31, 0u) << "channel 0 is free";
    }
    const UInt32 held = free + takes - net().irm().bandwidthAvailable();
    ASSERT_GT(held, 0u);
    net().irm().takeBandwidth(net().irm().bandwidthAvailable() - (takes - held));
    platform::answerer::reset();
    OpenInMainWindow(&file);
    document->Apply(1000);
    EXPECT_EQ(Alerts(), std::vector<std::string>{});
    EXPECT_EQ(EndpointLinksOf(connections()), EndpointLinksOf(text));
    EXPECT_EQ(net().irm().bandwidthAvailable(), 0u);
}

const LeftNetwork kLeftNetworks[] = {
    {"WV9BesideIdleDevicesNamingItsChannel", kTruck, 44100, {kWV9}, true},
    {"VTR08AndKSVAtS200", kVTR08Studio, 48000, {kVTR08, kBooth}, false},
};
INSTANTIATE_TEST_SUITE_P(Networks, ThePatchbayStartedAgainOnWhatItLeft, testing::ValuesIn(kLeftNetworks),
                         [](const testing::TestParamInfo<LeftNetwork>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace document_test
