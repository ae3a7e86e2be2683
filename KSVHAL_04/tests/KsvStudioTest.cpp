// A KSV device in a studio, end to end: the enabler loads the generic transporter's bundle for the simulated
// device and claims it, the user connects it to the computer and to a test device and changes the rate, and the
// service saves the configuration and applies it again.
#include <vector>

#include "ServiceNetworkFixture.h"
#include "fwsim/devices/ksv/KsvRegisterMap.h"

using namespace fwsim;

namespace tarn_test {
namespace {

constexpr UInt64 kKsv = 0x4C7E15F000070001ull;
constexpr UInt32 kKsvNode = 1;

// The rate bit the device's sync source holds for a rate.
constexpr UInt32 rateBit(UInt32 rate) { return rate == 96000 ? 0x10u : 0x04u; }

class KsvStudio : public ServiceNetworkFixture {
protected:
    void SetUp() override {
        start(SimNetwork::withComputerAnd(KsvDevice{.guid = kKsv}, TestNode{.guid = kGuidA}));
        ksv = device(kKsv);
        node = device(kGuidA);
        ASSERT_NE(ksv, nullptr);
        ASSERT_NE(node, nullptr);
    }
    KsvModel& dev() { return net().ksv(kKsvNode); }
    UInt32 deviceQuadlet(std::size_t space, UInt32 offset) { return dev().quadlet(ksv::kSpaces[space].offset + offset); }
    UInt32 sourceRate() { return deviceQuadlet(ksv::kCoreSpace, ksv::syncSourceRegister(0, ksv::kSyncSrcSfc)); }
    UInt32 ispRunning(UInt32 isp) { return deviceQuadlet(ksv::kCoreSpace, ksv::ispRegister(isp, ksv::kIspRunning)); }

    VelmorTarn::ITarnDevice* ksv = nullptr;
    VelmorTarn::ITarnDevice* node = nullptr;
};

TEST_F(KsvStudio, TheEnablerClaimsTheDeviceThroughItsBundleAndShowsItsPlugs) {
    EXPECT_NE(dev().enablerAddress(), ksv::kFreeEnablerAddress);
    // Layout 0 (48 kHz): four audio connection points and one MIDI each way, the internal clock.
    for (bool isDst : {kIn, kOut}) {
        EXPECT_EQ(ksv->getNumPlugs(isDst, kPlugTypeAudio), 4u);
        EXPECT_EQ(ksv->getNumPlugs(isDst, kPlugTypeMIDI), 1u);
    }
    EXPECT_EQ(ksv->getSampleRate(), 48000u);
}

TEST_F(KsvStudio, ASavedConfigurationWithRateChangesIsAppliedAgain) {
    plug(ksv, kOut, kPlugTypeAudio, 0)->connect(plug(node, kIn, kPlugTypeAudio, 0), false);
    plug(node, kOut, kPlugTypeAudio, 0)->connect(plug(ksv, kIn, kPlugTypeAudio, 1), false);
    connectToComputer(plug(ksv, kOut, kPlugTypeAudio, 1), "From KSV");
    // The test device follows the KSV's word clock: the KSV is the studio's clock master.
    plug(ksv, kOut, kPlugTypeWordClock)->connect(plug(node, kIn, kPlugTypeWordClock), false);
    const std::set<Connection> patched = connections();
    ASSERT_EQ(patched.size(), 4u);

    busManager().setSampleRate(96000);
    EXPECT_EQ(ksv->getSampleRate(), 96000u);
    EXPECT_EQ(sourceRate(), rateBit(96000));
    busManager().setSampleRate(48000);
    EXPECT_EQ(ksv->getSampleRate(), 48000u);
    EXPECT_EQ(sourceRate(), rateBit(48000));
    EXPECT_EQ(connections(), patched);

    service().saveLastConfiguration();
    service().disconnectAll();
    EXPECT_FALSE(anyConnection());
    service().loadLastConfiguration();

    EXPECT_EQ(connections(), patched);
    EXPECT_EQ(ksv->getSampleRate(), 48000u);
    EXPECT_EQ(ispRunning(0), 1u);  // the KSV transmits again
}

}  // namespace
}  // namespace tarn_test
