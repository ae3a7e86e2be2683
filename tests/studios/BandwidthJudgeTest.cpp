// The bandwidth judge of the studios' tests: its allocation units are IEEE 1394's, worked by hand at every speed (and
// the transporters' arithmetic must come to the same), its table of what each kind of device sends is what the
// plug-ins take from the bus on the simulator, its rules of what each kind's inputs take of a join and its reading of
// a node's unit keys are what the plug-ins say there, and its sums come out as worked by hand.
#include <gtest/gtest.h>

#include <bit>
#include <set>
#include <numeric>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

#include "AllocationUnits.h"
#include "BandwidthJudge.h"
#include "CMetaTransporter.h"
#include "ChannelMap.h"
#include "ConfigurationRequest.h"
#include "DeviceRates.h"
#include "FileText.h"
#include "ITarnPlug.h"
#include "JoinRequest.h"
#include "ServiceStudioFixture.h"
#include "StreamShapes.h"
#include "StudioGenerator.h"
#include "ToldRates.h"
#include "UnitKeys.h"
#include "fwsim/devices/ksv/KsvRegisterMap.h"

namespace tarn_test::studios {
namespace {

class JudgeOnTheSimulator : public ServiceStudioFixture {
protected:
    // The studio's network, enumerated by a service of its own (the one before given back).
    void restartService(const GeneratedStudio& studio) {
        for (VelmorTarn::ITarnBusManager* busManager : m_busManagers) delete busManager;
        m_busManagers.clear();
        closeNetwork();
        startService(fwsim::SimNetwork::fromScenarioText(studio.scenario()));
    }
    int channelsTaken() {
        int taken = 0;
        for (UInt8 channel = 0; channel < kBusChannels; ++channel) taken += net().irm().channelFree(channel) ? 0 : 1;
        return taken;
    }
};

// Each kind started alone, fresh at each rate it runs at and each speed it may be told, its outputs take the units
// and channels its row says, and give them back when they stop.
TEST_F(JudgeOnTheSimulator, EachKindTakesWhatItsRowSaysAtEveryRateAndSpeed) {
    for (const DeviceKind& kind : kDeviceKinds) {
        if (!kind.plugIn) continue;
        SCOPED_TRACE(kind.key);
        const int fastest = kSpeedsMbps[std::bit_width(kind.speeds) - 1];
        const GeneratedStudio studio = studioOfOneDevice(kind, fastest);
        const StudioDevice& expected = studio.buses[0].devices[0];
        for (int speed : {100, 200, 400}) {
            if (speed > fastest) continue;
            for (std::size_t bit = 0; bit < std::size(kRates); ++bit) {
                if ((kind.rates >> bit & 1u) == 0) continue;
                const int rate = kRates[bit];
                SCOPED_TRACE("at " + std::to_string(rate) + " Hz and " + std::to_string(speed) + " Mbit/s");
                restartService(studio);
                VelmorTarn::ITarnDevice* live = device(expected.guid);
                ASSERT_NE(live, nullptr);
                live->setSampleRate(static_cast<UInt32>(rate));
                live->setBusSpeed(static_cast<UInt32>(speed));
                const UInt32 freeBefore = net().irm().bandwidthAvailable();
                const int channelsBefore = channelsTaken();
                live->start(false);
                const int units = static_cast<int>(freeBefore) - static_cast<int>(net().irm().bandwidthAvailable());
                const int channels = channelsTaken() - channelsBefore;
                live->stop(false);
                // The judge's bus at that speed: its computer's.
                GeneratedStudio atSpeed = studio;
                atSpeed.buses[0].computerSpeed = speed;
                const BusVerdict verdict = judgeBus(atSpeed, {{{expected.guid, rate}}, {}, 48000, {}});
                ASSERT_EQ(verdict.shares.size(), 1u);
                EXPECT_EQ(verdict.shares[0].units, units);
                EXPECT_EQ(verdict.shares[0].channels, channels);
                EXPECT_EQ(net().irm().bandwidthAvailable(), freeBefore) << "not given back";
            }
        }
    }
}

// What the judge takes a device to say it runs at (ToldRates.h), for the pairing of a preset's places with spares,
// is what its plug-in says on the simulator: each kind alone, and a WV9 both following a clock (as it powers up)
// and made the master of its own clock, when it says 44.1 kHz alone.
TEST_F(JudgeOnTheSimulator, EachKindSaysTheRatesTheJudgeTakesItToSayAndAWV9OnItsOwnClock44100Alone) {
    for (const DeviceKind& kind : kDeviceKinds) {
        if (!kind.plugIn) continue;
        for (const bool ownClock : {false, true}) {
            if (ownClock && std::string(kind.key) != "wv9") continue;
            SCOPED_TRACE(std::string(kind.key) + (ownClock ? " on its own clock" : ""));
            const GeneratedStudio studio = studioOfOneDevice(kind, kSpeedsMbps[std::bit_width(kind.speeds) - 1]);
            const std::uint64_t guid = studio.buses[0].devices[0].guid;
            restartService(studio);
            VelmorTarn::ITarnDevice* live = device(guid);
            ASSERT_NE(live, nullptr);
            if (ownClock) live->setHALProperty("WordClockMaster", "On");
            const ToldRates told = ratesTheDevicesSay(studio, net());
            ASSERT_EQ(told.count(guid), 1u);
            for (int rate : kRates) {
                EXPECT_EQ(holdsRate(told.at(guid), rate), VelmorTarn::saysItRunsAt(*live, static_cast<UInt32>(rate)))
                    << rate;
            }
        }
    }
}

// Generated studio 117 (an S200 VTR08 first on the chain, another client's 400 units and two channels): the
// connection manager's 48 kHz preset, paired with its devices as the enabler pairs them, sends from the first VTR08
// and one RJ6, each a spare for a device of the preset, and from its QD4 (the preset's word-clock master, the KSV, is
// not there and hands its clock to the first device it clocks that is, the computer among the others it clocked:
// the preset's test devices have another model id than the studio's), at 200 Mbit/s. After the connections the QD4,
// whose clock output now goes to the computer, the RJ6 and the VTR08 start in the order of their GUIDs, then the
// computer, which sends to no device of the studio but a stream of two placeholder sequences in step with the QD4's
// clock it follows: the QD4's 239 and 135 + (24 x 8 + 5) x 8 = 1711, the RJ6's MIDI 135 + (1 x 8 + 5) x 8 = 239
// and audio 135 + (8 x 8 + 5) x 8 = 687, the VTR08's 352 + (9 x 8 + 5) x 8 = 968, the computer's
// 135 + (2 x 8 + 5) x 8 = 303: 4147 of the 4515 units free, on six channels.
TEST_F(JudgeOnTheSimulator, StudioOneHundredSeventeensPresetNeeds4147Of4515Units) {
    const GeneratedStudio studio = generateStudio(117);
    restartService(studio);
    const StreamRequest request =
        requestOfConfiguration(studio, fileText(std::string(TARN_MANAGER_PRESETS) + "/Studio 48000.tnx"),
                               liveDevicesOf(net(), studio, ratesTheDevicesSay(studio, net())), true);
    const BusVerdict verdict = judgeBus(studio, request);
    EXPECT_EQ(verdict.speed, 200);
    std::vector<std::pair<std::uint64_t, int>> shares;
    for (const BusShare& share : verdict.shares) {
        shares.emplace_back(share.device != nullptr ? share.device->guid : 0, share.units);
    }
    EXPECT_EQ(shares, (std::vector<std::pair<std::uint64_t, int>>{
                          {0x4C7E150D400C2205, 1950}, {0x4C7E150E601D2004, 926}, {0x7A30080000B37E01, 968}, {0, 303}}));
    EXPECT_EQ(verdict.neededUnits(), 4147);
    EXPECT_EQ(verdict.freeUnits, 4515);
    EXPECT_EQ(verdict.neededChannels(), 6);
    EXPECT_EQ(verdict.freeChannels, 62);
    EXPECT_TRUE(verdict.fits()) << verdict.text();
}

// IEEE 1394's allocation unit is one quadlet at S1600, so a quadlet takes 16, 8, 4, 2 and 1 units at S100 to S1600;
// a speed the standard does not define is no question a bus asks.
TEST(AllocationUnits, AQuadletTakesSixteenHundredDividedByTheSpeedInUnits) {
    const std::pair<int, int> speeds[] = {{100, 16}, {200, 8}, {400, 4}, {800, 2}, {1600, 1}};
    for (const auto& [speed, units] : speeds) EXPECT_EQ(unitsPerQuadlet(speed), units) << speed;
    for (int speed : {0, 300, 3200}) EXPECT_THROW(unitsPerQuadlet(speed), std::invalid_argument) << speed;
}

// Streams worked by hand at every speed: the overhead, then the packet's quadlets (the data blocks of a quadlet per
// sequence, and 5 around them: the isochronous header and its CRC, the two CIP header quadlets, the data CRC) at
// the units a quadlet takes. The judge's own formula and the transporters' arithmetic must both come to them.
TEST(AllocationUnits, TheJudgeAndTheTransportersBothComeToStreamsWorkedByHand) {
    struct Case {
        const char* what;
        int speed, overhead, sequences, blocks, units;
    };
    const Case cases[] = {
        // 135 + (1 x 8 + 5) x 16 = 135 + 208
        {"an HB7 MIDI transmitter at S100", 100, 135, 1, 8, 343},
        // 135 + (24 x 8 + 5) x 16 = 135 + 197 x 16 = 135 + 3152
        {"a QD4's audio at 48 kHz at S100", 100, 135, 24, 8, 3287},
        // 352 + (9 x 8 + 5) x 16 = 352 + 1232
        {"a VTR08's output at S100", 100, 352, 9, 8, 1584},
        // 135 + (24 x 8 + 5) x 8 = 135 + 1576
        {"a QD4's audio at 48 kHz at S200", 200, 135, 24, 8, 1711},
        // 135 + (3 x 16 + 5) x 4 = 135 + 212
        {"a studio KSV at 96 kHz at S400", 400, 135, 3, 16, 347},
        // 135 + (3 x 16 + 5) x 2 = 135 + 106
        {"a studio KSV at 96 kHz at S800", 800, 135, 3, 16, 241},
        // 135 + (5 x 8 + 5) x 2 = 135 + 90
        {"a studio KSV at 48 kHz at S800", 800, 135, 5, 8, 225},
        // 135 + (2 x 16 + 5) x 2 = 135 + 74: the computer's placeholder sequences at 88.2 kHz
        {"the computer's clock stream at 88.2 kHz at S800", 800, 135, 2, 16, 209},
        // 135 + (16 x 16 + 5) x 1 = 135 + 261
        {"a WV9's audio at 96 kHz at S1600", 1600, 135, 16, 16, 396},
        // 352 + (9 x 8 + 5) x 1 = 352 + 77
        {"a VTR08's output at S1600", 1600, 352, 9, 8, 429},
        // 0 + (1 x 0 + 5) x 1: a packet without data blocks still has its five quadlets
        {"an empty packet at S1600", 1600, 0, 1, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(allocationUnits(c.speed, c.overhead, c.sequences, c.blocks), c.units);
        EXPECT_EQ(CMetaTransporter::CalculateBandwidth(static_cast<UInt32>(c.speed), static_cast<UInt32>(c.overhead),
                                                       static_cast<UInt32>(c.sequences),
                                                       static_cast<UInt32>(c.blocks)),
                  static_cast<UInt32>(c.units));
    }
}

// The share the verdict says finds no room: 0 where everything fits, 1 for the computer, else the device's GUID.
std::uint64_t blamed(const BusVerdict& verdict) {
    const BusShare* shortOf = verdict.shortOf();
    if (shortOf == nullptr) return 0;
    return shortOf->device == nullptr ? 1 : shortOf->device->guid;
}

// A small studio worked by hand: the computer, an S400 QD4, an S200 KSV and an S400 WV9 behind it.
GeneratedStudio handStudio(int heldBandwidth, std::vector<int> heldChannels) {
    GeneratedStudio studio;
    StudioBus& bus = studio.buses.emplace_back();
    bus.computerGuid = 0xA1;
    const auto add = [&](const char* key, std::uint64_t guid, int speed) {
        for (const DeviceKind& kind : kDeviceKinds) {
            if (std::string(kind.key) == key) bus.devices.push_back({&kind, guid, speed, "", "", kind.modelName});
        }
    };
    add("qd4", 0xD4, 400);
    add("ksv", 0xF0, 200);
    add("wv9", 0xF9, 400);
    bus.heldBandwidth = heldBandwidth;
    bus.heldChannels = std::move(heldChannels);
    return studio;
}

// The bus runs at the slowest speed any connected device is reached at: the WV9 behind the S200 KSV is reached at
// 200 whatever its own link; without the KSV or the WV9 connected, at 400.
TEST(BandwidthJudge, TheStreamsRunAtTheSlowestSpeedAConnectedDeviceIsReachedAt) {
    const GeneratedStudio studio = handStudio(0, {});
    EXPECT_EQ(reachableSpeed(studio, studio.buses[0].devices[0]), 400);
    EXPECT_EQ(reachableSpeed(studio, studio.buses[0].devices[1]), 200);
    EXPECT_EQ(reachableSpeed(studio, studio.buses[0].devices[2]), 200);
    EXPECT_EQ(judgeBus(studio, {{{0xD4, 48000}}, {}, 48000, {0xD4}}).speed, 400);
    EXPECT_EQ(judgeBus(studio, {{{0xD4, 48000}}, {}, 48000, {0xD4, 0xF9}}).speed, 200);
    // The QD4 at 200: 239 + 1711; at 400: 135 + 13 x 4 = 187 and 135 + 197 x 4 = 923.
    EXPECT_EQ(judgeBus(studio, {{{0xD4, 48000}}, {}, 48000, {0xD4, 0xF9}}).neededUnits(), 1950);
    EXPECT_EQ(judgeBus(studio, {{{0xD4, 48000}}, {}, 48000, {0xD4}}).neededUnits(), 1110);
}

// What does not fit is the first share, in the order taken, that finds too few units or channels left; the
// computer's streams (135 units of overhead, 8 blocks at 48 kHz) come last.
TEST(BandwidthJudge, TheShareThatFindsNoRoomIsTheFirstInTheOrderTaken) {
    struct Case {
        const char* what;
        int heldBandwidth;
        int heldChannels;
        std::vector<int> computerStreams;
        std::uint64_t shortOf;  // 0: fits; 1: the computer
    };
    // At 200: the QD4 1950, the WV9 135 + 13 x 8 = 239 and 135 + 133 x 8 = 1199, 1438; the computer's stream of
    // two sequences 135 + 21 x 8 = 303. Together 3691.
    const Case cases[] = {
        {"everything fits", 1224, 0, {2}, 0},
        {"one unit short for the computer", 1225, 0, {2}, 1},
        {"the WV9 finds too few", 1528, 0, {2}, 0xF9},
        {"the QD4 finds too few", 3000, 0, {}, 0xD4},
        {"the computer finds no channel", 0, 60, {2}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> channels(static_cast<std::size_t>(c.heldChannels));
        std::iota(channels.begin(), channels.end(), 0);
        const GeneratedStudio studio = handStudio(c.heldBandwidth, channels);
        const BusVerdict verdict =
            judgeBus(studio, {{{0xD4, 48000}, {0xF9, 48000}}, c.computerStreams, 48000, {0xD4, 0xF0, 0xF9}});
        EXPECT_EQ(verdict.neededUnits(), c.computerStreams.empty() ? 3388 : 3691);
        EXPECT_EQ(blamed(verdict), c.shortOf) << verdict.text();
    }
}

// The hand-worked studios of the restore cases: the computer at the speed given, then the devices (kind key, GUID,
// speed) in the bus's order, beside another client's units and channels 0, 1, ...
struct HandDevice {
    const char* key;
    std::uint64_t guid;
    int speed;
};
GeneratedStudio handRestoreStudio(int computerSpeed, const std::vector<HandDevice>& devices, int heldUnits,
                                  int heldChannels) {
    GeneratedStudio studio;
    StudioBus& bus = studio.buses.emplace_back();
    bus.computerGuid = 0xA1;
    bus.computerSpeed = computerSpeed;
    for (const HandDevice& device : devices) {
        for (const DeviceKind& kind : kDeviceKinds) {
            if (std::string(kind.key) == device.key) {
                bus.devices.push_back({&kind, device.guid, device.speed, "", "", kind.modelName});
            }
        }
    }
    bus.heldBandwidth = heldUnits;
    for (int channel = 0; channel < heldChannels; ++channel) bus.heldChannels.push_back(channel);
    return studio;
}

// The devices of the hand-worked restore studios.
constexpr std::uint64_t kKsv = 0x4C7E15F000000001;
constexpr std::uint64_t kRJ6 = 0x4C7E150E60000001;
constexpr std::uint64_t kVTR08 = 0x7A30080000000001;
constexpr std::uint64_t kTestNode = 0x4C7E150000000001;

// The parts a verdict says may find no room, the computer as kComputer.
constexpr std::uint64_t kComputer = 1;
std::set<std::uint64_t> mayBeNamed(const BusVerdict& verdict) {
    std::set<std::uint64_t> named;
    for (const BusShare* share : verdict.mayFindNoRoom) {
        named.insert(share->device != nullptr ? share->device->guid : kComputer);
    }
    return named;
}

// A restore of a small studio worked by hand, as the post-production suite a person tried: the computer, a studio KSV
// at S800, an RJ6, an S200 VTR08 and an S100 test device last, which brings the bus down to S100. The restore starts
// the VTR08, the KSV and the RJ6 in that order before the connections, each at a speed no slower than S100; the
// connections stop them all and bring the bus down to S100, where a running KSV or RJ6 asks for its units again and
// a running VTR08 only rewrites its request; then the three start again in the order of their GUIDs (the RJ6, the KSV,
// the VTR08) and the computer last. At S100 and 48 kHz: the VTR08 352 + (9 x 8 + 5) x 16 = 1584, the KSV 135 + (5 x
// 8 + 5) x 16 = 855, the RJ6's MIDI 135 + (1 x 8 + 5) x 16 = 343 and audio 135 + (8 x 8 + 5) x 16 = 1239, the
// computer's stream of three sequences 135 + (3 x 8 + 5) x 16 = 599: 4620 units and 5 channels. Where the devices'
// units fit together, only the computer can find too few; where they do not, the last in the GUID order that finds
// too few, any device whose start before the connections finds too few, and any KSV or RJ6 slowed down; with the
// computer at S100 nothing is slowed down. Channels are taken at the starts before the connections, in their order.
TEST(BandwidthJudge, ARestoreCanFindNoRoomOnlyForAPartStartedOrWidenedWhileTheBusLacksRoomForIt) {
    struct Case {
        const char* what;
        int computerSpeed;
        int heldUnits;
        int heldChannels;
        std::set<std::uint64_t> mayBeNamed;
    };
    const Case cases[] = {
        {"everything fits to the unit", 800, 295, 0, {}},
        {"one unit short: only the computer, which starts last", 800, 296, 0, {kComputer}},
        {"the devices' units do not fit: the VTR08 last in the GUID order, the RJ6 at its start, the KSV and the RJ6 "
         "slowed down",
         800, 1800, 0, {kVTR08, kRJ6, kKsv}},
        {"nothing slowed down with the computer at S100: the VTR08 last in the GUID order, the RJ6 at its start", 100,
         1800, 0, {kVTR08, kRJ6}},
        {"the KSV at its start and in the GUID order, and the RJ6 after it", 100, 2915, 0, {kKsv, kRJ6}},
        {"one channel short for the computer", 800, 0, 60, {kComputer}},
        {"the RJ6's second channel is one too many", 800, 0, 61, {kRJ6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GeneratedStudio studio = handRestoreStudio(
            c.computerSpeed,
            {{"ksv", kKsv, 800}, {"rj6", kRJ6, 400}, {"vtr08", kVTR08, 200}, {"testnode", kTestNode, 100}},
            c.heldUnits, c.heldChannels);
        StreamRequest request{{{kVTR08, 48000}, {kKsv, 48000}, {kRJ6, 48000}}, {3}, 48000,
                              {kKsv, kRJ6, kVTR08, kTestNode}};
        request.asking = Asking::Restore;
        const BusVerdict verdict = judgeBus(studio, request);
        EXPECT_EQ(verdict.speed, 100);
        EXPECT_EQ(verdict.neededUnits(), 4620);
        EXPECT_EQ(verdict.neededChannels(), 5);
        EXPECT_EQ(mayBeNamed(verdict), c.mayBeNamed) << verdict.text();
    }
}

// The same studio where the file's word-clock master is missing and the RJ6 stands in for it, sending nothing of its
// own: the restore connects its clock output to the computer the master clocked, so it first starts sending once the
// connections stand, among the senders in the order of their GUIDs (the RJ6, then the KSV), before the computer,
// taking its two channels there. At S100 the KSV 855, the RJ6 1582 and the computer 599: 3036 units, 4 channels.
TEST(BandwidthJudge, AStandInWhoseClockGoesOutStartsSendingWithTheDevicesBeforeTheComputer) {
    struct Case {
        const char* what;
        int heldUnits;
        int heldChannels;
        std::set<std::uint64_t> mayBeNamed;
    };
    const Case cases[] = {
        {"everything fits to the unit", 1879, 0, {}},
        {"one unit short: only the computer, which starts last", 1880, 0, {kComputer}},
        {"the KSV alone fits before the connections, the stand-in first in the GUID order finds too few", 3915, 0,
         {kRJ6}},
        {"the stand-in fits, the KSV after it finds too few", 2915, 0, {kKsv}},
        {"one channel short for the computer, after the stand-in's two", 0, 61, {kComputer}},
        {"the stand-in's second channel is one too many", 0, 62, {kRJ6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GeneratedStudio studio = handRestoreStudio(
            800, {{"ksv", kKsv, 800}, {"rj6", kRJ6, 400}, {"testnode", kTestNode, 100}}, c.heldUnits, c.heldChannels);
        StreamRequest request{{{kKsv, 48000}}, {3}, 48000, {kKsv, kRJ6, kTestNode}};
        request.asking = Asking::Restore;
        request.sendersOnceConnected = {{kRJ6, 48000}};
        const BusVerdict verdict = judgeBus(studio, request);
        EXPECT_EQ(verdict.speed, 100);
        EXPECT_EQ(verdict.neededUnits(), 3036);
        EXPECT_EQ(verdict.neededChannels(), 4);
        EXPECT_EQ(mayBeNamed(verdict), c.mayBeNamed) << verdict.text();
    }
}

// The selected channels of a device's channel map of that direction, in its walk, as an application reads it.
int selectedChannels(VelmorTarn::ITarnDevice& device, bool input) {
    const std::string side = input ? "input" : "output";
    const std::string Side = input ? "Input" : "Output";
    ChannelMap map(input, &device, "audio" + Side + "ChanMask", "sel" + Side + "ChanMask", side + "ConnectionOrder");
    int selected = 0;
    for (char type : map.getConnectionOrderString()) {
        try {
            selected += static_cast<int>(map.getSelChanCount(type));
        } catch (const ChannelMap::EInvalidChanType&) {
        }
    }
    return selected;
}

// The first plug of a type the device sends from: its stream.
UInt32 firstOutputStream(VelmorTarn::ITarnDevice& device, UInt32 plugType) {
    std::vector<unsigned int> ids;
    device.getPlugIds(false, plugType, ids);
    return ids.empty() ? 0xFFFFFFFF : device.getPlug(false, plugType, ids.front())->getIsochID();
}

// What the judge's rules give a join of each kind at each rate it runs at is what its plug-in says on the simulator:
// the channels its input channel map selects, its MIDI inputs, whether its first audio and MIDI outputs share a
// stream, and whether its output map selects audio. And the unit keys the judge reads off its ROM are those the
// enabler names the device's model by.
TEST_F(JudgeOnTheSimulator, EachKindsJoinRulesAndUnitKeysAreWhatItsPlugInSays) {
    for (const DeviceKind& kind : kDeviceKinds) {
        if (!kind.plugIn) continue;
        SCOPED_TRACE(kind.key);
        const GeneratedStudio studio = studioOfOneDevice(kind, kSpeedsMbps[std::bit_width(kind.speeds) - 1]);
        const StudioDevice& studioDevice = studio.buses[0].devices[0];
        for (int rate : kRates) {
            if (!holdsRate(kind.rates, rate)) continue;
            SCOPED_TRACE(rate);
            restartService(studio);
            VelmorTarn::ITarnDevice* live = device(studioDevice.guid);
            ASSERT_NE(live, nullptr);
            live->setSampleRate(static_cast<UInt32>(rate));
            const std::optional<JoinInputs> inputs = joinInputsOf(net(), studioDevice, rate);
            ASSERT_TRUE(inputs.has_value());
            EXPECT_EQ(inputs->audio, selectedChannels(*live, true));
            EXPECT_EQ(inputs->midiInputs, static_cast<int>(live->getNumPlugs(true, VelmorTarn::kPlugTypeMIDI)));
            EXPECT_EQ(inputs->sharedStream, firstOutputStream(*live, VelmorTarn::kPlugTypeAudio) ==
                                                firstOutputStream(*live, VelmorTarn::kPlugTypeMIDI));
            EXPECT_EQ(inputs->selectsOutputAudio, selectedChannels(*live, false) != 0);
            const std::optional<UnitKeys> keys = unitKeysOf(net().node(1).configRom());
            ASSERT_TRUE(keys.has_value());
            EXPECT_EQ(keys->vendorID, live->getHALID().vendorID);
            EXPECT_EQ(keys->modelID, live->getHALID().modelID);
        }
    }
}

// The place a KSV's MIDI input listens at is what its receiving MIDI connection point holds while attached, in
// either plug layout set, whatever the enabler's plug says: a device whose firmware holds another place there shows
// that one. A detached point listens nowhere, though it still holds the sequence of a connection taken back; the
// join then goes by the place the point held as the program took the device.
TEST_F(JudgeOnTheSimulator, AKsvsMidiInputPlaceIsWhereItsAttachedConnectionPointListens) {
    constexpr std::optional<std::uint32_t> kNowhere;
    struct Case {
        const char* what;
        bool attached;
        UInt32 sequence;
        std::optional<std::uint32_t> whenTaken;
        std::optional<std::uint32_t> now;
        std::optional<std::uint32_t> ofTheJoin;
    };
    const Case cases[] = {
        {"attached at place 1", true, 1, kNowhere, 1, 1},
        {"attached at place 6", true, 6, 1, 6, 6},
        {"detached, holding the place 1 of a connection taken back before the program took it", false, 1, kNowhere,
         kNowhere, kNowhere},
        {"detached by the program that took it attached at place 1", false, 1, 1, kNowhere, 1},
    };
    for (const char* key : {"ksv", "ksv-midi"}) {
        SCOPED_TRACE(key);
        const GeneratedStudio studio = studioOfOneDevice(kindOfKey(key), 400);
        const StudioDevice& device = studio.buses[0].devices[0];
        restartService(studio);
        // The receiving MIDI connection point: 4 of the studio set, 1 of the MIDI-interface set.
        const UInt32 point = std::string(key) == "ksv" ? 4 : 1;
        const UInt32 core = fwsim::ksv::kSpaces[fwsim::ksv::kCoreSpace].offset;
        // The register's low byte as the device's firmware would set it, its plug attribute kept.
        auto hold = [&](UInt32 reg, UInt32 value) {
            const UInt32 at = core + fwsim::ksv::vtrRegister(point, reg);
            const UInt32 held = net().ksv(1).quadlet(at);
            net().ksv(1).setBytes(at, {static_cast<UInt8>(held >> 24), static_cast<UInt8>(held >> 16), 0,
                                       static_cast<UInt8>(value)});
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            hold(fwsim::ksv::kVtrSequence, c.sequence);
            hold(fwsim::ksv::kVtrAttach, c.attached ? 1 : 0);
            EXPECT_EQ(midiInputPlaceOf(net(), device), c.now);
            EXPECT_EQ(midiPlaceOfTheJoin(net(), device, {{device.guid, c.whenTaken}}), c.ofTheJoin);
        }
    }
}

}  // namespace
}  // namespace tarn_test::studios
