// The demo's patch, in process on a simulated studio, against the bus's isochronous resource manager: with another
// bus client holding exactly the most units the patch's streams leave (worked out below from the streams' sizes
// and speeds), the patch fits and leaves nothing free, and the patch saved, disconnected and applied again fits too
// and leaves the resource manager's registers as the patch left them. One unit more held and the patch's last
// connection that adds to the computer's output stream is refused, blaming the computer, and what the patch had made
// is taken back: the registers read as before the patch.
#include <algorithm>
#include <cstdio>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PatchSection.h"
#include "ServiceNetworkFixture.h"
#include "StudioPatch.h"
#include "fwsim/devices/ksv/KsvDevice.h"

namespace tarn_test {
namespace {

constexpr UInt64 kKsv = 0x4C7E1500000000C1ull;
constexpr UInt64 kSlow = 0x4C7E150000000005ull;

// IEEE 1394 allocation units of one isochronous stream: the 135 units of overhead every transmitter here asks,
// then per quadlet of a packet the time it takes at the stream's speed in quadlets at S1600 (16 at S100, 8 at
// S200, 4 at S400); a packet holds 5 quadlets of headers and CRCs and, per data block, a quadlet per sequence,
// 8 blocks at 48 kHz and 16 at 88.2 kHz. Every stream runs at the speed of the slowest device connected.
constexpr UInt32 streamUnits(UInt32 sequences, UInt32 blocks, UInt32 quadletUnits) {
    return 135 + (sequences * blocks + 5) * quadletUnits;
}

// The test devices take channels, no bandwidth: only the computer's output stream, and a KSV's, ask for units.
struct Studio {
    const char* name;
    fwsim::SimNetwork (*network)();
    demo::PatchSection (*patch)();
    UInt32 units;  // what the patch's streams hold, worked out by hand
    std::size_t lastToTheComputersStream;  // the patch's last connection that adds to the computer's output stream
};

void PrintTo(const Studio& studio, std::ostream* out) { *out << studio.name; }

demo::PatchEnd deviceEnd(UInt64 guid, unsigned plug) {
    demo::PatchEnd end;
    end.guid = guid;
    end.plug = plug;
    return end;
}

demo::PatchEnd computerEnd(const char* name) {
    demo::PatchEnd end;
    end.computer = true;
    end.name = name;
    return end;
}

demo::PatchSection section(UInt32 rate, UInt64 master, std::vector<std::pair<demo::PatchEnd, demo::PatchEnd>> audio,
                           std::vector<std::pair<demo::PatchEnd, demo::PatchEnd>> midi) {
    demo::PatchSection patch;
    patch.given = true;
    patch.source = "studio.json";
    patch.rate = rate;
    patch.clockMaster = master;
    for (UInt32 type : {kPlugTypeAudio, kPlugTypeMIDI}) {
        for (const auto& [from, to] : type == kPlugTypeAudio ? audio : midi) {
            demo::PatchConnection connection;
            connection.plugType = type;
            connection.where = "studio.json: patch.connections[" + std::to_string(patch.connections.size()) + "]";
            connection.from = from;
            connection.to = to;
            patch.connections.push_back(connection);
        }
    }
    return patch;
}

fwsim::SimNetwork twoTestDevices() {
    return fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuidA}, fwsim::TestNode{.guid = kGuidB});
}

// The computer plays to B and cues B's MIDI, and listens to A: one output stream, Playback at sequence 0 and
// the Cues MIDI port behind it at sequence 1. At S400, 48 kHz: 135 + (2 * 8 + 5) * 4 = 219 units.
demo::PatchSection playbackAndCues() {
    return section(48000, kGuidA,
                   {{computerEnd("Playback"), deviceEnd(kGuidB, 1)}, {deviceEnd(kGuidA, 1), computerEnd("From A")}},
                   {{computerEnd("Cues"), deviceEnd(kGuidB, 1)}});
}

fwsim::SimNetwork withAnS200Device() {
    return fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuidA}, fwsim::TestNode{.guid = kGuidB},
                                              fwsim::TestNode{.guid = kSlow, .speed = fwsim::Speed::S200});
}

// The computer plays to every device; the S200 device, clocked like the others, slows the bus to S200. Three
// audio sequences at S200, 48 kHz: 135 + (3 * 8 + 5) * 8 = 367 units.
demo::PatchSection playbackToEveryDevice() {
    return section(48000, kGuidA,
                   {{computerEnd("To A"), deviceEnd(kGuidA, 1)},
                    {computerEnd("To B"), deviceEnd(kGuidB, 1)},
                    {computerEnd("To the S200 device"), deviceEnd(kSlow, 1)}},
                   {});
}

fwsim::SimNetwork withAnS100Device() {
    return fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuidA},
                                              fwsim::TestNode{.guid = kSlow, .speed = fwsim::Speed::S100});
}

// At 88.2 kHz the S100 device receives the computer's Cues, A its Playback: two sequences of 16 blocks at S100,
// 135 + (2 * 16 + 5) * 16 = 727 units.
demo::PatchSection cuesToAnS100DeviceAt88200() {
    return section(88200, kGuidA, {{computerEnd("Playback"), deviceEnd(kGuidA, 1)}},
                   {{computerEnd("Cues"), deviceEnd(kSlow, 1)}});
}

fwsim::SimNetwork aKsvAndATestDevice() {
    return fwsim::SimNetwork::withComputerAnd(fwsim::KsvDevice{.guid = kKsv}, fwsim::TestNode{.guid = kGuidA});
}

// The KSV in its studio layout sends its four audio outputs and its MIDI output on one stream, at sequences 0-3
// and 4: 135 + (5 * 8 + 5) * 4 = 315 units at S400. The computer plays to the KSV and cues A: Playback and Cues on
// its stream, 219 units as above. 534 in all.
demo::PatchSection ksvToTheComputerAndBack() {
    return section(48000, kKsv,
                   {{deviceEnd(kKsv, 1), computerEnd("KSV Mix")}, {computerEnd("Playback"), deviceEnd(kKsv, 1)}},
                   {{computerEnd("Cues"), deviceEnd(kGuidA, 1)}});
}

const Studio kStudios[] = {
    {"PlaybackAndCuesAtS400", twoTestDevices, playbackAndCues, streamUnits(2, 8, 4), 2},
    {"ThreeOutputsOnAnS200Bus", withAnS200Device, playbackToEveryDevice, streamUnits(3, 8, 8), 2},
    {"CuesToAnS100DeviceAt88200", withAnS100Device, cuesToAnS100DeviceAt88200, streamUnits(2, 16, 16), 1},
    {"AKsvToTheComputerAndBack", aKsvAndATestDevice, ksvToTheComputerAndBack,
     streamUnits(5, 8, 4) + streamUnits(2, 8, 4), 2},
};

// IEEE 1394: BANDWIDTH_AVAILABLE starts at 4915 units after a bus reset.
constexpr UInt32 kBusUnits = 4915;

struct Registers {
    UInt32 bandwidthAvailable = 0;
    UInt32 channelsHi = 0;
    UInt32 channelsLo = 0;
    bool operator==(const Registers&) const = default;
};

void PrintTo(const Registers& r, std::ostream* out) {
    *out << "bandwidth available " << r.bandwidthAvailable << ", channels " << std::hex << r.channelsHi << ' '
         << r.channelsLo;
}

class PatchAppliedAgainBus : public ServiceNetworkFixture, public testing::WithParamInterface<Studio> {
protected:
    void SetUp() override { start(GetParam().network()); }

    Registers registers() {
        return {net().irm().bandwidthAvailable(), net().irm().channelsAvailableHi(),
                net().irm().channelsAvailableLo()};
    }
};

TEST_P(PatchAppliedAgainBus, FitsAsTightlyAsThePatchAndLeavesTheRegistersAsThePatchDid) {
    net().irm().takeBandwidth(kBusUnits - GetParam().units);
    ASSERT_NO_THROW(demo::patchStudio(busManager(), GetParam().patch()));
    const Registers patched = registers();
    EXPECT_EQ(patched.bandwidthAvailable, 0u);

    service().saveLastConfiguration();
    service().disconnectAll();
    EXPECT_EQ(registers().bandwidthAvailable, GetParam().units);
    EXPECT_NO_THROW(service().loadLastConfiguration());
    EXPECT_EQ(service().getOffendingDevice(), nullptr);
    EXPECT_EQ(registers(), patched);
}

TEST_P(PatchAppliedAgainBus, OneUnitTooFewFailsThePatchBlamingTheComputer) {
    char computerGuid[17];
    std::snprintf(computerGuid, sizeof computerGuid, "%016llx",
                  static_cast<unsigned long long>(fwsim::Computer{}.guid));
    net().irm().takeBandwidth(kBusUnits - GetParam().units + 1);
    const Registers before = registers();
    try {
        demo::patchStudio(busManager(), GetParam().patch());
        FAIL() << "the patch was made with one unit too few";
    } catch (const std::runtime_error& refused) {
        const std::string text = refused.what();
        const std::string where =
            "studio.json: patch.connections[" + std::to_string(GetParam().lastToTheComputersStream) + "]: ";
        const std::string why = ": code 1005 (Insufficient isochronous channels or bus bandwidth. The bus has no room "
                                "left for the streams of Computer (" + std::string(computerGuid) + ").)";
        EXPECT_EQ(text.substr(0, where.size()), where) << text;
        // The patch made so far is taken back, and said to be.
        EXPECT_NE(text.find(why + "; the demo took back the "), std::string::npos) << text;
        const std::string asItWas = " the patch had made, leaving the network as it was";
        EXPECT_GE(text.size(), asItWas.size());
        EXPECT_EQ(text.substr(text.size() - std::min(text.size(), asItWas.size())), asItWas) << text;
    }
    EXPECT_EQ(registers(), before);
}

INSTANTIATE_TEST_SUITE_P(Studios, PatchAppliedAgainBus, testing::ValuesIn(kStudios),
                         [](const testing::TestParamInfo<Studio>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tarn_test
