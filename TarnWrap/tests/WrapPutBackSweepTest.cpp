// The put-back swept under one fault at every transaction of a load that fails and of the put-back after it, through
// the library as the patchbay's Apply drives it (PutBackSweep.h): the network kept with WrapSaveConfiguration,
// WrapDisconnectAll, WrapLoadConfiguration, WrapPutConfigurationBack, what WrapGetNotPutBack names; every family,
// every fault, one list of cases.
#include <cstdint>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "FileText.h"
#include "PutBackSweep.h"
#include "WrapNetworkFixture.h"

using namespace fwsim;

namespace tarn_test::sweep {
namespace {

class WrapPutBackSweep : public WrapNetworkFixture, public PutBackLayer {
protected:
    std::string keptFile() const { return home() + "/beforeapply.tnc"; }
    std::string loadFile() const { return home() + "/applytemp.tnc"; }

    SimNetwork& network() override { return net(); }

    // The library's service on the family's studio, its network connected as a program connects it and kept: A's
    // clock to X and B, A's first output to X's first input, X's first output to B's first input, A to the computer
    // (WrapConnectDeviceToStreamingDriver: every channel of A both ways).
    void studioOf(const PutBackFamily& family, std::set<HeardLink>& keptHeard) override {
        stop();
        TestTransporters::reset();
        start(SimNetwork::fromScenarioText(putBackStudio(family)));
        pump();
        VelmorTarn::ITarnDevice* a = device(kPutBackGuidA);
        VelmorTarn::ITarnDevice* x = device(family.guid);
        VelmorTarn::ITarnDevice* b = device(kPutBackGuidB);
        ASSERT_TRUE(a != nullptr && x != nullptr && b != nullptr);
        UInt32 keys[4] = {};
        UInt32 count = 0;
        wrap_device_getStreamingDriverIsochIDs(a, keys, 4, &count);
        ASSERT_GE(count, 1u);
        WrapConnectDeviceToStreamingDriver(a, computer(), false, keys[0], keys[count - 1]);
        linkPutBackDevices(a, x, b);
        ASSERT_TRUE(WrapSaveConfiguration(keptFile().c_str()));
        std::ofstream(loadFile(), std::ios::binary | std::ios::trunc) << loadThatFails(fileText(keptFile()));
        keptHeard = heard();
    }
    std::set<HeardLink> heard() override {
        pump();
        return heardLinks(net(), *busManager());
    }
    // Apply's disconnection and load, which fails, then the put-back.
    Answer loadAndPutBack() override {
        char message[TARN_WRAP_MESSAGE_SIZE] = {0};
        WrapDisconnectAll();
        EXPECT_NE(WrapLoadConfiguration(loadFile().c_str(), false, message), 0);
        const int outcome = WrapPutConfigurationBack(keptFile().c_str(), message);
        Answer answer{outcome == kWrapPutBackFailed, message, {}};
        std::vector<WrapNotPutBack> records(WrapGetNotPutBack(nullptr, 0));
        records.resize(WrapGetNotPutBack(records.data(), static_cast<std::uint32_t>(records.size())));
        for (const WrapNotPutBack& record : records) answer.named.push_back({record.guid, record.why});
        return answer;
    }
    bool newProgramWritesTheNetwork() override {
        startAnotherProgram();
        return WrapSaveConfiguration((home() + "/readback.tnc").c_str());
    }
};

TEST_F(WrapPutBackSweep, EveryTransactionOfAFailedLoadAndItsPutBackForEveryFamilyAndFault) {
    sweepPutBack(*this, kPutBackCIStride);
}

}  // namespace
}  // namespace tarn_test::sweep
