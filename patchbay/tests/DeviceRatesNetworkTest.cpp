// The rates a device on the network offers, read through the wrapper library on a simulated studio: those it
// tells it can be set to, else its model's and those its plug-in lists for its streams, and always the one it runs
// at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModelBuilder.h"
#include "TarnAudioNode.h"
#include "WrapNetworkFixture.h"

namespace patchbay_test {
namespace {

using tarn_test::kGuidA;

// The rate masks' bits.
constexpr std::uint32_t k44100 = 1u << 1;
constexpr std::uint32_t k48000 = 1u << 2;
constexpr std::uint32_t k88200 = 1u << 3;
constexpr std::uint32_t k96000 = 1u << 4;

class PatchbayDeviceRates : public tarn_test::WrapNetworkFixture {
protected:
    void SetUp() override {
        // At the test plug-in's second model id, which the patchbay's device table has no entry for: what the device
        // offers is what it says alone.
        start(fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuidA, .tarnModel = 0x00F0FE}));
        GiveTree(manager, {{{.guid = kGuidA}}});
    }
    void TearDown() override { manager.ReleaseEnablerCtrl(); }

    // The node filled from its device, as a read-back fills a node it has just read: its master and slave rates.
    std::pair<std::uint32_t, std::uint32_t> Offered() {
        CTarnAudioNode* audio = manager.SearchAudioNode(kGuidA);
        audio->SetMasterFs(0);
        audio->SetSlaveFs(0);
        manager.SetRealDataFromEnabler(audio->GetOwner());
        manager.SetPropatylistDeviceData(audio->GetOwner(), false, false);
        return {audio->GetMasterFs(), audio->GetSlaveFs()};
    }

    CTarnAppMgr manager;
};

TEST_F(PatchbayDeviceRates, ADeviceOffersTheRatesItTellsOrElseThoseItsPlugInLists) {
    struct Case {
        const char* name;
        const char* told;                // its "SupportedSFCList"; empty: it tells none
        std::vector<UInt32> listed;      // what its plug-in lists for each of its streams
        std::uint32_t offered;
    };
    const Case cases[] = {
        // The test device's own word: every rate its register takes.
        {"AsItTells", nullptr, {44100, 48000, 96000}, k44100 | k48000 | k88200 | k96000},
        {"ToldOverListed", "44100,48000", {44100, 48000, 88200, 96000}, k44100 | k48000},
        {"ListedWhereItTellsNone", "", {48000, 88200}, k48000 | k88200},
        // The rate it runs at, 48 kHz, is one of its rates whatever it lists.
        {"TheRateItRunsAtWhereItListsOthers", "", {88200, 96000}, k48000 | k88200 | k96000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.told != nullptr) script(kGuidA).halProperties["SupportedSFCList"] = c.told;
        else script(kGuidA).halProperties.erase("SupportedSFCList");
        for (bool input : {false, true}) {
            for (UInt32 s = 0; s < script(kGuidA).streamCount(input); ++s) script(kGuidA).stream(input, s).sfcList = c.listed;
        }
        EXPECT_EQ(Offered(), std::make_pair(c.offered, c.offered));
    }
}

}  // namespace
}  // namespace patchbay_test
