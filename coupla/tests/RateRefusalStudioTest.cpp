// A device that cannot run at the network's rate is refused before anything is made for it: the refusal names it
// as its Devices menu entry does, and leaves the network exactly as it was. The bus's resource registers hold the
// same bandwidth and channels, the computer keeps the same streams (its handle table) for the devices joined
// before, and every device runs at the rate it ran at just before the join: those joined at the network's rate,
// those Preferences could not set at their own. Preferences' rate is the only thing that sets a device that does
// not join: it sets every device of the bus that runs at it; a refusal, the clock check and quitting set none.
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "JoiningFixture.h"
#include "SimulatedDeviceRates.h"

namespace tarn_test {
namespace {

constexpr UInt64 kStudioKSV = 0x4C7E15F000120001ull;
constexpr UInt64 kQD4 = 0x4C7E1500000D1201ull;
constexpr UInt64 kCueMidi = 0x4C7E15F000120003ull;
constexpr UInt64 kZK8 = 0x4C7E15000A121201ull;
constexpr UInt64 kVTR08 = 0x7A30080000120001ull;

// A studio KSV and a QD4, which run at every rate; a KSV in its MIDI-interface layout, a ZK16 card in its ZK8
// position and a VTR08, which run at 44.1 and 48 kHz only.
const char* const kStudio = R"({ "name": "Rate refusals", "controllers": [ {
    "computer": { "guid": "0x000A270000120000", "speed": 400 },
    "nodes": [
      { "model": "ksv", "guid": "0x4C7E15F000120001", "speed": 400, "params": { "nickname": "Dub Stage" } },
      { "model": "hb7", "guid": "0x4C7E1500000D1201", "speed": 400, "params": { "profile": "qd4" } },
      { "model": "ksv", "guid": "0x4C7E15F000120003", "speed": 400,
        "params": { "nickname": "Cue MIDI", "plugLayouts": 1 } },
      { "model": "hb7", "guid": "0x4C7E15000A121201", "speed": 400,
        "params": { "profile": "zk16", "modeSwitch": "zk8" } },
      { "model": "vtr08", "guid": "0x7A30080000120001", "speed": 200 } ] } ] })";

struct RefusalCase {
    UInt32 rate;
    UInt64 device;
    const char* label;  // as its Devices menu entry names it
};

void PrintTo(const RefusalCase& refusal, std::ostream* out) { *out << refusal.label << " at " << refusal.rate; }

// What the network holds: the resource manager's registers and the computer's isochronous streams by handle.
struct NetworkHeld {
    UInt32 bandwidthAvailable = 0;
    UInt32 channelsAvailableHi = 0;
    UInt32 channelsAvailableLo = 0;
    std::map<UInt32, std::tuple<UInt32, bool, UInt32, UInt32>> computerStreams;  // channel, input, audio, MIDI
    bool operator==(const NetworkHeld&) const = default;
};

void PrintTo(const NetworkHeld& held, std::ostream* out) {
    *out << held.bandwidthAvailable << " units, channels " << std::hex << held.channelsAvailableHi << ' '
         << held.channelsAvailableLo << std::dec << ", " << held.computerStreams.size() << " computer streams";
}

class RatesOnTheStudio : public JoiningFixture {
protected:
    RatesOnTheStudio() {
        startStudio(fwsim::SimNetwork::fromScenarioText(kStudio));
        attachDevicesMenu();
    }
};

class RefusedForTheRate : public RatesOnTheStudio, public ::testing::WithParamInterface<RefusalCase> {
protected:
    NetworkHeld held() {
        NetworkHeld now{net().irm().bandwidthAvailable(), net().irm().channelsAvailableHi(),
                        net().irm().channelsAvailableLo(), {}};
        for (const auto& [handle, stream] : net().streamDevice().isochStreams())
            now.computerStreams[handle] = {stream.channel, stream.input, stream.audioCount, stream.midiCount};
        return now;
    }
};

TEST_P(RefusedForTheRate, TheRefusalNamesTheDeviceAndLeavesTheNetworkAsItWas) {
    // Preferences set the rate with nothing connected; then the devices that run at it join.
    m_container->setSampleRate(GetParam().rate);
    for (UInt64 guid : {kStudioKSV, kQD4}) choose(guid, true);
    ASSERT_EQ(warnings(), std::vector<std::string>{});
    ASSERT_EQ(checked(), (std::set<UInt64>{kStudioKSV, kQD4}));
    const NetworkHeld before = held();
    ASSERT_FALSE(before.computerStreams.empty());
    const LinkCounts links = {{kStudioKSV, computerLinks(kStudioKSV)}, {kQD4, computerLinks(kQD4)}};
    const std::map<UInt64, UInt32> rates = ratesOnTheDevices(net());
    ASSERT_EQ(rates.at(kStudioKSV), GetParam().rate);
    ASSERT_NE(rates.at(GetParam().device), GetParam().rate);

    choose(GetParam().device, true);

    EXPECT_EQ(warnings(), std::vector<std::string>{std::string("Errors connecting device ") + GetParam().label +
                                                   ": Unsupported sample rate."});
    EXPECT_EQ(checked(), (std::set<UInt64>{kStudioKSV, kQD4}));
    EXPECT_EQ(held(), before);
    for (const auto& [guid, counts] : links) EXPECT_EQ(computerLinks(guid), counts) << std::hex << guid;
    EXPECT_EQ(ratesOnTheDevices(net()), rates);
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusedForTheRate,
                         ::testing::Values(RefusalCase{88200, kCueMidi, "KSV Device (Cue MIDI)"},
                                           RefusalCase{88200, kZK8, "ZK16"}, RefusalCase{88200, kVTR08, "VTR08"},
                                           RefusalCase{96000, kCueMidi, "KSV Device (Cue MIDI)"},
                                           RefusalCase{96000, kZK8, "ZK16"}, RefusalCase{96000, kVTR08, "VTR08"}),
                         [](const ::testing::TestParamInfo<RefusalCase>& param) {
                             return std::to_string(param.index) + "At" + std::to_string(param.param.rate);
                         });

// The person's path: Preferences at 96 kHz with nothing connected, a join the VTR08 refuses, a join that succeeds
// and its clock check, then quitting. The rates each device runs at, read from its own registers.
TEST_F(RatesOnTheStudio, OnlyPreferencesSetsTheDevicesThatDoNotJoin) {
    const std::map<UInt64, UInt32> atStart = ratesOnTheDevices(net());

    m_container->setSampleRate(96000);
    // Each device that runs at 96 kHz takes it; the others (44.1 and 48 kHz only) keep theirs.
    std::map<UInt64, UInt32> expected = atStart;
    for (UInt64 guid : {kStudioKSV, kQD4}) expected[guid] = 96000;
    EXPECT_EQ(ratesOnTheDevices(net()), expected);

    choose(kVTR08, true);
    EXPECT_EQ(warnings(), std::vector<std::string>{"Errors connecting device VTR08: Unsupported sample rate."});
    EXPECT_EQ(ratesOnTheDevices(net()), expected);

    choose(kStudioKSV, true);
    item(kStudioKSV).clockCheckTimer();
    EXPECT_EQ(checked(), std::set<UInt64>{kStudioKSV});
    EXPECT_EQ(ratesOnTheDevices(net()), expected);

    // Quitting: the Devices menu goes, then the container, which keeps the last configuration and disconnects.
    m_menu.reset();
    m_container.reset();
    EXPECT_EQ(ratesOnTheDevices(net()), expected);
}

}  // namespace
}  // namespace tarn_test
