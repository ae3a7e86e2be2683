#include "MainJob.h"

#include <algorithm>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "CPlugInManager.h"
#include "DemoOptions.h"
#include "ETarnException.h"
#include "FireWireInterfaces.h"
#include "FailureText.h"
#include "HALPlugInInterfaces.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ItCMS.h"
#include "LastConfigurationPair.h"
#include "LeftRunning.h"
#include "MacErrors.h"
#include "NetworkSummary.h"
#include "NetworkTrouble.h"
#include "ReportOutput.h"
#include "PatchSection.h"
#include "SimulatedStudio.h"
#include "StudioPatch.h"
#include "UConfigROM.h"

namespace demo {

namespace {

// Why the service could not make its bus manager, where the enabler names the cause, as every program that shares the
// network asks it: thrown as the failure to report. Returns where it names none.
void throwNetworkTrouble(ETarnCode failure) {
    const VelmorTarn::NetworkTrouble trouble = VelmorTarn::networkTrouble(failure);
    switch (trouble.kind) {
        case VelmorTarn::NetworkTroubleKind::HeldElsewhere:
            throw std::runtime_error("another program holds the FireWire network: the computer's audio and MIDI streams "
                                     "are open in it. Quit that program, then run the demo again.");
        case VelmorTarn::NetworkTroubleKind::StreamDeviceFailed:
            throw std::runtime_error(describeFailure(failure, nullptr) + " " + trouble.detail);
        case VelmorTarn::NetworkTroubleKind::StudioFileUnreadable:
            throw std::runtime_error("the studio's file could not be read: " + trouble.detail);
        case VelmorTarn::NetworkTroubleKind::Unknown:
            break;
    }
}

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
    // The bus manager of the first bus; null when the computer has no FireWire interface. Where the enabler names why
    // the network would not serve the demo (another program holds it, the computer's stream device failed), that is
    // what fails; any other failure is the enabler's code.
    VelmorTarn::ITarnBusManager* makeBusManager() {
        try {
            m_service->enumerateAndCreateBusManagers(&m_plugIns, m_busManagers);
        } catch (ETarnCode code) {
            throwNetworkTrouble(code);
            throw;
        } catch (VelmorTarn::ETarnException& failure) {
            throwNetworkTrouble(VelmorTarn::OSStatusOfETarnException(failure));
            throw;
        }
        return m_busManagers.empty() ? nullptr : m_busManagers.front();
    }

private:
    VelmorTarn::ItCMS* m_service;
    CPlugInManager m_plugIns{"Tarn/HAL", IID_IHALFactory};
    std::vector<VelmorTarn::ITarnBusManager*> m_busManagers;
};

void reportFailure(const std::string& what) { std::fprintf(stderr, "tarn_demo: %s\n", what.c_str()); }

// "(unit keys 0x38 = 0x4C7E15, 0x39 = 0x0000B7)", the keys of the ROM's first unit that has them.
std::string unitKeysOf(const std::vector<UInt32>& rom) {
    constexpr UInt32 kUnits = 4;
    SConfigROMUnitInfo units[kUnits] = {};
    SConfigROM parsed{};
    parsed.unitCount = kUnits;
    parsed.units = units;
    if (UConfigROM::ParseConfigROM(rom.data(), static_cast<UInt32>(rom.size()), &parsed) != noErr) {
        return "(its configuration ROM cannot be read)";
    }
    for (UInt32 i = 0; i < std::min(parsed.unitCount, kUnits); ++i) {
        if (units[i].tarnVendorId == kAbsentConfigROMValue || units[i].tarnModelId == kAbsentConfigROMValue) continue;
        char text[64];
        std::snprintf(text, sizeof text, "(unit keys 0x38 = 0x%06X, 0x39 = 0x%06X)",
                      static_cast<unsigned>(units[i].tarnVendorId), static_cast<unsigned>(units[i].tarnModelId));
        return text;
    }
    return "(no unit with the keys 0x38 and 0x39)";
}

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
        // A failure ends the run where it stands: what it had stopped of other programs' stays stopped.
        if (const std::vector<std::string> stopped = stoppedOfOtherPrograms(); !stopped.empty()) {
            reportFailure("before that, the demo stopped " + LeftRunning::streamsOf(stopped));
        }
        return kExitFailed;
    }

private:
    int steps() {
        m_step = "setting up the simulated network";
        m_studio.emplace(m_scenarioFile);
        // On the daemon's network the built-in studio's patch holds only where the daemon serves that studio: said
        // before anything on the network changes (making the service alone claims its devices).
        if (const std::string refusal = m_studio->anotherStudioOnTheDaemon(); !refusal.empty()) {
            reportFailure(refusal);
            return kExitFailed;
        }
        // A studio its file does not name is known by the file.
        const std::string network =
            m_studio->name().empty() ? "of " + m_studio->file() : "\"" + m_studio->name() + "\"";
        std::fprintf(m_out, "Tarn demo: the main job on the simulated network %s\n\n", network.c_str());

        flushReport(m_out);
        m_step = "reading the scenario's patch";
        const PatchSection patch = readPatchSection(m_studio->file());

        m_step = "making the service and its bus manager";
        Service& service = m_service.emplace();
        VelmorTarn::ITarnBusManager* busManager = service.makeBusManager();
        if (busManager == nullptr) {
            reportFailure("the computer has no FireWire interface: there is no network to manage");
            return kExitFailed;
        }
        const LeftOut leftOut = reportDevicesLeftOut(*busManager, m_studio->controllerCount());
        // On the daemon's network, before the demo connects anything, a device that sends was left sending by
        // another program: what of that the demo stops from here on, it says. A network of the demo's own has had
        // no other program.
        if (m_studio->onTheDaemon()) m_leftRunning.emplace(LeftRunning::of(*busManager));
        m_busManager = busManager;

        flushReport(m_out);
        m_step = "patching the studio";
        patchStudio(*busManager, patch);
        const NetworkSummary patched = NetworkSummary::of(*busManager);
        patched.print(m_out, patch.given ? "The studio as the scenario's patch section connects it:"
                                         : "The studio as patched:");

        flushReport(m_out);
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

        flushReport(m_out);
        m_step = "disconnecting everything";
        service->disconnectAll();
        std::fprintf(m_out, "Disconnected everything: %zu connections left.\n",
                     NetworkSummary::of(*busManager).connections.size());
        if (const std::vector<std::string> stopped = stoppedOfOtherPrograms(); !stopped.empty()) {
            std::fprintf(m_out, "Stopped %s.\n", LeftRunning::streamsOf(stopped).c_str());
        }

        flushReport(m_out);
        m_step = "applying the last configuration";
        // The service falls back on the backup without a word when the main file cannot serve: look first.
        const std::string mainUnreadable = pair.hasFolder() ? pair.whyMainUnreadable() : std::string();
        service->loadLastConfiguration();
        // A configuration that applies leaves a word-clock master (the service refuses one that does not), and
        // nothing had one after the disconnection: without one, nothing was applied. A restore that fails throws;
        // a pair the service cannot take at all (neither file holds a configuration it accepts) passes in silence.
        if (busManager->getClockMaster() == nullptr) {
            reportFailure("nothing was applied: " + pair.whyNotApplied());
            return kExitFailed;
        }
        if (!mainUnreadable.empty()) {
            std::fprintf(m_out, "mainsave.tnc could not be read: %s; the backup was used.\n", mainUnreadable.c_str());
        }
        if (saved) {
            std::fprintf(m_out, "Applied the saved configuration again.\n\n");
        } else {
            std::fprintf(m_out, "Applied the last configuration already in %s, which this run could not replace.\n\n",
                         pair.folder().c_str());
        }
        flushReport(m_out);
        const NetworkSummary restored = NetworkSummary::of(*busManager);
        restored.print(m_out, "The studio as restored:");

        const std::vector<std::string> differences = restored.differencesFrom(patched);
        if (differences.empty()) {
            std::fprintf(m_out, "\nThe restored network is the patched one.\n");
            // The enabler names the computer's streams after the device plugs they serve when it restores them, so
            // the names the patch gave them are not kept; the report says so rather than pass it over.
            const std::vector<std::string> renamed = restored.namesDifferingFrom(patched);
            if (!renamed.empty()) {
                std::fprintf(m_out,
                             "Not every plug keeps its name: the restore names the computer's streams after the device "
                             "plugs they serve:\n");
                for (const std::string& line : renamed) std::fprintf(m_out, "  %s\n", line.c_str());
            }
        } else {
            std::fprintf(m_out, "\nThe restored network differs from the patched one:\n");
            for (const std::string& difference : differences) std::fprintf(m_out, "  %s\n", difference.c_str());
        }
        if (leftOut.noPlugIn != 0) {
            std::fprintf(m_out, "%zu device%s on the network had no plug-in and %s left out (listed above).\n",
                         leftOut.noPlugIn, leftOut.noPlugIn == 1 ? "" : "s", leftOut.noPlugIn == 1 ? "was" : "were");
        }
        if (leftOut.otherBus != 0) {
            std::fprintf(m_out, "%zu device%s on a bus the demo does not manage %s left out (listed above).\n",
                         leftOut.otherBus, leftOut.otherBus == 1 ? "" : "s", leftOut.otherBus == 1 ? "was" : "were");
        }
        if (!saved) return kExitFailed;
        if (!differences.empty()) return kExitRestoredDifferent;
        return leftOut.noPlugIn + leftOut.otherBus == 0 ? kExitRestoredEqual : kExitDevicesLeftOut;
    }

    // How many devices of the network the run leaves out, for each reason.
    struct LeftOut {
        std::size_t noPlugIn = 0;  // no plug-in recognised them
        std::size_t otherBus = 0;  // on a bus other than the one managed, plug-in or not
    };

    // Lists the devices of the network that the run leaves out: those no plug-in recognised (by their GUID and
    // the unit keys that name the plug-in they would need) and those on buses other than the one managed, as the
    // devices list names a device: by its name and its GUID. A device the demo does not manage is named by what its
    // configuration ROM says of it, its model, as the other programs name it: a nickname only a plug-in reads of a
    // device it claims, and nothing claims a device on a bus no bus manager is over.
    LeftOut reportDevicesLeftOut(VelmorTarn::ITarnBusManager& busManager, std::size_t buses) {
        std::set<UInt64> recognised;
        for (VelmorTarn::ITarnDevice* device : studioDevices(busManager)) recognised.insert(device->getGUID());
        std::map<UInt64, std::string> unmanaged;
        if (buses > 1) {
            for (const VelmorTarn::UnmanagedDevice& device :
                 VelmorTarn::devicesOnOtherInterfaces(busManager.getConnectionManagerDevice()->getGUID())) {
                unmanaged[device.guid] = device.model;
            }
        }
        std::vector<std::string> lines;
        LeftOut leftOut;
        for (const SimulatedStudio::BusNode& node : m_studio->devicesOnTheBuses()) {
            if (node.controller != 0) {
                const auto named = unmanaged.find(node.guid);
                const std::string name = named != unmanaged.end() && !named->second.empty() ? named->second + " " : "";
                lines.push_back(name + hexGuid(node.guid) + " on bus " + std::to_string(node.controller + 1) +
                                ": only the first bus is managed");
                ++leftOut.otherBus;
            } else if (recognised.count(node.guid) == 0) {
                lines.push_back("no transporter for " + hexGuid(node.guid) + " " + unitKeysOf(node.configRom));
                ++leftOut.noPlugIn;
            }
        }
        if (buses > 1) {
            std::fprintf(m_out, "The computer has %zu FireWire buses; the demo manages the first one only.\n", buses);
        }
        if (!lines.empty()) {
            std::fprintf(m_out, "Left out of the studio:\n");
            for (const std::string& line : lines) std::fprintf(m_out, "  %s\n", line.c_str());
            std::fprintf(m_out, "\n");
        }
        return leftOut;
    }

    // The devices whose output other programs had left sending and which the run has stopped so far.
    std::vector<std::string> stoppedOfOtherPrograms() const {
        if (!m_leftRunning || m_busManager == nullptr) return {};
        try {
            return m_leftRunning->stoppedSince(*m_busManager);
        } catch (...) {
            return {};
        }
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
    VelmorTarn::ITarnBusManager* m_busManager = nullptr;  // the service's, once made
    std::optional<LeftRunning> m_leftRunning;
};

}  // namespace

int runMainJob(std::FILE* console, const std::string& scenarioFile) { return MainJob(console, scenarioFile).run(); }

}  // namespace demo
