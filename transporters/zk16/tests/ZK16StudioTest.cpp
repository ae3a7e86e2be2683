// A ZK16 card in a studio, end to end: the enabler loads the ZK16Transporter bundle for the simulated card,
// claims it and reaches the card's own properties through the service.
#include <string>
#include <vector>

#include "ITarnBusManager.h"
#include "ItCMS.h"
#include "SimulatedStudioFixture.h"

using namespace fwsim;

namespace tarn_test {
namespace {

constexpr UInt64 kZK16 = 0x4C7E150000120001ull;

class ZK16Studio : public SimulatedStudioFixture {
protected:
    ZK16Studio() : m_service(VelmorTarn::createtCMS()) {}
    ~ZK16Studio() override {
        for (VelmorTarn::ITarnBusManager* busManager : m_busManagers) delete busManager;
        VelmorTarn::releaseCMS();
    }

    void start() {
        HB7Device card;
        card.guid = kZK16;
        card.zk16Card = true;
        card.modelId = 0x120000;
        card.tarnModel = 0x120000;
        startNetwork(SimNetwork::withComputerAnd(card));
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

TEST_F(ZK16Studio, TheEnablerDrivesTheCardThroughItsBundle) {
    start();
    VelmorTarn::ITarnDevice* zk16 = device(kZK16);
    ASSERT_NE(zk16, nullptr);
    std::string value;
    zk16->getHALProperty("CurrentMode", value);
    EXPECT_EQ(value, "Others");
    zk16->getHALProperty("audioInputChanMask", value);
    EXPECT_EQ(value, std::string(16, 'A'));
    EXPECT_EQ(net().hb7(1).zkModeRegister(), 2);
}

}  // namespace
}  // namespace tarn_test
