// A VTR08 in a studio, end to end: the enabler loads the VTR08Transporter bundle for the simulated device, the
// user connects it to a test device, the service saves the configuration and applies it again.
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ITarnBusManager.h"
#include "ItCMS.h"
#include "SimulatedStudioFixture.h"

using namespace fwsim;

namespace tarn_test {
namespace {

constexpr UInt64 kVTR08 = 0x7A30080000000001ull;
constexpr UInt64 kTestNode = 0x4C7E150000000001ull;

using Link = std::tuple<UInt64, std::string, UInt64, std::string, UInt32>;

class VTR08Studio : public SimulatedStudioFixture {
protected:
    VTR08Studio() : m_service(VelmorTarn::createtCMS()) {
        TestTransporters::script(kAnyNode, [](CTestTransporter& t) { t.script().stream(false, 0).channel = 0x20; });
    }
    ~VTR08Studio() override {
        for (VelmorTarn::ITarnBusManager* busManager : m_busManagers) delete busManager;
        VelmorTarn::releaseCMS();
    }

    void start() {
        startNetwork(SimNetwork::withComputerAnd(VTR08Device{.guid = kVTR08}, TestNode{.guid = kTestNode}));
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
    std::set<Link> links() {
        std::set<Link> found;
        for (UInt64 guid : {kVTR08, kTestNode}) {
            std::vector<VelmorTarn::ITarnPlug*> plugs;
            device(guid)->getPlugs(plugs);
            for (VelmorTarn::ITarnPlug* source : plugs) {
                if (source->isDestination()) continue;
                std::vector<VelmorTarn::ITarnPlug*> peers;
                source->getConnections(peers);
                for (VelmorTarn::ITarnPlug* to : peers)
                    found.insert({guid, source->getPlugHALID(), to->getParentDevice()->getGUID(), to->getPlugHALID(),
                                  source->getPlugType()});
            }
        }
        return found;
    }

    VelmorTarn::ItCMS* m_service;
    std::vector<VelmorTarn::ITarnBusManager*> m_busManagers;
};

TEST_F(VTR08Studio, TheEnablerDrivesTheVTR08ThroughItsBundle) {
    start();
    VelmorTarn::ITarnDevice* vtr08 = device(kVTR08);
    ASSERT_NE(vtr08, nullptr);
    std::vector<unsigned int> outputs, inputs;
    vtr08->getPlugIds(false, kPlugTypeAudio, outputs);
    vtr08->getPlugIds(true, kPlugTypeAudio, inputs);
    EXPECT_EQ(outputs.size(), 8u);
    EXPECT_EQ(inputs.size(), 8u);
    EXPECT_NE(net().vtr08(1).enablerAddress() >> 48, 0xFFFFu);  // claimed
    std::string order;
    vtr08->getHALProperty("inputConnectionOrder", order);
    EXPECT_EQ(order, "A");
}

TEST_F(VTR08Studio, ASavedPatchWithTheVTR08IsAppliedAgain) {
    start();
    VelmorTarn::ITarnDevice* vtr08 = device(kVTR08);
    VelmorTarn::ITarnDevice* node = device(kTestNode);
    ASSERT_NE(vtr08, nullptr);
    ASSERT_NE(node, nullptr);
    plug(vtr08, kOut, kPlugTypeAudio, 0)->connect(plug(node, kIn, kPlugTypeAudio, 0), false);
    plug(node, kOut, kPlugTypeAudio, 0)->connect(plug(vtr08, kIn, kPlugTypeAudio, 2), false);
    // The VTR08 follows the test device's word clock.
    plug(node, kOut, kPlugTypeWordClock)->connect(plug(vtr08, kIn, kPlugTypeWordClock), false);
    const std::set<Link> patched = links();
    ASSERT_EQ(patched.size(), 3u);
    EXPECT_EQ(net().vtr08(1).txControl(), 1);  // the VTR08 transmits

    m_service->saveLastConfiguration();
    m_service->disconnectAll();
    EXPECT_TRUE(links().empty());
    m_service->loadLastConfiguration();

    EXPECT_EQ(links(), patched);
    EXPECT_EQ(net().vtr08(1).txControl(), 1);
    EXPECT_NE(net().vtr08(1).lq5Register(0x71), 0);  // input 3 listens again
}

}  // namespace
}  // namespace tarn_test
