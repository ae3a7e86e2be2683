// WrapReadNetworkSending: what every device says of its output, read once (the enabler's NetworkSending), answered
// device by device and kept for the disconnection or load that follows in the same bus generation, which tells from
// it what other programs left sending without asking any device a second time.
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "LeftSending.h"
#include "NetworkSending.h"
#include "TarnWrap.h"
#include "WrapState.h"

using VelmorTarn::DeviceSays;

namespace {

// The generation of the first bus, as the first of its devices that can tell knows it (the bus's own count of its
// resets, asked of the computer's kernel, no transaction); none where no device can tell. The computer's own device
// keeps no node of its own to ask.
std::optional<UInt32> busGeneration() {
    VelmorTarn::ITarnBusManager* first = wrapState().firstBusManager();
    if (first == nullptr) return std::nullopt;
    std::vector<VelmorTarn::ITarnDevice*> devices;
    try {
        first->getDeviceList(devices, false);
    } catch (...) {
        return std::nullopt;
    }
    for (VelmorTarn::ITarnDevice* device : devices) {
        try {
            if (device->isStreamingDriver()) continue;
            UInt32 generation = 0;
            device->getNodeID(&generation);
            return generation;
        } catch (...) {
            // A device that went away cannot tell; the next may.
        }
    }
    return std::nullopt;
}

// The devices the reading says other programs left sending; none where that cannot be told.
std::vector<UInt64> othersLeftSending(const VelmorTarn::NetworkSending& reading) {
    try {
        return VelmorTarn::LeftSending::of(wrapState().m_busMgrList, reading).guids();
    } catch (...) {
        return {};
    }
}

}  // namespace

uint32_t wrapSays(DeviceSays says) {
    switch (says) {
        case DeviceSays::Sends: return kWrapDeviceSends;
        case DeviceSays::Stopped: return kWrapDeviceStopped;
        case DeviceSays::Silent: break;
    }
    return kWrapDeviceSilent;
}

VelmorTarn::NetworkSending takeNetworkSending() {
    WrapState& state = wrapState();
    const std::optional<WrapState::KeptNetworkSending> kept = std::exchange(state.m_networkSending, std::nullopt);
    if (kept && busGeneration() == kept->generation) return kept->reading;
    return VelmorTarn::NetworkSending::readAsTheBusIs(state.m_busMgrList);
}

uint32_t WrapReadNetworkSending(WrapDeviceReading* devices, uint32_t capacity) {
    WrapState& state = wrapState();
    state.m_networkSending.reset();
    // A reading taken across a bus reset is of no one generation: it is answered, and not kept.
    const std::optional<UInt32> before = busGeneration();
    VelmorTarn::NetworkSending reading = VelmorTarn::NetworkSending::readAsTheBusIs(state.m_busMgrList);
    const std::vector<UInt64> othersLeft = othersLeftSending(reading);
    const std::vector<VelmorTarn::DeviceSaid>& said = reading.devices();
    for (std::size_t i = 0; i < said.size() && i < capacity && devices != nullptr; ++i) {
        devices[i].guid = said[i].guid;
        devices[i].says = wrapSays(said[i].says);
        devices[i].othersLeftIt = std::find(othersLeft.begin(), othersLeft.end(), said[i].guid) != othersLeft.end();
    }
    const auto count = static_cast<uint32_t>(said.size());
    if (before && busGeneration() == before) state.m_networkSending = {std::move(reading), *before};
    return count;
}
