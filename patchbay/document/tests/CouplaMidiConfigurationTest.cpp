// A configuration the menu application saved on the built-in studio with "Tarn Test Node A" alone joined to the
// computer: the device selects no audio channel, so the join links its MIDI both ways and the computer's word clock
// to it, and the computer, without audio plugs, is saved with no sample rate. The patchbay opens it and applies it:
// the network takes it, the device following the computer's clock, and the patchbay goes on.
#include <set>
#include <string>
#include <vector>

#include "MenuApplicationJoinedFirst.h"

namespace document_test {
namespace {

constexpr std::uint64_t kNodeA = 0x4C7E150000000001ull;
constexpr UInt32 kStudioRate = 48000;

class CouplaMidiConfiguration : public MenuApplicationJoinedFirst {
protected:
    // The menu application runs first, alone on the studio at its rate, joins Node A, saves and ends; the patchbay
    // starts after it.
    void StartStudio() override { StartJoined(fwsim::SimNetwork::defaultStudio(), kStudioRate, {kNodeA}); }
    // The channels the computer sends on, and the rates its streams run at.
    std::set<UInt32> ComputerSendsOn() {
        std::set<UInt32> channels;
        for (const auto& [handle, stream] : net().streamDevice().isochStreams())
            if (!stream.input) channels.insert(stream.channel);
        return channels;
    }
    std::set<UInt32> ComputerStreamRates() {
        std::set<UInt32> rates;
        for (const auto& [handle, stream] : net().streamDevice().isochStreams()) rates.insert(stream.sampleRate);
        return rates;
    }
};

TEST_F(CouplaMidiConfiguration, AppliesWithTheDeviceFollowingTheComputersClock) {
    // The computer has no audio plug: the file gives it no rate.
    ASSERT_NE(fileText(CouplaFile()).find("profileSampleRate=\"\""), std::string::npos);
    FSSpec file = SpecOf(CouplaFile());
    OpenInMainWindow(&file);
    ASSERT_EQ(Alerts(), std::vector<std::string>{});

    document->Apply(1000);

    EXPECT_EQ(Alerts(), std::vector<std::string>{});
    VelmorTarn::ITarnPlug* clockIn = plug(device(kNodeA), tarn_test::kIn, VelmorTarn::kPlugTypeWordClock);
    ASSERT_NE(clockIn, nullptr);
    EXPECT_EQ(ComputerSendsOn().count(clockIn->getIsochChannel()), 1u) << clockIn->getIsochChannel();
    EXPECT_EQ(ComputerStreamRates().count(0), 0u);
}

}  // namespace
}  // namespace document_test
