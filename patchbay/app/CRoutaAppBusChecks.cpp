// The application's two looks at the bus: the free isochronous bandwidth, and devices reached more slowly than
// they can run, with the slower devices on their paths named for the refusal.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "CRoutaApp.h"
#include "SlowChain.h"
#include "TarnAlertLists.h"
#include "TarnBusResources.h"
#include "TarnDeviceNames.h"
#include "TarnMessageNumbers.h"
#include "TarnWrap.h"

namespace {

// The device's name strings the wrapper hands out: its model, and the nickname its user gave it.
constexpr UInt32 kModelNameString = 2;
constexpr UInt32 kNicknameString = 5;

// IEEE 1394 node id: the bus id in the high ten bits, the physical id in the low six.
constexpr UInt16 kPhysicalIDMask = 0x3F;

// One of the device's name strings; empty when the device cannot say.
std::string NameString(WrapHandle device, UInt32 index) {
    try {
        const char* text = wrap_device_getNameString(device, index);
        return text != nullptr ? text : "";
    } catch (...) {
        // A device that cannot be asked (its transporter fails, or it is not open) is named another way.
        return {};
    }
}

// The device as a person finds it: its nickname (its model where it has none), its model where that says more, and
// its GUID, which tells two devices of one model apart.
std::string DeviceLabel(WrapHandle device) {
    const std::string model = NameString(device, kModelNameString);
    const std::string nickname = NameString(device, kNicknameString);
    std::uint64_t guid = 0;
    try {
        wrap_device_getGUID(device, &guid);
    } catch (...) {
        guid = 0;
    }
    return TarnNameWithGuid(nickname.empty() ? model : nickname, model, guid);
}

// One bus as the speed judgement reads it: the computer's speed and each other device with its name.
struct BusSpeeds {
    UInt32 computerSpeed = 0;
    std::vector<slow_chain::ChainDevice> devices;
    std::vector<std::string> labels;
};

// The node's physical id, the low six bits of its IEEE 1394 node id; false when the device cannot say.
bool PhysicalID(WrapHandle device, unsigned& position) {
    try {
        UInt32 generation = 0;
        position = wrap_device_getNodeID(device, &generation) & kPhysicalIDMask;
        return true;
    } catch (...) {
        return false;
    }
}

// The bus's devices as the wrapper library lists them. A device whose speeds or node id cannot be read is passed
// over. The computer's speed is its streaming driver's; when that cannot say, the fastest path found stands for
// it, as no path from the computer is faster than the computer.
BusSpeeds ReadBus(UInt32 bus) {
    BusSpeeds speeds;
    bool computerFound = false;
    UInt32 count = 0;
    WrapGetNumDevices(bus, &count);
    for (UInt32 index = 0; index < count; ++index) {
        WrapHandle device = nullptr;
        WrapGetDeviceFromBusNo(bus, index, &device);
        if (device == nullptr) continue;
        if (wrap_device_isStreamingDriver(device) != 0) {
            computerFound = wrap_device_getMaxBusSpeed(device, &speeds.computerSpeed) != 0;
            continue;
        }
        slow_chain::ChainDevice node;
        if (wrap_device_getMaxBusSpeedToDevice(device, &node.pathSpeed) != 0 &&
            wrap_device_getMaxBusSpeed(device, &node.ownSpeed) != 0 && PhysicalID(device, node.position)) {
            speeds.devices.push_back(node);
            speeds.labels.push_back(DeviceLabel(device));
        }
    }
    if (!computerFound) {
        for (const slow_chain::ChainDevice& node : speeds.devices)
            speeds.computerSpeed = std::max(speeds.computerSpeed, node.pathSpeed);
    }
    return speeds;
}

// A node no plug-in drives, which the wrapper does not list: by the model and the GUID its configuration ROM gives
// ("AP2 (GUID ...)"), read on the bus the patchbay reads itself (the first), else by its place on the chain.
std::string UnlistedNodeLabel(UInt32 bus, unsigned physicalID) {
    const std::optional<std::uint64_t> guid = bus == 0 ? TarnReadNodeGuid(physicalID) : std::nullopt;
    if (!guid) return "Device (node " + std::to_string(physicalID) + ")";
    // The model as the computer's registry has the node read; only where it is the node the bus answers for now.
    WrapUnmanagedDevice node{};
    const bool named = WrapGetUnlistedNode(physicalID, &node) && node.guid == *guid;
    return TarnUnboxedDeviceName(named ? node.model : nullptr, *guid);
}

}  // namespace

void CRoutaApp::ChkDefaultBandWidth() {
    if (const std::optional<std::uint32_t> units = TarnReadBandwidthAvailable()) m_bandWidth = *units;
}

bool CRoutaApp::S200WarningChecker() {
    m_slowDevices.clear();
    m_slowedDevices.clear();
    UInt32 buses = 0;
    WrapGetNumBuses(&buses);
    for (UInt32 bus = 0; bus < buses; ++bus) {
        const BusSpeeds speeds = ReadBus(bus);
        const slow_chain::SlowDevices found = slow_chain::findSlowDevices(speeds.computerSpeed, speeds.devices);
        for (std::size_t index : found.slowing) m_slowDevices.push_back(speeds.labels[index]);
        for (unsigned at : found.unlistedSlowing) m_slowDevices.push_back(UnlistedNodeLabel(bus, at));
        for (std::size_t index : found.slowed) m_slowedDevices.push_back(speeds.labels[index]);
    }
    return !m_slowedDevices.empty();
}

std::string CRoutaApp::SpeedRefusalText() const {
    return TarnAlertListText(patchbay_messages::kSlowDevice, m_slowDevices);
}

std::string CRoutaApp::SpeedRefusalExplanation() const {
    // As many as the explanation holds, and a true count of the rest.
    return TarnAlertListText(patchbay_messages::kSlowedDevices, m_slowedDevices);
}
