// Disconnecting the whole network: every device is stopped first, so that no stream runs while its
// connections are taken apart, then every plug loses every connection.

#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "ITarnPlug.h"
#include "Subject.h"
#include "TarnTrace.h"
#include "tCMS.h"

namespace {

// The device's nickname for a trace line; empty when it cannot be read, so that a trace never stops a
// disconnection.
std::string nicknameForTrace(VelmorTarn::ITarnDevice* device) {
    try {
        return device->getNameString(VelmorTarn::kNameStringNickName);
    } catch (...) {
        return {};
    }
}

// Runs one step of a disconnection that goes on whatever fails; a failure is traced.
template <class Step>
void eachStep(const char* what, Step step) {
    try {
        step();
    } catch (...) {
        TarnTrace("tCMS::disconnectEachDevice(): could not %s; it is left as it is\n", what);
    }
}

}  // namespace

void tCMS::disconnectEachDevice(const std::set<UInt64>& leftAsTheyAre) {
    for (VelmorTarn::ITarnBusManager* busManager : m_busManagers) {
        std::vector<VelmorTarn::ITarnDevice*> devices;
        eachStep("list the devices", [&] { busManager->getDeviceList(devices, false); });
        eachStep("stop the computer's streams", [&] {
            VelmorTarn::ITarnDevice* computer = busManager->getConnectionManagerDevice();
            computer->stop(false);
            computer->stop(true);
        });
        for (VelmorTarn::ITarnDevice* device : devices) {
            if (device->isStreamingDriver() || leftAsTheyAre.count(device->getGUID()) != 0) continue;
            eachStep("stop a device's output", [&] { device->stop(false); });
            eachStep("stop a device's input", [&] { device->stop(true); });
        }
        for (VelmorTarn::ITarnDevice* device : devices) {
            std::vector<VelmorTarn::ITarnPlug*> plugs;
            eachStep("list a device's plugs", [&] { device->getPlugs(plugs); });
            bool disconnected = false;
            for (VelmorTarn::ITarnPlug* plug : plugs) {
                eachStep("take a plug's connections apart", [&] {
                    std::vector<VelmorTarn::ITarnPlug*> peers;
                    plug->getConnections(peers);
                    disconnected = disconnected || !peers.empty();
                    disconnectPlug(plug, peers);
                });
            }
            if (disconnected) eachStep("tell a device's state", [&] { device->getStateChageSubject()->raiseEvent(); });
        }
    }
}

void tCMS::disconnectAll() {
    for (VelmorTarn::ITarnBusManager* busManager : m_busManagers) {
        std::vector<VelmorTarn::ITarnDevice*> devices;
        busManager->getDeviceList(devices, false);
        VelmorTarn::ITarnDevice* computer = busManager->getConnectionManagerDevice();
        computer->stop(false);
        computer->stop(true);
        disconnectDevices(devices);
    }
}

void tCMS::disconnectDevices(std::vector<VelmorTarn::ITarnDevice*>& devices) {
    for (VelmorTarn::ITarnDevice* device : devices) {
        device->stop(false);
        device->stop(true);
    }
    for (VelmorTarn::ITarnDevice* device : devices) {
        const bool wasConnected = device->isConnected();
        TarnTrace("tCMS::disconnectDevices(): disconnecting device with nickname %s\n",
                  nicknameForTrace(device).c_str());
        std::vector<VelmorTarn::ITarnPlug*> plugs;
        device->getPlugs(plugs);
        disconnectPlugs(plugs);
        if (wasConnected) device->getStateChageSubject()->raiseEvent();
    }
}

void tCMS::disconnectPlugs(std::vector<VelmorTarn::ITarnPlug*>& plugs) {
    for (VelmorTarn::ITarnPlug* plug : plugs) {
        std::vector<VelmorTarn::ITarnPlug*> peers;
        plug->getConnections(peers);
        disconnectPlug(plug, peers);
    }
}

void tCMS::disconnectPlug(VelmorTarn::ITarnPlug* plug, std::vector<VelmorTarn::ITarnPlug*>& peers) {
    for (VelmorTarn::ITarnPlug* peer : peers) {
        TarnTrace("tCMS::disconnectPlug(): disconnecting plug with USEID %s from plug with USEID %s\n",
                  peer->getUniqueStreamEndpointId().c_str(), plug->getUniqueStreamEndpointId().c_str());
        plug->disconnect(peer, false);
    }
    // An input may still be held by a source on its own device's side (a stream the device keeps receiving
    // though the model lists no peer); freeing it lets the device's input be reused.
    if (peers.empty() && plug->isDestination() && !plug->getParentDevice()->isStreamingDriver()) {
        plug->disconnect(nullptr, false);
    }
}
