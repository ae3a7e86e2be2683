// The demo runs the system's main job on the built-in simulated studio network (the computer and two test
// devices): it makes the service and its bus manager, patches the studio by hand, saves the live configuration
// as the last-configuration pair, disconnects everything, applies the saved configuration again and shows the
// network before and after. It exits with 1 when the restored network differs from the saved one, with 2 when
// the job fails.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "CPlugInManager.h"
#include "DemoSystem.h"
#include "HALPlugInInterfaces.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ItCMS.h"
#include "NetworkSummary.h"
#include "SimulatedStudio.h"
#include "StudioPatch.h"

namespace {

// The service and the bus manager it makes, given back in the order the service asks for: bus managers first.
class Service {
public:
    Service() : m_service(VelmorTarn::createtCMS()) {}
    ~Service() {
        for (VelmorTarn::ITarnBusManager* busManager : m_busManagers) delete busManager;
        VelmorTarn::releaseCMS();
    }
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    VelmorTarn::ItCMS& operator*() const { return *m_service; }
    VelmorTarn::ItCMS* operator->() const { return m_service; }
    // The bus manager of the network; null when the computer has no FireWire interface.
    VelmorTarn::ITarnBusManager* makeBusManager() {
        m_service->enumerateAndCreateBusManagers(&m_plugIns, m_busManagers);
        return m_busManagers.empty() ? nullptr : m_busManagers.front();
    }

private:
    VelmorTarn::ItCMS* m_service;
    CPlugInManager m_plugIns{"Tarn/HAL", IID_IHALFactory};
    std::vector<VelmorTarn::ITarnBusManager*> m_busManagers;
};

std::string lastConfigurationPath() {
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/Tarn/mainsave.tnc";
}

int runMainJob(demo::DemoSystem& system) {
    std::FILE* out = system.console();
    demo::SimulatedStudio studio;
    std::fprintf(out, "Tarn demo: the main job on the simulated network \"%s\"\n", studio.name().c_str());
    std::fprintf(out, "  system root %s\n  enabler trace %s\n\n", system.root().c_str(), system.logPath().c_str());

    Service service;
    VelmorTarn::ITarnBusManager* busManager = service.makeBusManager();
    if (busManager == nullptr) {
        std::fprintf(out, "No FireWire interface: nothing to manage.\n");
        return 2;
    }

    demo::patchStudio(*busManager);
    const demo::NetworkSummary saved = demo::NetworkSummary::of(*busManager);
    saved.print(out, "The studio as patched:");

    service->saveLastConfiguration();
    std::fprintf(out, "\nSaved the live configuration to %s (and backupsave.tnc beside it).\n",
                 lastConfigurationPath().c_str());

    service->disconnectAll();
    std::fprintf(out, "Disconnected everything: %zu connections left.\n",
                 demo::NetworkSummary::of(*busManager).connections.size());

    service->loadLastConfiguration();
    std::fprintf(out, "Applied the saved configuration again.\n\n");
    const demo::NetworkSummary restored = demo::NetworkSummary::of(*busManager);
    restored.print(out, "The studio as restored:");

    const std::vector<std::string> differences = restored.differencesFrom(saved);
    if (!differences.empty()) {
        std::fprintf(out, "\nThe restored network differs from the saved one:\n");
        for (const std::string& difference : differences) std::fprintf(out, "  %s\n", difference.c_str());
        return 1;
    }
    std::fprintf(out, "\nThe restored network is the saved one.\n");
    return 0;
}

}  // namespace

int main() {
    try {
        demo::DemoSystem system(TARN_DEMO_STAGE_DIR);
        system.sendTraceToLog();
        try {
            return runMainJob(system);
        } catch (ETarnCode code) {
            std::fprintf(system.console(), "\nThe enabler failed with code %ld (details in %s).\n",
                         static_cast<long>(code), system.logPath().c_str());
        } catch (const std::exception& error) {
            std::fprintf(system.console(), "\nThe demo failed: %s\n", error.what());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "The demo could not set up its system: %s\n", error.what());
    }
    return 2;
}
