#include "MainJob.h"

#include <exception>
#include <optional>
#include <vector>

#include "CPlugInManager.h"
#include "DemoOptions.h"
#include "ETarnException.h"
#include "FailureText.h"
#include "HALPlugInInterfaces.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ItCMS.h"
#include "LastConfigurationPair.h"
#include "NetworkSummary.h"
#include "SimulatedStudio.h"
#include "StudioPatch.h"

namespace demo {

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

void reportFailure(const std::string& what) { std::fprintf(stderr, "tarn_demo: %s\n", what.c_str()); }

class MainJob {
public:
    MainJob(std::FILE* console, const std::string& scenarioFile) : m_out(console), m_scenarioFile(scenarioFile) {}

    int run() {
        try {
            return steps();
        } catch (ETarnCode code) {
            reportFailure(m_step + " failed: " + describeFailure(code, offendingDevice()));
        } catch (VelmorTarn::ETarnException& failure) {
            reportFailure(m_step + " failed: " +
                          describeFailure(VelmorTarn::OSStatusOfETarnException(failure), offendingDevice()));
        } catch (const std::exception& error) {
            reportFailure(m_step + " failed: " + error.what());
        }
        return kExitFailed;
    }

private:
    int steps() {
        m_step = "setting up the simulated network";
        m_studio.emplace(m_scenarioFile);
        std::fprintf(m_out, "Tarn demo: the main job on the simulated network \"%s\"\n\n", m_studio->name().c_str());

        m_step = "making the service and its bus manager";
        Service& service = m_service.emplace();
        VelmorTarn::ITarnBusManager* busManager = service.makeBusManager();
        if (busManager == nullptr) {
            reportFailure("the computer has no FireWire interface: there is no network to manage");
            return kExitFailed;
        }

        m_step = "patching the studio";
        patchStudio(*busManager);
        const NetworkSummary patched = NetworkSummary::of(*busManager);
        patched.print(m_out, "The studio as patched:");

        m_step = "saving the last configuration";
        const LastConfigurationPair pair = LastConfigurationPair::ofHome();
        const LastConfigurationPair::Snapshot before = pair.snapshot();
        service->saveLastConfiguration();
        const bool saved = pair.bothReplacedSince(before);
        if (saved) {
            std::fprintf(m_out, "\nSaved the live configuration to %s and %s.\n", pair.mainPath().c_str(),
                         pair.backupPath().c_str());
        } else {
            reportFailure("the live configuration was not saved: " + pair.whyNotWritten());
            std::fprintf(m_out, "\nThe live configuration was not saved.\n");
        }

        m_step = "disconnecting everything";
        service->disconnectAll();
        std::fprintf(m_out, "Disconnected everything: %zu connections left.\n",
                     NetworkSummary::of(*busManager).connections.size());

        m_step = "applying the last configuration";
        service->loadLastConfiguration();
        // A configuration that applies leaves a word-clock master (the service refuses one that does not), and
        // nothing had one after the disconnection: without one, nothing was applied.
        if (busManager->getClockMaster() == nullptr) {
            reportFailure("nothing was applied: " + pair.whyNotRead());
            return kExitFailed;
        }
        if (saved) {
            std::fprintf(m_out, "Applied the saved configuration again.\n\n");
        } else {
            std::fprintf(m_out, "Applied the last configuration already in %s, which this run could not replace.\n\n",
                         pair.folder().c_str());
        }
        const NetworkSummary restored = NetworkSummary::of(*busManager);
        restored.print(m_out, "The studio as restored:");

        const std::vector<std::string> differences = restored.differencesFrom(patched);
        if (differences.empty()) {
            std::fprintf(m_out, "\nThe restored network is the patched one.\n");
        } else {
            std::fprintf(m_out, "\nThe restored network differs from the patched one:\n");
            for (const std::string& difference : differences) std::fprintf(m_out, "  %s\n", difference.c_str());
        }
        if (!saved) return kExitFailed;
        return differences.empty() ? kExitRestoredEqual : kExitRestoredDifferent;
    }

    VelmorTarn::ITarnDevice* offendingDevice() const {
        if (!m_service) return nullptr;
        try {
            return (*m_service)->getOffendingDevice();
        } catch (...) {
            return nullptr;
        }
    }

    std::FILE* m_out;
    std::string m_scenarioFile;
    std::string m_step;
    // The network outlives the service and its bus manager, which are given back first; both outlive a failure
    // until it is reported, so that the service can still name the device to blame.
    std::optional<SimulatedStudio> m_studio;
    std::optional<Service> m_service;
};

}  // namespace

int runMainJob(std::FILE* console, const std::string& scenarioFile) { return MainJob(console, scenarioFile).run(); }

}  // namespace demo
