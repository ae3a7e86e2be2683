// A KSV joins the computer in either of its plug layout sets: the studio set (four audio channels and a MIDI
// port each way) and the MIDI interface (four audio outputs and four MIDI ports out, one audio channel and one
// MIDI port in). Every output is heard by the computer, and each receiving audio connection point of the device
// listens to a stream the computer sends, as the device's registers show.
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "JoiningFixture.h"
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

class KsvLayouts : public JoiningFixture, public ::testing::WithParamInterface<LayoutCase> {
protected:
    KsvLayouts() {
        startStudio(fwsim::SimNetwork::fromScenarioText(
            R"({ "name": "A KSV", "controllers": [ { "computer": { "guid": "0x000A27000051A001", "speed": 400 },
                 "nodes": [ { "model": "ksv", "guid": "0x4C7E15F0000B0102", "speed": 400,
                              "params": { "plugLayouts": )" +
            std::to_string(GetParam().plugLayouts) + " } } ] } ] }"));
        attachDevicesMenu();
    }
    UInt32 core(UInt32 offset) {
        return static_cast<fwsim::KsvModel*>(net().bus().anyNodeByGuid(kKSV)->model())
            ->quadlet(ksv::kSpaces[ksv::kCoreSpace].offset + offset);
    }
    // The channel a receiving connection point listens on: that of the port it is attached to; none while it is
    // detached or its port has no channel.
    std::optional<UInt32> listensOn(UInt32 vtr) {
        if ((core(ksv::vtrRegister(vtr, ksv::kVtrAttach)) & 1) == 0) return std::nullopt;
        const UInt32 isp = core(ksv::vtrRegister(vtr, ksv::kVtrIspId)) & 0x7FFF;
        const UInt32 channel = core(ksv::ispRegister(isp, ksv::kIspIsochChannel));
        if ((channel & ksv::kIspChannelValid) == 0) return std::nullopt;
        return channel & ksv::kIspChannelBits;
    }
};

TEST_P(KsvLayouts, TheKsvJoinsWithEveryPlug) {
    choose(kKSV, true);

    EXPECT_EQ(warnings(), std::vector<std::string>{});
    EXPECT_EQ(checked(), std::set<UInt64>{kKSV});
    EXPECT_EQ(computerLinks(kKSV), GetParam().links);
    EXPECT_EQ(computerInputChannels(), sendingChannels(kKSV));
    const std::set<UInt32> computerSends = computerChannels(false);
    for (UInt32 vtr : GetParam().audioInputs) {
        const std::optional<UInt32> channel = listensOn(vtr);
        ASSERT_TRUE(channel.has_value()) << "connection point " << vtr;
        EXPECT_EQ(computerSends.count(*channel), 1u) << "connection point " << vtr << " channel " << *channel;
    }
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

}  // namespace
}  // namespace tarn_test
