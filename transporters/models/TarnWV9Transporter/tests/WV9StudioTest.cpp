// A WV9 board in a studio, end to end: the enabler finds the simulated board of a scenario, loads the
// TarnWV9Transporter bundle for it by its unit keys, and the transporter claims it with the board's default
// counts.
#include <string>
#include <vector>

#include "ITarnBusManager.h"
#include "ItCMS.h"
#include "SimulatedStudioFixture.h"

using namespace fwsim;

namespace tarn_test {
namespace {

constexpr UInt64 kWV9 = 0x4C7E1500000000F9ull;

class WV9Studio : public SimulatedStudioFixture {
protected:
    WV9Studio() : m_service(VelmorTarn::createtCMS()) {}
    ~WV9Studio() override {
        for (VelmorTarn::ITarnBusManager* busManager : m_busManagers) delete busManager;
        VelmorTarn::releaseCMS();
    }

    // The board as a scenario names it: the HB7 device with the "wv9" profile.
    void start() {
        startNetwork(SimNetwork::fromScenarioText(R"({"controllers": [{"computer": {"guid": "0x1"}, "nodes": [
            {"model": "hb7", "guid": "0x4C7E1500000000F9", "params": {"profile": "wv9"}}]}]})"));
        m_service->enumerateAndCreateBusManagers(&m_plugInManager, m_busManagers);
        ASSERT_EQ(m_busManagers.size(), 1u);
    }
    VelmorTarn::ITarnDevice* device(UInt64 guid) {
        std::vector<VelmorTarn::ITarnDevice*> devices;
        m_busManagers.front()->getDeviceList(devices, false);
        for (VelmorTarn::ITarnDevice* d : devices)
            if (!d->isStreamingDriver() && d->getGUID() == guid) return d;
        return nullptr;
    }
    VelmorTarn::ItCMS* m_service;
    std::vector<VelmorTarn::ITarnBusManager*> m_busManagers;
};

TEST_F(WV9Studio, TheEnablerClaimsTheBoardThroughItsBundleWithItsDefaults) {
    start();
    VelmorTarn::ITarnDevice* wv9 = device(kWV9);
    ASSERT_NE(wv9, nullptr);
    EXPECT_NE(net().hb7(1).enablerAddress() >> 48, 0xFFFFu);  // claimed
    std::string mask;
    wv9->getHALProperty("audioOutputChanMask", mask);
    EXPECT_EQ(mask, "AAAAAAAAAAAAAAAA");
    struct Case {
        bool input;
        UInt32 type;
        std::size_t plugs;
    };
    const Case cases[] = {{false, kPlugTypeAudio, 16}, {true, kPlugTypeAudio, 8}, {true, kPlugTypeMIDI, 4}};
    for (const Case& c : cases) {
        std::vector<unsigned int> plugs;
        wv9->getPlugIds(c.input, c.type, plugs);
        EXPECT_EQ(plugs.size(), c.plugs) << c.input << " " << c.type;
    }
}

}  // namespace
}  // namespace tarn_test
