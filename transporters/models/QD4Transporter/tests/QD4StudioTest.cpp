// A QD4 in a studio, end to end: the enabler finds the simulated QD4, loads the QD4Transporter bundle for it by
// its unit keys, and the transporter claims the device.
#include <string>
#include <vector>

#include "ITarnBusManager.h"
#include "ItCMS.h"
#include "SimulatedStudioFixture.h"

using namespace fwsim;

namespace tarn_test {
namespace {

constexpr UInt64 kQD4 = 0x4C7E1500000000D4ull;
constexpr UInt64 kTestNode = 0x4C7E150000000001ull;

class QD4Studio : public SimulatedStudioFixture {
protected:
    QD4Studio() : m_service(VelmorTarn::createtCMS()) {}
    ~QD4Studio() override {
        for (VelmorTarn::ITarnBusManager* busManager : m_busManagers) delete busManager;
        VelmorTarn::releaseCMS();
    }

    void start() {
        HB7Device qd4 = HB7Device::qd4();
        qd4.guid = kQD4;
        startNetwork(SimNetwork::withComputerAnd(qd4, TestNode{.guid = kTestNode}));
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

TEST_F(QD4Studio, TheEnablerDrivesTheQD4ThroughItsBundle) {
    start();
    VelmorTarn::ITarnDevice* qd4 = device(kQD4);
    ASSERT_NE(qd4, nullptr);
    EXPECT_NE(net().hb7(1).enablerAddress() >> 48, 0xFFFFu);  // claimed
    std::string order;
    qd4->getHALProperty("inputConnectionOrder", order);
    EXPECT_EQ(order, "AM");
    std::vector<unsigned int> outputs;
    qd4->getPlugIds(false, kPlugTypeAudio, outputs);
    EXPECT_EQ(outputs.size(), 24u);
}

}  // namespace
}  // namespace tarn_test
