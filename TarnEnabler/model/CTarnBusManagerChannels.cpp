// The channels this network's streams are on, and what devices that may still send and do not answer hold, as the
// bus manager keeps them across bus resets.
#include <vector>

#include "CTarnBusManager.h"
#include "CTarnDevice.h"
#include "CTarnTransporter.h"
#include "ITarnPlug.h"
#include "IsochChannelMask.h"
#include "CMetaTransporter.h"
#include "MacErrors.h"
#include "TarnTrace.h"

UInt64 CTarnBusManager::channelsConnectionsUse() {
    std::vector<VelmorTarn::ITarnDevice*> devices;
    getDeviceList(devices, false);
    UInt64 channels = 0;
    for (VelmorTarn::ITarnDevice* device : devices) {
        std::vector<VelmorTarn::ITarnPlug*> plugs;
        try {
            device->getPlugs(plugs);
        } catch (...) {
            continue;
        }
        for (VelmorTarn::ITarnPlug* output : plugs) {
            if (output->isDestination()) continue;
            std::vector<VelmorTarn::ITarnPlug*> listeners;
            output->getConnections(listeners);
            if (listeners.empty()) continue;
            try {
                const UInt32 channel = output->getIsochChannel();
                if (channel <= tarn_model::kHighestIsochChannel) channels |= tarn_model::channelBit(channel);
            } catch (...) {
                // A device that cannot say where it sends is passed over; the resource manager still shows the
                // channel taken while it runs.
            }
        }
    }
    return channels;
}

void CTarnBusManager::keepWhatItMaySend(UInt64 guid, CTarnDevice* device) {
    auto* transporter = dynamic_cast<CTarnTransporter*>(device);
    if (transporter == nullptr || !transporter->outputMayStillTransmit()) return;
    m_heldForSilent.keep(m_bus, guid, transporter->giveUpHoldings());
}

void CTarnBusManager::holdWhatSilentDevicesMaySend(const std::set<UInt64>& onTheBus) {
    m_heldForSilent.takeAgain(m_bus, onTheBus);
    for (const auto& [guid, data] : m_deviceMap) {
        if (auto* transporter = dynamic_cast<CTarnTransporter*>(data->getDevice()))
            transporter->holdAgainWhileStopOwed();
    }
}

void CTarnBusManager::stopUnusedInput(CTarnDevice* device) {
    // An input listens for its connections. One left running with none (a device that left the bus while it
    // listened and came back, a departure that cut its disconnection short) plays whatever is sent on the channels
    // its receivers last had, which this network may have given to another stream since. Its inputs are told to
    // listen to no channel, so that no later start of the device's input hears anything, and the input stops.
    if (device->m_dstConnectionCount != 0 || device->m_unavailable != 0 || device->isStreamingDriver()) return;
    bool running = false;
    if (device->m_transporter->IsRunning(true, &running) != noErr || !running) return;
    TarnTrace("CTarnBusManager::updateDeviceMap() stopping an input no connection uses\n");
    std::vector<VelmorTarn::ITarnPlug*> plugs;
    device->getPlugs(plugs);
    for (VelmorTarn::ITarnPlug* input : plugs) {
        if (input->isDestination()) input->setIsochChannel(VelmorTarn::kNoIsochChannel);
    }
    device->stop(true);
}
