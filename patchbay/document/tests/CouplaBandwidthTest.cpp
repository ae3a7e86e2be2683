// A configuration the menu application held on the bus, opened in the patchbay and applied: the patchbay's estimate
// of the bandwidth the configuration takes is what the transporters then allocate for it, worked out by hand from
// IEEE 1394's allocation units. With that much left on the bus beside another client, Apply makes every link and
// leaves the bus full; with a unit less, the estimate refuses it before anything on the bus changes, naming the
// device whose streams find no room: the computer's, which start last, are those of the devices they join, and where
// a slower device has every stream run at its speed (the VTR08 at S200), they find no room at that device's speed and
// the refusal names it. What the disconnection gives back counts only what each device says it sends, read from the
// device: nothing of one that falls silent or was stopped behind the patchbay's back.
#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "CouplaStudios.h"
#include "ExchangeMessages.h"
#include "MenuApplicationJoinedFirst.h"
#include "NetworkOnTheBus.h"
#include "PatchbayMessageNumbers.h"
#include "RoutaCommandRecords.h"
#include "VTR08StudioApply.h"
#include "fwsim/bus/Faults.h"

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

// A theatre: the computer at S800, a studio-layout KSV ("Stage Left") at S800, a VTR08, whose link runs at S200, and
// an S100 test device ("Prompt Desk") last in the chain. Joined, the KSV and the VTR08 make every stream run at S200:
// what Apply takes is what it takes of the VTR08's studio. The VTR08 sends on channel 4, the channel it powers up
// with, and keeps naming it once the menu application has stopped it; another client then holds channel 4.
constexpr const char* kTheatre = R"({"controllers": [{"computer": {"guid": "0x000A270000078000", "speed": 800},
  "nodes": [
    {"model": "ksv", "guid": "0x4C7E15F000078001", "speed": 800, "params": {"nickname": "Stage Left"}},
    {"model": "vtr08", "guid": "0x7A30080000078001", "speed": 200, "params": {"model": 8}},
    {"model": "testnode", "guid": "0x4C7E150000078101", "speed": 100, "params": {"modelName": "Prompt Desk"}}]}]})";
constexpr std::uint64_t kStageLeft = 0x4C7E15F000078001ull;
constexpr std::uint64_t kTheatreVTR08 = 0x7A30080000078001ull;
constexpr UInt8 kVTR08PowerUpChannel = 4;
// Room for the KSV's stream, not for the VTR08's after it.
constexpr UInt32 kRoomForTheKSVAlone = 900;

// IEEE 1394 BANDWIDTH_AVAILABLE after a bus reset.
constexpr UInt32 kFullBandwidth = 4915;

// The device a refusal names: the computer's streams start after every device's, so where the devices' fit they
// are the ones that find no room; at the speed the VTR08 has every stream run at, they are the VTR08's.
constexpr const char* kComputerName = "Streaming Driver";
constexpr const char* kSlowingVTR08 = "VTR08";

struct Room {
    const char* name;
    const char* studio;
    UInt32 rate;
    std::vector<std::uint64_t> devices;
    UInt32 takes;  // what Apply takes of the bus
    UInt32 free;   // units the bus has when Apply is chosen
    const char* refused;                 // the device whose streams find no room; none where Apply is made
    std::vector<UInt8> othersChannels;   // channels another client takes once the menu application ended
};

void PrintTo(const Room& room, std::ostream* out) { *out << room.name; }

class CouplaConfigurationBandwidth : public MenuApplicationJoinedFirst, public testing::WithParamInterface<Room> {
protected:
    // The menu application joins the devices, saves and ends; then another client takes the channels and what the
    // case leaves the bus.
    void StartStudio() override {
        StartJoined(fwsim::SimNetwork::fromScenarioText(GetParam().studio), GetParam().rate, GetParam().devices,
                    ClockSource::Computer, {}, [this] {
                        for (UInt8 channel : GetParam().othersChannels) net().irm().takeChannel(channel);
                        const UInt32 free = net().irm().bandwidthAvailable();
                        ASSERT_GE(free, GetParam().free);
                        net().irm().takeBandwidth(free - GetParam().free);
                    });
    }
};

TEST_P(CouplaConfigurationBandwidth, IsAppliedWhereTheBusHasRoomAndRefusedBeforeAnythingChangesWhereNot) {
    FSSpec file = SpecOf(CouplaFile());
    OpenInMainWindow(&file);
    ASSERT_EQ(Alerts(), std::vector<std::string>{});
    EXPECT_EQ(document->GetManager().BandwidthNeeded(), GetParam().takes);

    document->Apply(1000);
    if (GetParam().refused == nullptr) {
        EXPECT_EQ(Alerts(), std::vector<std::string>{});
        EXPECT_EQ(EndpointLinksOf(connections()), EndpointLinksOf(fileText(CouplaFile())));
        EXPECT_EQ(net().irm().bandwidthAvailable(), 0u);
    } else {
        EXPECT_EQ(Alerts(), std::vector<std::string>{Message(kNoRoomMessage) + "\r" + GetParam().refused});
        EXPECT_EQ(connections(), std::set<tarn_test::Connection>{});
        EXPECT_EQ(net().irm().bandwidthAvailable(), GetParam().free);
    }
}

const std::vector<std::uint64_t> kLoftDevices = {kLoftQD4, kRJ6, kDrumRoom, kSynthRack, kMetronome};
const Room kRooms[] = {
    {"LoftWithExactlyWhatApplyTakes", kLoft, 44100, kLoftDevices, kLoftTakes, kLoftTakes, nullptr, {}},
    {"LoftWithAUnitLess", kLoft, 44100, kLoftDevices, kLoftTakes, kLoftTakes - 1, kComputerName, {}},
    {"VTR08WithExactlyWhatApplyTakes", kVTR08Studio, 48000, {kVTR08}, kVTR08Takes, kVTR08Takes, nullptr, {}},
    {"VTR08WithAUnitLess", kVTR08Studio, 48000, {kVTR08}, kVTR08Takes, kVTR08Takes - 1, kSlowingVTR08, {}},
    {"VTR08AndKSVWithExactlyWhatApplyTakes", kVTR08Studio, 48000, {kVTR08, kBooth}, kVTR08AndKSVTakes,
     kVTR08AndKSVTakes, nullptr, {}},
    {"VTR08AndKSVWithAUnitLess", kVTR08Studio, 48000, {kVTR08, kBooth}, kVTR08AndKSVTakes, kVTR08AndKSVTakes - 1,
     kSlowingVTR08, {}},
    {"TheatreWithExactlyWhatApplyTakes", kTheatre, 48000, {kStageLeft, kTheatreVTR08}, kVTR08AndKSVTakes,
     kVTR08AndKSVTakes, nullptr, {kVTR08PowerUpChannel}},
    {"TheatreWithAUnitLess", kTheatre, 48000, {kStageLeft, kTheatreVTR08}, kVTR08AndKSVTakes, kVTR08AndKSVTakes - 1,
     kSlowingVTR08, {kVTR08PowerUpChannel}},
    {"TheatreWithRoomForTheKSVAlone", kTheatre, 48000, {kStageLeft, kTheatreVTR08}, kVTR08AndKSVTakes,
     kRoomForTheKSVAlone, "VTR08", {kVTR08PowerUpChannel}},
};
INSTANTIATE_TEST_SUITE_P(Rooms, CouplaConfigurationBandwidth, testing::ValuesIn(kRooms),
                         [](const testing::TestParamInfo<Room>& param) { return std::string(param.param.name); });

// The theatre beside another client that holds 2,500, 3,000 or 3,250 units once the menu application has joined Stage
// Left and the VTR08 and ended: the streams of both devices fit what is left, the computer's after them, which the
// VTR08 has run at S200, do not. The refusal a person reads names the VTR08, whose connections are the ones to give
// up (without it every stream runs at S800), and nothing on the bus changes.
class TheTheatreBesideAnotherClient : public MenuApplicationJoinedFirst, public testing::WithParamInterface<UInt32> {
protected:
    void StartStudio() override {
        StartJoined(fwsim::SimNetwork::fromScenarioText(kTheatre), 48000, {kStageLeft, kTheatreVTR08},
                    ClockSource::Computer, {}, [this] { net().irm().takeBandwidth(GetParam()); });
    }
};

TEST_P(TheTheatreBesideAnotherClient, IsRefusedNamingTheVTR08WhoseSpeedTheComputersStreamsFindNoRoomAt) {
    FSSpec file = SpecOf(CouplaFile());
    OpenInMainWindow(&file);
    const UInt32 free = net().irm().bandwidthAvailable();
    ASSERT_EQ(free, kFullBandwidth - GetParam());
    ASSERT_LT(free, kVTR08AndKSVTakes);
    ASSERT_GE(free, 968u + 495u) << "the devices' own streams do not fit";
    platform::answerer::reset();
    document->Apply(1000);
    EXPECT_EQ(Alerts(), std::vector<std::string>{Message(kNoRoomMessage) + "\r" + kSlowingVTR08});
    EXPECT_EQ(connections(), std::set<tarn_test::Connection>{});
    EXPECT_EQ(net().irm().bandwidthAvailable(), free);
}

INSTANTIATE_TEST_SUITE_P(Held, TheTheatreBesideAnotherClient, testing::Values(2500u, 3000u, 3250u),
                         [](const testing::TestParamInfo<UInt32>& param) {
                             return "Units" + std::to_string(param.param);
                         });

// A concert hall: the computer at S400, a studio-layout KSV, which ships naming channel 48 for its output, an RJ6
// and a WV9, beside another client that holds channels 0-2 and 48 from the start.
constexpr const char* kConcertHall = R"({"controllers": [{"computer": {"guid": "0x000A270000C0C000", "speed": 400},
  "irm": {"channels": [0, 1, 2, 48]},
  "nodes": [
    {"model": "ksv", "guid": "0x4C7E15F0000C0C01", "speed": 400, "params": {"nickname": "Choir"}},
    {"model": "hb7", "guid": "0x4C7E1500000C0CE6", "speed": 400, "params": {"profile": "rj6"}},
    {"model": "hb7", "guid": "0x4C7E1500000C0C91", "speed": 400, "params": {"profile": "wv9"}}]}]})";
constexpr std::uint64_t kHallRJ6 = 0x4C7E1500000C0CE6ull;
constexpr std::uint64_t kHallWV9 = 0x4C7E1500000C0C91ull;

// A network the patchbay's last run left sending, the menu application's configuration applied and the patchbay
// gone (what the devices' streams hold stays taken on the bus until a program stops them), where what each device
// sends is only what it says, whatever channels its registers name:
// - the live-broadcast truck beside another client's 600 units, the QD4, the WV9 and the Stage Box on the QD4's
//   clock; the Stage Box sends on the channel the idle Commentary's register names too;
// - the truck with the Stage Box alone sending, on the channel the idle Commentary names: two KSVs of one layout;
// - the truck with nothing else on its bus, the WV9 sending on the bus's first channel among others; the idle
//   devices' registers name that channel too, for every stream of theirs, as they started;
// - beside the VTR08, the VTR08 and the KSV sending at S200, the speed the VTR08 takes, though the read-back joins
//   neither: what they hold is what they take at S200, twice what the computer's S400 would take; joined in either
//   order, which numbers the computer's streams to them the other way round;
// - the concert hall, its RJ6 and WV9 sending, its idle KSV naming channel 48, which another client holds;
// - the truck, where the last run applied the QD4 and the WV9 and then the WV9 alone: the QD4, stopped, keeps naming
//   the channels it sent on, which another client takes once the last run went.
// Started again, the patchbay applies the menu application's file where the bus has just the room it needs once
// the disconnection gives back what the devices hold, and refuses it before anything changes with a unit less: what
// they hold is counted once, no less and no more, and nothing of a device that does not send.
struct LeftNetwork {
    const char* name;
    const char* studio;      // the scenario's text, or its file where fromFile
    bool fromFile;
    UInt32 rate;
    std::vector<std::uint64_t> devices;
    ClockSource clock;
    bool onTheFirstChannel;  // a device left sending holds channel 0, which idle devices' registers name
    std::vector<std::uint64_t> stopped;  // devices the last run stopped again, applying the file without them
    std::vector<UInt8> othersChannels;   // channels another client takes once the last run went, where free
};

void PrintTo(const LeftNetwork& network, std::ostream* out) { *out << network.name; }

const LeftNetwork kLeftNetworks[] = {
    {"Truck", TARN_BROADCAST_TRUCK_SCENARIO, true, 48000, {kQD4, kWV9, kStageBox}, ClockSource::External, false, {},
     {}},
    {"KSVBesideAnIdleKSVNamingItsChannel", kTruck, false, 48000, {kStageBox}, ClockSource::Computer, false, {}, {}},
    {"WV9BesideIdleDevicesNamingItsChannel", kTruck, false, 44100, {kWV9}, ClockSource::Computer, true, {}, {}},
    {"VTR08AndKSVAtS200", kVTR08Studio, false, 48000, {kVTR08, kBooth}, ClockSource::Computer, false, {}, {}},
    {"KSVAndVTR08AtS200", kVTR08Studio, false, 48000, {kBooth, kVTR08}, ClockSource::Computer, false, {}, {}},
    {"ConcertHallBesideAnIdleKSVOnAnotherClientsChannel", kConcertHall, false, 48000, {kHallRJ6, kHallWV9},
     ClockSource::Computer, false, {}, {}},
    {"TruckWithTheQD4StoppedOnChannelsAnotherClientTakes", kTruck, false, 44100, {kQD4, kWV9},
     ClockSource::Computer, false, {kQD4}, {0, 1, 2, 3}},
};

// Each network, with just the room (0) or a unit less (1).
class ThePatchbayStartedAgain : public MenuApplicationJoinedFirst,
                                public testing::WithParamInterface<std::tuple<LeftNetwork, UInt32>> {
protected:
    const LeftNetwork& Network() const { return std::get<0>(GetParam()); }
    UInt32 Short() const { return std::get<1>(GetParam()); }
    void StartStudio() override {
        StartJoined(Network().fromFile ? fwsim::SimNetwork::fromScenarioFile(Network().studio)
                                       : fwsim::SimNetwork::fromScenarioText(Network().studio),
                    Network().rate, Network().devices, Network().clock, [this](CTarnBusContainer& joined) {
                        if (Network().stopped.empty()) return;
                        std::vector<VelmorTarn::ITarnDevice*> devices;
                        joined.getAllDevices(devices);
                        for (VelmorTarn::ITarnDevice* device : devices) {
                            const std::uint64_t guid = device->getGUID();
                            if (std::count(Network().stopped.begin(), Network().stopped.end(), guid) != 0) {
                                joined.disconnectFromStreamingDriver(device, joined.streamingDriver());
                            }
                        }
                        ASSERT_TRUE(joined.saveConfiguration(QString::fromStdString(SendersFile())));
                    });
    }
    std::string SendersFile() const { return home() + "/senders.tnc"; }
};

TEST_P(ThePatchbayStartedAgain, AppliesTheFileItsLastRunAppliedCountingWhatTheDevicesSayTheyHoldOnce) {
    const std::string text = fileText(CouplaFile());
    FSSpec file = SpecOf(CouplaFile());
    OpenInMainWindow(&file);
    document->Apply(1000);
    ASSERT_EQ(Alerts(), std::vector<std::string>{});
    ASSERT_EQ(EndpointLinksOf(connections()), EndpointLinksOf(text));
    const UInt32 takes = IdleUnits() - net().irm().bandwidthAvailable();
    if (!Network().stopped.empty()) {
        FSSpec senders = SpecOf(SendersFile());
        OpenInMainWindow(&senders);
        document->Apply(1000);
        ASSERT_EQ(Alerts(), std::vector<std::string>{});
        ASSERT_EQ(EndpointLinksOf(connections()), EndpointLinksOf(fileText(SendersFile())));
    }

    // The program goes; the devices' streams go on, holding what they hold; another client takes the channels the
    // case names, what the bus has beyond what the file takes once the devices' streams are given back, and the unit
    // the case leaves short.
    startAnotherProgram();
    if (Network().onTheFirstChannel) {
        ASSERT_EQ(net().irm().channelsAvailableHi() >> 31, 0u) << "channel 0 is free";
    }
    for (UInt8 channel : Network().othersChannels) {
        if (net().irm().channelFree(channel)) net().irm().takeChannel(channel);
    }
    const UInt32 left = net().irm().bandwidthAvailable();
    const UInt32 held = IdleUnits() - left;
    ASSERT_GT(held, 0u) << "the devices hold nothing";
    ASSERT_LE(held, takes);
    net().irm().takeBandwidth(left - (takes - held) + Short());
    const UInt32 before = net().irm().bandwidthAvailable();
    const std::set<tarn_test::Connection> sending = connections();
    platform::answerer::reset();
    OpenInMainWindow(&file);
    document->Apply(1000);
    if (Short() == 0) {
        EXPECT_EQ(Alerts(), std::vector<std::string>{});
        EXPECT_EQ(EndpointLinksOf(connections()), EndpointLinksOf(text));
        EXPECT_EQ(net().irm().bandwidthAvailable(), 0u);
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
class ThePatchbayReapplying : public MenuApplicationJoinedFirst {
protected:
    void StartStudio() override {
        StartJoined(fwsim::SimNetwork::fromScenarioText(kTruck), 44100, {kQD4, kWV9}, ClockSource::Computer,
                    [this](CTarnBusContainer& joined) {
                        std::vector<VelmorTarn::ITarnDevice*> devices;
                        joined.getAllDevices(devices);
                        for (VelmorTarn::ITarnDevice* device : devices) {
                            if (device->getGUID() == kQD4) {
                                joined.disconnectFromStreamingDriver(device, joined.streamingDriver());
                            }
                        }
                        ASSERT_TRUE(joined.saveConfiguration(QString::fromStdString(WV9Alone())));
                    });
    }
    // The QD4 and the WV9, as the menu application joined them; the WV9 alone, once it had disconnected the QD4.
    std::string Both() const { return CouplaFile(); }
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

// The VTR08's studio: the patchbay applies the menu application's configuration of the VTR08 and the KSV at 48 kHz;
// another client then takes all the bus has free but 100 units beyond what Apply needs once the live network's
// streams are given back (the run that applied it holds all it takes; a patchbay started again finds the devices'
// streams still held, the computer's gone with the run that made them), and the VTR08 falls silent (its reads get
// no response) or its firmware stops what it sends, behind the patchbay's back, nothing on the bus. Apply of the
// same document is refused before anything changes: a device that does not answer would neither be stopped nor take
// the document (the refusal names it), and one that says it sends nothing gives nothing back to count on, so that
// without the VTR08's streams the document's find no room. The resource manager, the devices' outputs and the
// computer's streams stay as they were.
constexpr UInt32 kSpareUnits = 100;
constexpr UInt8 kVTR08Node = 3;

struct Trouble {
    const char* name;
    bool startedAgain;  // the patchbay that applied the configuration went, and starts again before the trouble
    void (*befall)(fwsim::SimNetwork& net);
    int refusal;  // the message the refusal begins with
};

void PrintTo(const Trouble& trouble, std::ostream* out) { *out << trouble.name; }

void VTR08FallsSilent(fwsim::SimNetwork& net) { net.faults().add(fwsim::FaultRule::timeout().onNode(kVTR08).always()); }
void VTR08StopsItself(fwsim::SimNetwork& net) { net.vtr08(kVTR08Node).setTxControl(0); }

// The VTR08's studio of VTR08StudioApply.h.
class ADeviceInTroubleBesideAFullBus : public VTR08StudioApply, public testing::WithParamInterface<Trouble> {};

TEST_P(ADeviceInTroubleBesideAFullBus, IsRefusedBeforeAnythingChanges) {
    RunTheJoinedDevices();
    FSSpec file = SpecOf(CouplaFile());
    if (GetParam().startedAgain) {
        startAnotherProgram();
        OpenInMainWindow(&file);
        ASSERT_EQ(Alerts(), std::vector<std::string>{});
    }
    const UInt32 held = kFullBandwidth - net().irm().bandwidthAvailable();
    ASSERT_GT(held, 0u) << "the network holds nothing";
    ASSERT_LE(held, kVTR08AndKSVTakes);
    net().irm().takeBandwidth(net().irm().bandwidthAvailable() - (kVTR08AndKSVTakes - held + kSpareUnits));
    GetParam().befall(net());

    const tarn_test::studios::NetworkOnTheBus before = tarn_test::studios::readNetworkOnTheBus(net());
    const std::set<tarn_test::Connection> live = connections();
    platform::answerer::reset();
    document->Apply(1000);
    ASSERT_EQ(Alerts().size(), 1u) << testing::PrintToString(Alerts());
    const std::string refusal = Message(GetParam().refusal);
    EXPECT_EQ(Alerts()[0].substr(0, refusal.size()), refusal);
    const tarn_test::studios::NetworkOnTheBus after = tarn_test::studios::readNetworkOnTheBus(net());
    EXPECT_TRUE(after == before) << tarn_test::studios::NetworkOnTheBus::difference(before, after);
    EXPECT_EQ(connections(), live);
}

const Trouble kTroubles[] = {
    {"TheVTR08FallsSilent", false, VTR08FallsSilent, exchange_messages::kDevicesSilent},
    {"TheVTR08StopsItself", false, VTR08StopsItself, kNoRoomMessage},
    {"TheVTR08FallsSilentOnceThePatchbayStartedAgain", true, VTR08FallsSilent, exchange_messages::kDevicesSilent},
    {"TheVTR08StopsItselfOnceThePatchbayStartedAgain", true, VTR08StopsItself, kNoRoomMessage},
};
INSTANTIATE_TEST_SUITE_P(Troubles, ADeviceInTroubleBesideAFullBus, testing::ValuesIn(kTroubles),
                         [](const testing::TestParamInfo<Trouble>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace document_test
