// A simulated studio run end to end: the service object enumerates the network and creates the bus managers, as
// an application does; tests find devices by GUID and read the patch as the links between plugs.
//
//   class MyStudio : public tarn_test::ServiceStudioFixture {};
//   startService(fwsim::SimNetwork::withComputerAnd(fwsim::TestNode{.guid = kGuid}));
//   device(kGuid) ...
#pragma once

#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "ITarnBusManager.h"
#include "ItCMS.h"
#include "SimulatedStudioFixture.h"

namespace tarn_test {

class ServiceStudioFixture : public SimulatedStudioFixture {
protected:
    // One connection as a saved configuration names it: source device and plug identifier, destination device
    // and plug identifier, plug type.
    using Link = std::tuple<UInt64, std::string, UInt64, std::string, UInt32>;

    ServiceStudioFixture() : m_service(VelmorTarn::createtCMS()) {}
    ~ServiceStudioFixture() override {
        for (VelmorTarn::ITarnBusManager* busManager : m_busManagers) delete busManager;
        VelmorTarn::releaseCMS();
    }

    // The network, enumerated by the service into bus managers; one bus is expected.
    void startService(fwsim::SimNetwork network) {
        startNetwork(std::move(network));
        m_service->enumerateAndCreateBusManagers(&m_plugInManager, m_busManagers);
        ASSERT_EQ(m_busManagers.size(), 1u);
    }
    // The device with that GUID on the first bus, the computer's streaming driver aside; null when absent.
    VelmorTarn::ITarnDevice* device(UInt64 guid) {
        std::vector<VelmorTarn::ITarnDevice*> devices;
        m_busManagers.front()->getDeviceList(devices, false);
        for (VelmorTarn::ITarnDevice* d : devices)
            if (!d->isStreamingDriver() && d->getGUID() == guid) return d;
        return nullptr;
    }
    // Every connection that leaves an output plug of these devices.
    std::set<Link> links(const std::vector<UInt64>& guids) {
        std::set<Link> found;
        for (UInt64 guid : guids) {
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

}  // namespace tarn_test
