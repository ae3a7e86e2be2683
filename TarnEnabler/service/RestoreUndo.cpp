#include "RestoreUndo.h"

#include <algorithm>
#include <set>

#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "TarnTrace.h"

namespace {

// Runs one step of noting or giving back; its failure is traced and ends only that step.
template <class Step>
void guarded(const char* what, Step step) {
    try {
        step();
    } catch (...) {
        TarnTrace("RestoreUndo: could not %s\n", what);
    }
}

std::vector<VelmorTarn::ITarnDevice*> devicesOf(VelmorTarn::ITarnBusManager* busManager) {
    std::vector<VelmorTarn::ITarnDevice*> devices;
    busManager->getDeviceList(devices, false);
    return devices;
}

std::vector<VelmorTarn::ITarnPlug*> plugsOf(VelmorTarn::ITarnDevice* device) {
    std::vector<VelmorTarn::ITarnPlug*> plugs;
    guarded("list the computer's plugs", [&] { device->getPlugs(plugs); });
    return plugs;
}

// A clock plug runs at the rate of the audio it stamps and takes no rate of its own.
bool carriesRate(VelmorTarn::ITarnPlug* plug) { return plug->getPlugType() != VelmorTarn::kPlugTypeWordClock; }

}  // namespace

RestoreUndo::RestoreUndo(const std::vector<VelmorTarn::ITarnBusManager*>& busManagers) {
    if (busManagers.empty() || busManagers.front() == nullptr) return;
    m_busManager = busManagers.front();
    // What cannot be read now is not given back later; the apply itself goes on.
    guarded("note the bus manager's rate", [&] { m_busRate = m_busManager->getSampleRate(); });
    std::vector<VelmorTarn::ITarnDevice*> devices;
    guarded("list the devices", [&] { devices = devicesOf(m_busManager); });
    for (VelmorTarn::ITarnDevice* device : devices) {
        guarded("note a device's rate", [&] {
            if (device->isStreamingDriver()) noteComputerPlugs(device);
            else m_deviceRates[device->getGUID()] = device->getSampleRate();
        });
    }
}

void RestoreUndo::giveBack() {
    if (m_busManager == nullptr) return;
    std::vector<VelmorTarn::ITarnDevice*> devices;
    guarded("list the devices", [&] { devices = devicesOf(m_busManager); });
    // The plugs first: their streams go at the rate they were made at, before any device changes rate.
    if (VelmorTarn::ITarnDevice* computer = findComputer(devices)) {
        removeNewComputerPlugs(computer);
        restoreComputerPlugRates(computer);
    }
    restoreDeviceRates(devices);
    guarded("set the bus manager back to its rate", [&] {
        if (m_busManager->getSampleRate() != m_busRate) m_busManager->setBusManagerSampleRate(m_busRate);
    });
}

RestoreUndo::PlugKey RestoreUndo::keyOf(VelmorTarn::ITarnPlug* plug) {
    return PlugKey{plug->isDestination(), plug->getPlugType(), plug->getPlugID()};
}

VelmorTarn::ITarnDevice* RestoreUndo::findComputer(const std::vector<VelmorTarn::ITarnDevice*>& devices) {
    const auto found = std::find_if(devices.begin(), devices.end(),
                                    [](VelmorTarn::ITarnDevice* device) { return device->isStreamingDriver(); });
    return found == devices.end() ? nullptr : *found;
}

void RestoreUndo::noteComputerPlugs(VelmorTarn::ITarnDevice* computer) {
    for (VelmorTarn::ITarnPlug* plug : plugsOf(computer)) {
        guarded("note a plug of the computer", [&] {
            const PlugKey key = keyOf(plug);
            m_computerPlugRates[key] = 0;
            if (carriesRate(plug)) m_computerPlugRates[key] = plug->getSampleRate();
        });
    }
}

void RestoreUndo::removeNewComputerPlugs(VelmorTarn::ITarnDevice* computer) {
    // Listed again after each removal, which may change the computer's other plugs; each plug is tried once
    // (the computer keeps an input clock plug whose stream it removed).
    std::set<PlugKey> tried;
    for (const auto& [key, rate] : m_computerPlugRates) tried.insert(key);
    for (bool removing = true; removing;) {
        removing = false;
        for (VelmorTarn::ITarnPlug* plug : plugsOf(computer)) {
            PlugKey key;
            bool known = false;
            guarded("read a plug of the computer", [&] {
                key = keyOf(plug);
                known = true;
            });
            if (!known || !tried.insert(key).second) continue;
            guarded("remove a plug of the computer", [&] {
                // A plug still connected (its disconnection failed) keeps its stream: the connection runs on it.
                std::vector<VelmorTarn::ITarnPlug*> peers;
                plug->getConnections(peers);
                if (!peers.empty()) return;
                const auto [isDst, type, id] = key;
                TarnTrace("RestoreUndo: removing the computer's plug %u made for the failed restore\n", id);
                computer->deleteDynamicPlug(isDst, plug->getIsochID(), type, plug->getSeqID(), id);
            });
            removing = true;
            break;
        }
    }
}

void RestoreUndo::restoreComputerPlugRates(VelmorTarn::ITarnDevice* computer) {
    for (VelmorTarn::ITarnPlug* plug : plugsOf(computer)) {
        guarded("set a plug of the computer back to its rate", [&] {
            if (!carriesRate(plug)) return;
            const auto noted = m_computerPlugRates.find(keyOf(plug));
            if (noted == m_computerPlugRates.end() || noted->second == 0) return;
            if (plug->getSampleRate() != noted->second) plug->setSampleRate(noted->second);
        });
    }
}

void RestoreUndo::restoreDeviceRates(const std::vector<VelmorTarn::ITarnDevice*>& devices) {
    for (VelmorTarn::ITarnDevice* device : devices) {
        guarded("set a device back to its rate", [&] {
            if (device->isStreamingDriver()) return;
            const auto noted = m_deviceRates.find(device->getGUID());
            // A device that had no rate (MIDI only) was given none.
            if (noted == m_deviceRates.end() || noted->second == 0) return;
            if (device->getSampleRate() != noted->second) device->setSampleRate(noted->second);
        });
    }
}
