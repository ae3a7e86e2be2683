#include "RestoreUndo.h"

#include <algorithm>

#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "TarnTrace.h"

namespace {

// Runs one step of giving back; its failure is traced and ends only that step.
template <class Step>
void guarded(const char* what, Step step) {
    try {
        step();
    } catch (...) {
        TarnTrace("RestoreUndo::giveBack(): could not %s\n", what);
    }
}

std::vector<VelmorTarn::ITarnDevice*> devicesOf(VelmorTarn::ITarnBusManager* busManager) {
    std::vector<VelmorTarn::ITarnDevice*> devices;
    busManager->getDeviceList(devices, false);
    return devices;
}

}  // namespace

RestoreUndo::RestoreUndo(const std::vector<VelmorTarn::ITarnBusManager*>& busManagers) {
    if (busManagers.empty() || busManagers.front() == nullptr) return;
    m_busManager = busManagers.front();
    // What cannot be read now is not given back later; the apply itself goes on.
    guarded("note the network", [&] {
        m_busRate = m_busManager->getSampleRate();
        const std::vector<VelmorTarn::ITarnDevice*> devices = devicesOf(m_busManager);
        for (VelmorTarn::ITarnDevice* device : devices) {
            guarded("note a device's rate", [&] { m_deviceRates[device->getGUID()] = device->getSampleRate(); });
        }
        if (VelmorTarn::ITarnDevice* computer = findComputer(devices)) {
            std::vector<VelmorTarn::ITarnPlug*> plugs;
            computer->getPlugs(plugs);
            for (VelmorTarn::ITarnPlug* plug : plugs) {
                m_computerPlugs.emplace(plug->isDestination(), plug->getPlugType(), plug->getPlugID());
            }
        }
    });
}

void RestoreUndo::giveBack() {
    if (m_busManager == nullptr) return;
    std::vector<VelmorTarn::ITarnDevice*> devices;
    guarded("list the devices", [&] { devices = devicesOf(m_busManager); });
    // The plugs first: their streams go at the rate they were made at, before any device changes rate.
    if (VelmorTarn::ITarnDevice* computer = findComputer(devices)) removeNewComputerPlugs(computer);
    restoreRates(devices);
}

VelmorTarn::ITarnDevice* RestoreUndo::findComputer(const std::vector<VelmorTarn::ITarnDevice*>& devices) {
    const auto found = std::find_if(devices.begin(), devices.end(),
                                    [](VelmorTarn::ITarnDevice* device) { return device->isStreamingDriver(); });
    return found == devices.end() ? nullptr : *found;
}

void RestoreUndo::removeNewComputerPlugs(VelmorTarn::ITarnDevice* computer) {
    // Listed again after each removal, which may change the computer's other plugs; each plug is tried once
    // (the computer keeps an input clock plug whose stream it removed).
    std::set<PlugKey> tried = m_computerPlugs;
    for (bool removing = true; removing;) {
        removing = false;
        std::vector<VelmorTarn::ITarnPlug*> plugs;
        guarded("list the computer's plugs", [&] { computer->getPlugs(plugs); });
        for (VelmorTarn::ITarnPlug* plug : plugs) {
            PlugKey key;
            bool known = false;
            guarded("read a plug of the computer", [&] {
                key = PlugKey{plug->isDestination(), plug->getPlugType(), plug->getPlugID()};
                known = true;
            });
            if (!known || !tried.insert(key).second) continue;
            guarded("remove a plug of the computer", [&] {
                // A plug still connected (its disconnection failed) keeps its stream: the connection runs on it.
                std::vector<VelmorTarn::ITarnPlug*> peers;
                plug->getConnections(peers);
                if (!peers.empty()) return;
                const auto [isDst, type, id] = key;
                TarnTrace("RestoreUndo::giveBack(): removing the computer's plug %u made for the failed restore\n",
                          id);
                computer->deleteDynamicPlug(isDst, plug->getIsochID(), type, plug->getSeqID(), id);
            });
            removing = true;
            break;
        }
    }
}

void RestoreUndo::restoreRates(const std::vector<VelmorTarn::ITarnDevice*>& devices) {
    for (VelmorTarn::ITarnDevice* device : devices) {
        guarded("set a device back to its rate", [&] {
            const auto noted = m_deviceRates.find(device->getGUID());
            // A device that had no rate (MIDI only) was given none.
            if (noted == m_deviceRates.end() || noted->second == 0) return;
            if (device->getSampleRate() != noted->second) device->setSampleRate(noted->second);
        });
    }
    guarded("set the bus manager back to its rate", [&] {
        if (m_busManager->getSampleRate() != m_busRate) m_busManager->setBusManagerSampleRate(m_busRate);
    });
}
