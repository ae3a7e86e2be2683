// Disconnecting the whole network: every device is stopped first, so that no stream runs while its
// connections are taken apart, then every plug loses every connection. A device that fails (its stop goes
// unanswered) costs the others nothing: they are disconnected all the same, and the failure is reported after.
#include <exception>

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

// The steps of a disconnection run one by one: a step that fails keeps none after it from running, and the first
// failure is reported once they all have.
class FirstFailure {
public:
    template <class Step>
    void run(Step step) {
        try {
            step();
        } catch (...) {
            if (!m_first) m_first = std::current_exception();
        }
    }
    void report() const {
        if (m_first) std::rethrow_exception(m_first);
    }

private:
    std::exception_ptr m_first;
};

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
    FirstFailure failure;
    for (VelmorTarn::ITarnBusManager* busManager : m_busManagers) {
        std::vector<VelmorTarn::ITarnDevice*> devices;
        failure.run([&] { busManager->getDeviceList(devices, false); });
        VelmorTarn::ITarnDevice* computer = busManager->getConnectionManagerDevice();
        failure.run([&] { computer->stop(false); });
        failure.run([&] { computer->stop(true); });
        failure.run([&] { disconnectDevices(devices); });
    }
    failure.report();
}

void tCMS::disconnectDevices(std::vector<VelmorTarn::ITarnDevice*>& devices) {
    FirstFailure failure;
    for (VelmorTarn::ITarnDevice* device : devices) {
        failure.run([&] { device->stop(false); });
        failure.run([&] { device->stop(true); });
    }
    for (VelmorTarn::ITarnDevice* device : devices) {
        failure.run([&] {
            const bool wasConnected = device->isConnected();
            TarnTrace("tCMS::disconnectDevices(): disconnecting device with nickname %s\n",
                      nicknameForTrace(device).c_str());
            std::vector<VelmorTarn::ITarnPlug*> plugs;
            device->getPlugs(plugs);
            FirstFailure plugFailure;
            plugFailure.run([&] { disconnectPlugs(plugs); });
            if (wasConnected) device->getStateChageSubject()->raiseEvent();
            plugFailure.report();
        });
    }
    failure.report();
}

void tCMS::disconnectPlugs(std::vector<VelmorTarn::ITarnPlug*>& plugs) {
    FirstFailure failure;
    for (VelmorTarn::ITarnPlug* plug : plugs) {
        failure.run([&] {
            std::vector<VelmorTarn::ITarnPlug*> peers;
            plug->getConnections(peers);
            disconnectPlug(plug, peers);
        });
    }
    failure.report();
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
