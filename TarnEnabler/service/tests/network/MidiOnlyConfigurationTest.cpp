// Configurations that carry MIDI alone, saved and applied again on the simulated studio. A device joined to the
// computer for its MIDI only leaves the computer without audio plugs, and the file gives the computer no sample
// rate: the computer's streams made again for it run at the network's rate, so that its clock output can clock the
// device and the inputs be aligned to it. A file without any word-clock link leaves the network without a master,
// and the apply is refused for that, with everything disconnected.
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "MacErrors.h"
#include "ServiceNetworkFixture.h"

using namespace fwsim;

namespace tarn_test {
namespace {

// The network's rate when the file was saved, and when it is applied again. The device's audio plugs carry the
// saved rate in the file, and the apply gives it back to the network.
constexpr UInt32 kSavedRate = 44100;
constexpr UInt32 kLiveRate = 48000;

struct MidiOnlyCase {
    const char* name;
    bool computerClocksTheDevice;  // the computer's clock output to A's clock input, as a join makes it
    ETarnCode code;                // what the apply ends with
};

void PrintTo(const MidiOnlyCase& tested, std::ostream* out) { *out << tested.name; }

const MidiOnlyCase kCases[] = {
    {"TheComputerClocksTheDevice", true, 0},
    {"NoWordClockLink", false, kIOReturnNoSpace},
};

class MidiOnlyConfiguration : public ServiceNetworkFixture, public testing::WithParamInterface<MidiOnlyCase> {
protected:
    void SetUp() override { start(SimNetwork::withComputerAnd(TestNode{.guid = kGuidA}, TestNode{.guid = kGuidB})); }

    // A joined for its MIDI both ways, and for its clock where the case has it, as the menu application joins a
    // device that selects no audio channel.
    void joinForMidi() {
        VelmorTarn::ITarnDevice* a = device(kGuidA);
        connectFromComputer(plug(a, kIn, kPlugTypeMIDI), "To A");
        connectToComputer(plug(a, kOut, kPlugTypeMIDI), "From A");
        if (!GetParam().computerClocksTheDevice) return;
        const UInt32 id = computer()->addDynamicPlug(kOut, 0, kPlugTypeWordClock, 0, 0, VelmorTarn::kDataTypeSYTClock,
                                                     busManager().getSampleRate(), 0, "{clock}", "Clock");
        plug(a, kIn, kPlugTypeWordClock)->connect(computer()->getPlug(id), false);
    }
    // The rates the kernel's streams of the computer run at, by direction.
    std::multiset<UInt32> streamRates(bool input) {
        std::multiset<UInt32> rates;
        for (const auto& [handle, stream] : net().streamDevice().isochStreams())
            if (stream.input == input) rates.insert(stream.sampleRate);
        return rates;
    }
};

TEST_P(MidiOnlyConfiguration, AppliesAtTheNetworksRateOrIsRefusedForWantOfAClockMaster) {
    busManager().setSampleRate(kSavedRate);
    joinForMidi();
    const std::set<Connection> saved = connections();
    const std::string text = configuration();
    // The computer has no audio plug: the file gives it no rate.
    ASSERT_NE(text.find("profileSampleRate=\"\""), std::string::npos);

    service().disconnectAll();
    busManager().setSampleRate(kLiveRate);
    ASSERT_FALSE(anyConnection());

    EXPECT_EQ(failureOf([&] { service().setConfiguration(text, false, false, true); }), GetParam().code);
    if (GetParam().code != 0) {
        // Refused: nothing stays connected, and the computer sends nothing.
        EXPECT_FALSE(anyConnection());
        EXPECT_EQ(streamRates(kOut), std::multiset<UInt32>{});
        return;
    }
    EXPECT_EQ(connections(), saved);
    EXPECT_EQ(busManager().getClockMaster(), computer());
    EXPECT_EQ(busManager().getSampleRate(), kSavedRate);
    // The computer sends at the network's rate; every stream it has runs at a rate.
    const std::multiset<UInt32> sent = streamRates(kOut);
    ASSERT_FALSE(sent.empty());
    for (UInt32 rate : sent) EXPECT_EQ(rate, kSavedRate);
    for (UInt32 rate : streamRates(kIn)) EXPECT_NE(rate, 0u);
}

INSTANTIATE_TEST_SUITE_P(Joins, MidiOnlyConfiguration, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<MidiOnlyCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace tarn_test
