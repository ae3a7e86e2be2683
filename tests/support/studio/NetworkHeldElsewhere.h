// Another program holding the simulated studio, as the computer's stream device sees it: a bus manager of its own
// has the device's user client open (the device serves one program at a time) from construction until this goes.
// A program started meanwhile in the test finds the network held, as a second program on the shared studio does.
#pragma once

#include <vector>

#include "CPlugInManager.h"
#include "ITarnBusManager.h"
#include "ItCMS.h"

namespace tarn_test {

class NetworkHeldElsewhere {
public:
    explicit NetworkHeldElsewhere(CPlugInManager& plugIns) : m_service(VelmorTarn::createtCMS()) {
        m_service->enumerateAndCreateBusManagers(&plugIns, m_busManagers);
    }
    ~NetworkHeldElsewhere() {
        for (VelmorTarn::ITarnBusManager* busManager : m_busManagers) delete busManager;
        VelmorTarn::releaseCMS();
    }
    NetworkHeldElsewhere(const NetworkHeldElsewhere&) = delete;
    NetworkHeldElsewhere& operator=(const NetworkHeldElsewhere&) = delete;

    bool holds() const { return !m_busManagers.empty(); }

private:
    VelmorTarn::ItCMS* m_service;
    std::vector<VelmorTarn::ITarnBusManager*> m_busManagers;
};

}  // namespace tarn_test
