// Keeping the device map in step with the bus: after every bus change the nodes are listed again, new ones
// claimed and added, known ones claimed again and restarted, and the ones that left or that another computer
// took removed with their plugs.
#include <exception>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "C1394Device.h"
#include "CAutoOpener.h"
#include "CTarnBusManager.h"
#include "CTarnTransporter.h"
#include "CTransporter.h"
#include "ETarnException.h"
#include "MacErrors.h"
#include "TarnStatus.h"
#include "TarnTrace.h"

using VelmorTarn::raise;

namespace {

template <class Step>
void dropFailure(Step step) {
    try {
        step();
    } catch (...) {
    }
}

// A device that does not start again after the change (another bus client took the channels or the bandwidth its
// output held, say) stays listed with its connections, stopped: the trace names it and says why, and the code is
// returned, for the programs to learn (stoppedAtBusChange). None when it started.
template <class Step>
std::optional<ETarnCode> restart(CTarnDevice* device, Step step) {
    try {
        step();
        return std::nullopt;
    } catch (ETarnCode code) {
        std::string name;
        dropFailure([&] { name = device->getNameString(VelmorTarn::kNameStringModel); });
        TarnTrace("CTarnBusManager::updateDeviceMap() '%s' did not start again after the bus change: %ld\n",
                  name.c_str(), static_cast<long>(code));
        return code;
    } catch (...) {
        return VelmorTarn::kTarnUnknownException;
    }
}

}  // namespace

void CTarnBusManager::busReset() {
    TarnTrace("CTarnBusManager::busRest called\n");
    updateDeviceMap();
}

bool CTarnBusManager::hearBusChangeNotHeard() {
    if (!m_bus.RefreshIfMovedOn()) return false;
    m_speedLimits.clear();
    UInt32 generation = VelmorTarn::kNoGeneration;
    if (m_bus.GetBusGeneration(&generation) != noErr) generation = VelmorTarn::kNoGeneration;
    busReset();
    m_generationHeardAhead = generation;
    return true;
}

CTarnBusManager::DeviceData* CTarnBusManager::buildTransporterAndDeviceDataObject(
    IEEE1394DeviceObject* deviceObject) {
    auto* device = new CTarnTransporter(&m_bus, deviceObject, m_bus.GetPlugInManager(), this);
    UInt64 guid = 0;
    try {
        CTransporter* transporter = device->deviceTransporter();
        if (const OSStatus claim = transporter->SetEnablerAddress(); claim != noErr) {
            transporter->ClearEnablerAddress();
            // Another computer drives the node now: what was kept taken while it did not answer is not this one's.
            if (claim == kTarnDeviceNotOurs) dropFailure([&] { m_heldForSilent.letGo(m_bus, device->getGUID()); });
            raise<VelmorTarn::ETarnCommsException>();
        }
        if (device->open() != noErr) {
            TarnTrace("CTarnBusManager::buildTransporterAndDeviceDataObject() failed to open device\n");
            raise<VelmorTarn::ETarnCommsException>();
        }
        guid = device->getGUID();
        // A node that did not answer while it may have been sending answers again: what was kept taken for it
        // becomes its output's.
        if (std::optional<OutputHoldings> held = m_heldForSilent.handBack(m_bus, guid))
            device->takeOverHoldings(*held);
    } catch (...) {
        delete device;
        throw;
    }
    auto* data = new DeviceData(device, deviceObject, guid);
    auto [entry, added] = m_deviceMap.emplace(guid, data);
    if (!added) {
        // A second node answering with a GUID already known replaces the earlier entry.
        DeviceData* replaced = std::exchange(entry->second, data);
        delete replaced->getDevice();
        delete replaced;
    }
    return data;
}

bool CTarnBusManager::isComputersNode(IEEE1394DeviceObject* deviceObject) {
    C1394Device node(&m_bus, deviceObject);
    CAutoOpener<C1394Device> opener(&node);
    UInt64 localGuid = 0;
    UInt64 guid = 0;
    return m_bus.GetLocalDevice()->GetGUID(&localGuid) == noErr && node.GetGUID(&guid) == noErr &&
           guid == localGuid;
}

void CTarnBusManager::updateDeviceMap() {
    m_stoppedAtBusChange.clear();
    for (const auto& [guid, data] : m_deviceMap) data->m_seen = 0;
    // The nodes listed, and those of them known that did not answer the claim (not another computer's).
    std::set<UInt64> onTheBus;
    std::set<UInt64> silent;

    std::vector<IEEE1394DeviceObject*> deviceObjects;
    if (m_bus.GetDeviceOIDList(deviceObjects) != noErr) raise<VelmorTarn::ETarnCommsException>();
    TarnTrace("Device List Size: %zu\n", deviceObjects.size());

    for (IEEE1394DeviceObject* deviceObject : deviceObjects) {
        try {
            TarnTrace("CTarnBusManager::updateDeviceMap() attempting to add ID %p\n",
                      static_cast<void*>(deviceObject));
            C1394Device node(&m_bus, deviceObject);
            TarnTrace("CTarnBusManager::updateDeviceMap() 1\n");
            CAutoOpener<C1394Device> opener(&node);
            TarnTrace("CTarnBusManager::updateDeviceMap() 2\n");
            UInt64 guid = 0;
            if (node.GetGUID(&guid) != noErr) raise<VelmorTarn::ETarnCommsException>();
            onTheBus.insert(guid);
            TarnTrace("CTarnBusManager::updateDeviceMap() 3\n");
            TarnTrace("CTarnBusManager::updateDeviceMap() Device GUID is %llx\n",
                      static_cast<unsigned long long>(guid));
            auto entry = m_deviceMap.find(guid);
            if (entry == m_deviceMap.end() && isComputersNode(deviceObject)) continue;
            if (entry == m_deviceMap.end()) {
                TarnTrace("CTarnBusManager::updateDeviceMap() device ID %p not present.. attempting to create one \n",
                          static_cast<void*>(deviceObject));
                DeviceData* data = buildTransporterAndDeviceDataObject(deviceObject);
                data->m_seen = 1;
                // A device that joins streams at the bus's speed, not at the one it came up with; the speed is set
                // on every device only when it changes, which a later connection of this device may not do.
                if (m_busSpeed != 0) tellBusSpeed(data->getDevice(), m_busSpeed);
                TarnTrace("CTarnBusManager::updateDeviceMap() Added new device '%s'\n",
                          data->getDevice()->getNameString(VelmorTarn::kNameStringModel).c_str());
                continue;
            }
            TarnTrace("CTarnBusManager::updateDeviceMap() Device ID %p found - marked as seen\n",
                      static_cast<void*>(deviceObject));
            auto* device = dynamic_cast<CTarnTransporter*>(entry->second->getDevice());
            if (device == nullptr) continue;
            const OSStatus claim = claimAgain(device);
            if (claim == noErr) entry->second->m_seen = 1;
            if (claim != noErr && claim != kTarnDeviceNotOurs) silent.insert(guid);
        } catch (ETarnCode status) {
            TarnTrace("CTarnBusManager::updateDeviceMap() failed to create device and get guid OSStatus %ld\n",
                      static_cast<long>(status));
        } catch (const std::exception& failure) {
            TarnTrace("CTarnBusManager::updateDeviceMap failed to create device and get guid %s\n",
                      failure.what());
        } catch (...) {
            TarnTrace("Other \n");
        }
    }

    bool anyUnseen = false;
    for (const auto& [guid, data] : m_deviceMap) anyUnseen = anyUnseen || data->m_seen == 0;
    if (anyUnseen) {
        // A failure to stop the computer's streams or to take a departed device's connections down must not
        // keep the device in the map: it is gone from the bus either way.
        dropFailure([this] {
            m_connectionManagerDevice.stop(false);
            m_connectionManagerDevice.stop(true);
        });
        for (auto entry = m_deviceMap.begin(); entry != m_deviceMap.end();) {
            auto next = std::next(entry);
            if (entry->second->m_seen == 0) {
                CTarnDevice* device = entry->second->getDevice();
                if (silent.count(entry->first) != 0) keepWhatItMaySend(entry->first, device);
                device->m_unavailable = 1;
                dropFailure([device] { device->disposePlugs(true); });
                eraseEntry(entry);
            }
            entry = next;
        }
    }

    holdWhatSilentDevicesMaySend(onTheBus);

    // Each device is restarted on its own, so that one that refuses does not keep the others silent.
    if (m_connectionManagerDevice.isConnected()) {
        if (const std::optional<ETarnCode> why = restart(&m_connectionManagerDevice, [this] {
                m_connectionManagerDevice.start(false);
                m_connectionManagerDevice.start(true);
            }))
            m_stoppedAtBusChange.push_back({std::nullopt, *why});
    }
    for (const auto& [guid, data] : m_deviceMap) {
        CTarnDevice* device = data->getDevice();
        dropFailure([device] { stopUnusedOutput(device); });
        dropFailure([device] { stopUnusedInput(device); });
        if (!device->isConnected()) continue;
        if (const std::optional<ETarnCode> why = restart(device, [device] {
                if (device->m_srcConnectionCount != 0) device->startAfterBusChange(false);
                device->startAfterBusChange(true);
            }))
            m_stoppedAtBusChange.push_back({guid, *why});
    }
}

void CTarnBusManager::startedAgain(const CTarnDevice* device) {
    std::erase_if(m_stoppedAtBusChange, [&](const NotStartedAgain& stopped) {
        if (!stopped.guid) return device == &m_connectionManagerDevice;
        const auto entry = m_deviceMap.find(*stopped.guid);
        return entry != m_deviceMap.end() && entry->second->getDevice() == device;
    });
}

std::vector<VelmorTarn::StoppedAtBusChange> CTarnBusManager::stoppedAtBusChange() {
    std::vector<VelmorTarn::StoppedAtBusChange> stopped;
    for (const auto& [guid, why] : m_stoppedAtBusChange) {
        if (!guid) {
            stopped.push_back({&m_connectionManagerDevice, why});
            continue;
        }
        // A device deleted since (the map let go of it) is no longer listed.
        if (const auto entry = m_deviceMap.find(*guid); entry != m_deviceMap.end())
            stopped.push_back({entry->second->getDevice(), why});
    }
    return stopped;
}

OSStatus CTarnBusManager::claimAgain(CTarnTransporter* device) {
    CTransporter* transporter = device->deviceTransporter();
    if (const OSStatus claim = transporter->SetEnablerAddress(); claim != noErr) {
        transporter->ClearEnablerAddress();
        return claim;
    }
    device->m_unavailable = 0;
    // The claim reads the device again: a device that answered wrongly or not at all while its plugs were read (at
    // the claim that found it, or in a change cut short) is listed as it answers now.
    dropFailure([device] { device->deviceStateChange(); });
    return noErr;
}

void CTarnBusManager::claimDevicesAgain(const std::set<UInt64>& failed) {
    for (const auto& [guid, data] : m_deviceMap) {
        auto* device = dynamic_cast<CTarnTransporter*>(data->getDevice());
        if (device == nullptr || (device->m_unavailable == 0 && failed.count(guid) == 0)) continue;
        try {
            if (claimAgain(device) != noErr)
                TarnTrace("CTarnBusManager: a device left unavailable still does not answer\n");
        } catch (...) {
            TarnTrace("CTarnBusManager: a device left unavailable could not be claimed again\n");
        }
    }
}

bool CTarnBusManager::takeBackIfItAnswers(CTarnDevice* device) {
    auto* transporter = dynamic_cast<CTarnTransporter*>(device);
    if (transporter == nullptr) return false;
    if (transporter->m_unavailable == 0) return true;
    try {
        if (claimAgain(transporter) != noErr) return false;
        if (transporter->m_srcConnectionCount != 0) {
            transporter->start(false);
        } else if (transporter->m_outputStopOwed) {
            transporter->stop(false);
        }
        if (transporter->m_dstConnectionCount != 0) transporter->start(true);
    } catch (...) {
        // A stop that goes unanswered again leaves it unavailable; any other failure (no room for a stream it
        // starts again) is not its silence: it answered.
        TarnTrace("CTarnBusManager: a device that answered again could not be brought back whole\n");
    }
    return transporter->m_unavailable == 0;
}

void CTarnBusManager::stopUnusedOutput(CTarnDevice* device) {
    // An output runs for its connections and holds its channels only while it runs. One left running with no
    // connection (its only listener left the bus, or a departure cut a disconnection short) would transmit on
    // channels that the reset has freed and that nobody takes again: it is stopped, which gives them up.
    if (device->m_srcConnectionCount != 0 || device->m_unavailable != 0) return;
    bool running = false;
    if (device->m_transporter->IsRunning(false, &running) != noErr || !running) return;
    TarnTrace("CTarnBusManager::updateDeviceMap() stopping an output no connection uses\n");
    device->stop(false);
}
