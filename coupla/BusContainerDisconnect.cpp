// Taking connections down: one device from the computer only, one device from every peer, or the whole network.
#include <exception>
#include <vector>

#include "CTarnBusContainer.h"
#include "ConnectionMenu.h"
#include "DeviceHelpers.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "ItCMS.h"
#include "NetworkPresence.h"
#include "TarnTrace.h"

using appsupport::startBoth;
using appsupport::stopBoth;
using VelmorTarn::ITarnDevice;
using VelmorTarn::ITarnPlug;

namespace {

std::vector<ITarnPlug*> connectionsOf(ITarnPlug* plug) {
    std::vector<ITarnPlug*> peers;
    plug->getConnections(peers);
    return peers;
}

// Runs the steps; a failure is traced with the caller's words and leaves as it came.
template <class Steps>
void tracingFailures(const char* words, Steps steps) {
    try {
        steps();
    } catch (ETarnCode code) {
        TarnTrace("%sOSStatus = %ld\n", words, code);
        throw;
    } catch (const std::exception& e) {
        TarnTrace("%s%s\n", words, e.what());
        throw;
    }
}

}  // namespace

void CTarnBusContainer::findAndDisconnectPlugs(ITarnDevice* device, ITarnDevice* peer, bool input) {
    std::vector<UInt32> types;
    device->getPlugTypeList(input, types);
    for (UInt32 type : types) {
        std::vector<unsigned int> ids;
        device->getPlugIds(input, type, ids);
        for (unsigned int id : ids) {
            ITarnPlug* plug = device->getPlug(input, type, id);
            if (plug == nullptr) continue;
            for (ITarnPlug* peerPlug : connectionsOf(plug)) {
                if (peerPlug->getParentDevice() != peer) continue;
                TarnTrace("<ConnectionLogic> disconnectFromStreamingDriver: disconnecting plug '%s' (ID %u)\n from "
                          "plug '%s' (ID %u)\n",
                          plug->getPlugName().c_str(), id, peerPlug->getPlugName().c_str(), peerPlug->getPlugID());
                TarnTrace("Plug Type %u Peer Plug Type %u\n", type, peerPlug->getPlugType());
                plug->disconnect(peerPlug, false);
            }
        }
    }
}

void CTarnBusContainer::disconnectFromStreamingDriver(ITarnDevice* device, ITarnDevice* streamingDriver) {
    stopBoth(streamingDriver);
    stopBoth(device);
    TarnTrace("disconnectFromStreamingDriver: disonnecting device %s\n",
              device->getNameString(VelmorTarn::kNameStringModel).c_str());
    tracingFailures("::disconnectFromStreamingDriver failed with exception ", [&] {
        findAndDisconnectPlugs(device, streamingDriver, false);
        findAndDisconnectPlugs(device, streamingDriver, true);
    });
    startBoth(streamingDriver);
}

std::vector<CTarnBusContainer::ClockLoss> CTarnBusContainer::disconnectFromAll(ITarnDevice* device,
                                                                               ITarnDevice* streamingDriver) {
    TarnTrace("CTarnBusContainer::disconnectFromAll(): disconnecting device%s\n",
              device->getNameString(VelmorTarn::kNameStringModel).c_str());
    std::vector<ClockLoss> losses;
    tracingFailures("CTarnBusContainer::disconnectFromAll(): failed with exception ", [&] {
        // The devices that follow its clock lose it with the device: they are given another below.
        const std::vector<ITarnDevice*> followers = clockFollowersOf(device);
        stopBoth(streamingDriver);
        stopBoth(device);
        std::vector<ITarnPlug*> plugs;
        device->getPlugs(plugs);
        for (ITarnPlug* plug : plugs) {
            for (ITarnPlug* peer : connectionsOf(plug)) plug->disconnect(peer, false);
        }
        presetInvalid();
        startBoth(streamingDriver);
        losses = clockAgain(followers, streamingDriver);
        SaveConfigurationForExtensions();
    });
    return losses;
}

bool CTarnBusContainer::disconnectNetwork() {
    const char* problem = "CTarnBusContainer::disconnectAll() : problem encountered trying to disconnect all devices.";
    bool failed = true;
    try {
        m_cms->disconnectAll();
        failed = false;
    } catch (ETarnCode code) {
        TarnTrace("%s OSStatus = %ld\n", problem, code);
    } catch (const std::exception& e) {
        TarnTrace("%s Error was %s\n", problem, e.what());
    } catch (...) {
        TarnTrace("%s Unknown error.\n", problem);
    }
    if (isPresetLoaded()) restoreDevicesInitialSelChannels();
    presetInvalid();
    return !failed;
}

std::vector<UInt64> CTarnBusContainer::disconnectAll() {
    if (m_cms == nullptr) return {};
    const bool disconnected = disconnectNetwork();
    // Every device entry shows its device as it now is: a change of the rate or the clock source afterwards joins
    // again only the devices connected then, not those connected before.
    if (m_connectionMenu != nullptr) m_connectionMenu->forceDeviceMenuUpdate();
    SaveConfigurationForExtensions();
    // A device whose stop went unanswered is asked again, not taken for silent: only one that still does not
    // answer is named. A network that went answers for no device.
    if (disconnected || !networkPresent()) return {};
    return devicesThatDidNotAnswer(readNetwork());
}

void CTarnBusContainer::takeDownStoppedStreams() {
    if (m_loading || m_networkGone || m_cms == nullptr || m_busManagers.empty()) return;
    VelmorTarn::StoppedStreams stopped;
    try {
        stopped = VelmorTarn::stoppedStillConnected(m_busManagers);
    } catch (...) {
        TarnTrace("CTarnBusContainer::takeDownStoppedStreams(): what the bus change stopped could not be read\n");
        return;
    }
    if (stopped.stopped.empty()) return;
    // Taken down as the person's disconnections take them down: the preset withdrawn, and the devices that followed
    // a device's clock given another.
    if (stopped.computersStopped) {
        disconnectNetwork();
    } else {
        for (ITarnDevice* device : stopped.disconnected) {
            try {
                disconnectFromAll(device, m_streamingDriver);
            } catch (...) {
                // Traced there; the others are taken down all the same.
            }
        }
    }
    SaveConfigurationForExtensions();
    m_stoppedStreams = std::move(stopped);
}

void CTarnBusContainer::personDisconnected() {
    try {
        m_emptiedByThePerson = !m_streamingDriver->isConnected();
    } catch (...) {
        // What the computer holds cannot be told: the choice stands as it was.
        TarnTrace("CTarnBusContainer::personDisconnected: the computer's connections could not be read\n");
    }
}

void CTarnBusContainer::restoreDevicesInitialSelChannels() {
    if (m_busManagers.empty()) return;
    std::vector<ITarnDevice*> devices;
    m_busManagers.front()->getDeviceList(devices, false);
    for (ITarnDevice* device : devices) {
        if (!device->isStreamingDriver()) device->restoreInitialSelChannels();
    }
}
