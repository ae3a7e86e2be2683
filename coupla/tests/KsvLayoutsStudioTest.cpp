// A KSV joins the computer in either of its plug layout sets: the studio set (four audio channels and a MIDI
// port each way) and the MIDI interface (four audio outputs and four MIDI ports out, one audio channel and one
// MIDI port in). Every output is heard by the computer, and each receiving audio connection point of the device
// listens to a stream the computer sends, as the device's registers show. A studio KSV claimed at 48 kHz joins a
// network at 88.2 or 96 kHz too: it switches to its second layout (two audio channels each way) and joins with it.
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ITarnBusManager.h"
#include "JoiningFixture.h"
#include "SimulatedDeviceRates.h"
#include "fwsim/devices/ksv/KsvModel.h"
#include "fwsim/devices/ksv/KsvRegisterMap.h"

namespace tarn_test {
namespace {

namespace ksv = fwsim::ksv;

constexpr UInt64 kKSV = 0x4C7E15F0000B0102ull;

struct LayoutCase {
    const char* name;
    int plugLayouts;
    // The device's links with the computer by plug type (audio, MIDI, clock).
    std::map<UInt32, int> links;
    // The connection points that receive audio.
    std::vector<UInt32> audioInputs;
};

void PrintTo(const LayoutCase& layout, std::ostream* out) { *out << layout.name; }

// The computer and one KSV in the plug layout set given, the Devices menu over them.
class OneKsv : public JoiningFixture {
protected:
    void startWithLayouts(int plugLayouts) {
        startStudio(fwsim::SimNetwork::fromScenarioText(
            R"({ "name": "A KSV", "controllers": [ { "computer": { "guid": "0x000A27000051A001", "speed": 400 },
                 "nodes": [ { "model": "ksv", "guid": "0x4C7E15F0000B0102", "speed": 400,
                              "params": { "plugLayouts": )" +
            std::to_string(plugLayouts) + " } } ] } ] }"));
        attachDevicesMenu();
    }
    UInt32 space(std::size_t which, UInt32 offset) {
        return static_cast<fwsim::KsvModel*>(net().bus().anyNodeByGuid(kKSV)->model())
            ->quadlet(ksv::kSpaces[which].offset + offset);
    }
    UInt32 core(UInt32 offset) { return space(ksv::kCoreSpace, offset); }
    // The channel a receiving connection point listens on: that of the port it is attached to; none while it is
    // detached or its port has no channel.
    std::optional<UInt32> listensOn(UInt32 vtr) {
        if ((core(ksv::vtrRegister(vtr, ksv::kVtrAttach)) & 1) == 0) return std::nullopt;
        const UInt32 isp = core(ksv::vtrRegister(vtr, ksv::kVtrIspId)) & 0x7FFF;
        const UInt32 channel = core(ksv::ispRegister(isp, ksv::kIspIsochChannel));
        if ((channel & ksv::kIspChannelValid) == 0) return std::nullopt;
        return channel & ksv::kIspChannelBits;
    }
    // How often the computer wrote the connection point's subsequence, which attaches or detaches it.
    int attachments(UInt32 vtr) {
        int writes = 0;
        const UInt64 subsequence = ksv::coreRegister(ksv::vtrRegister(vtr, ksv::kVtrSubsequence));
        for (const fwsim::LoggedTransaction& tx : net().bus().anyNodeByGuid(kKSV)->log())
            if (tx.kind == fwsim::TxKind::WriteQuadlet && tx.offset == subsequence) ++writes;
        return writes;
    }
    // Each receiving audio connection point listens to a stream the computer sends.
    void expectListeningToTheComputer(const std::vector<UInt32>& audioInputs) {
        const std::set<UInt32> computerSends = computerChannels(false);
        for (UInt32 vtr : audioInputs) {
            const std::optional<UInt32> channel = listensOn(vtr);
            ASSERT_TRUE(channel.has_value()) << "connection point " << vtr;
            EXPECT_EQ(computerSends.count(*channel), 1u) << "connection point " << vtr << " channel " << *channel;
        }
    }
};

class KsvLayouts : public OneKsv, public ::testing::WithParamInterface<LayoutCase> {
protected:
    KsvLayouts() { startWithLayouts(GetParam().plugLayouts); }
};

TEST_P(KsvLayouts, TheKsvJoinsWithEveryPlug) {
    choose(kKSV, true);

    EXPECT_EQ(warnings(), std::vector<std::string>{});
    EXPECT_EQ(checked(), std::set<UInt64>{kKSV});
    EXPECT_EQ(computerLinks(kKSV), GetParam().links);
    EXPECT_EQ(computerInputChannels(), sendingChannels(kKSV));
    expectListeningToTheComputer(GetParam().audioInputs);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, KsvLayouts,
    ::testing::Values(LayoutCase{"Studio",
                                 0,
                                 {{VelmorTarn::kPlugTypeAudio, 8},
                                  {VelmorTarn::kPlugTypeMIDI, 2},
                                  {VelmorTarn::kPlugTypeWordClock, 1}},
                                 {0, 1, 2, 3}},
                      LayoutCase{"MidiInterface",
                                 1,
                                 {{VelmorTarn::kPlugTypeAudio, 5},
                                  {VelmorTarn::kPlugTypeMIDI, 5},
                                  {VelmorTarn::kPlugTypeWordClock, 1}},
                                 {0}}),
    [](const ::testing::TestParamInfo<LayoutCase>& param) { return std::string(param.param.name); });

// The studio KSV, claimed while it runs its first layout at 48 kHz, on a network that Preferences set to a rate of
// its second layout with nothing connected. (Setting every device of the bus to the network's rate leaves the KSV
// on that layout before it joins.)
class KsvAtDoubleRates : public OneKsv, public ::testing::WithParamInterface<UInt32> {
protected:
    KsvAtDoubleRates() { startWithLayouts(0); }
};

// The second layout of the studio set: two audio connection points each way, "Analog 1" and "Analog 2" receiving.
constexpr UInt32 kDoubleRateLayout = 1;
const std::vector<UInt32> kDoubleRateAudioInputs = {0, 1};
const std::map<UInt32, int> kDoubleRateLinks = {
    {VelmorTarn::kPlugTypeAudio, 4}, {VelmorTarn::kPlugTypeMIDI, 2}, {VelmorTarn::kPlugTypeWordClock, 1}};

TEST_P(KsvAtDoubleRates, TheStudioKsvJoinsOnItsTwoChannelLayout) {
    ASSERT_EQ(space(ksv::kNodeControllerSpace, ksv::kCurrentPlugLayout), 0u);
    m_container->setSampleRate(GetParam());
    ASSERT_EQ(space(ksv::kNodeControllerSpace, ksv::kCurrentPlugLayout), kDoubleRateLayout);

    choose(kKSV, true);

    EXPECT_EQ(warnings(), std::vector<std::string>{});
    EXPECT_EQ(checked(), std::set<UInt64>{kKSV});
    EXPECT_EQ(computerLinks(kKSV), kDoubleRateLinks);
    EXPECT_EQ(computerInputChannels(), sendingChannels(kKSV));
    expectListeningToTheComputer(kDoubleRateAudioInputs);
    EXPECT_EQ(ratesOnTheDevices(net()).at(kKSV), GetParam());
}

// A KSV left at 48 kHz on a network at a higher rate (the one most devices of a studio run at, which the network
// takes at start without setting any device to it) switches its layout as it joins: the channels it joins with
// are those of the layout it runs at the network's rate.
TEST_P(KsvAtDoubleRates, AStudioKsvLeftAt48kHzJoinsAtTheNetworksRate) {
    for (VelmorTarn::ITarnBusManager* busManager : m_container->busManagers())
        busManager->setBusManagerSampleRate(GetParam());
    ASSERT_EQ(ratesOnTheDevices(net()).at(kKSV), 48000u);
    net().bus().anyNodeByGuid(kKSV)->clearLog();

    choose(kKSV, true);

    EXPECT_EQ(warnings(), std::vector<std::string>{});
    EXPECT_EQ(checked(), std::set<UInt64>{kKSV});
    EXPECT_EQ(computerLinks(kKSV), kDoubleRateLinks);
    EXPECT_EQ(space(ksv::kNodeControllerSpace, ksv::kCurrentPlugLayout), kDoubleRateLayout);
    expectListeningToTheComputer(kDoubleRateAudioInputs);
    EXPECT_EQ(ratesOnTheDevices(net()).at(kKSV), GetParam());
    // It is joined once: each receiving connection point is attached once (the write of its subsequence commits
    // it), not detached and attached again as the device's channels change under the join.
    for (UInt32 vtr : kDoubleRateAudioInputs) EXPECT_EQ(attachments(vtr), 1) << "connection point " << vtr;
}

INSTANTIATE_TEST_SUITE_P(Rates, KsvAtDoubleRates, ::testing::Values(88200u, 96000u),
                         [](const ::testing::TestParamInfo<UInt32>& param) {
                             return "KSVAt" + std::to_string(param.param);
                         });

}  // namespace
}  // namespace tarn_test
