// The application's two looks at the bus: the free isochronous bandwidth, and devices reached more slowly than
// they can run, with the slower devices on their paths named for the refusal.
#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "CRoutaApp.h"
#include "SlowChain.h"
#include "TarnAlertLists.h"
#include "TarnMessageBox.h"
#include "TarnWrap.h"

namespace {

// The device's name strings the wrapper hands out: its model, and the nickname its user gave it.
constexpr UInt32 kModelNameString = 2;
constexpr UInt32 kNicknameString = 5;

// The refusal's messages: the slower device named as the cause, or, when what slows them is a node no plug-in
// drives, the devices slowed down.
constexpr short kSlowDeviceMessage = 72;
constexpr short kSlowedDevicesMessage = 100;

// Room for the ids the lists answer; only the first interface and its first bus are looked at.
constexpr UInt32 kInterfaceRoom = 4;
constexpr UInt32 kBusRoom = 511;

// IEEE 1394 node id: the bus id in the high ten bits, the physical id in the low six.
constexpr UInt16 kPhysicalIDMask = 0x3F;

// The FireWire access objects made for one reading, closed and deleted however the reading ends.
class BandwidthReading {
public:
    BandwidthReading() { wrap_C1394_Create(&mRoot); }
    ~BandwidthReading() {
        if (mBusOpen) wrap_C1394Bus_close(mBus);
        if (mBus != nullptr) wrap_C1394Bus_Delete(mBus);
        if (mInterfaceOpen) wrap_C1394Interface_close(mInterface);
        if (mInterface != nullptr) wrap_C1394Interface_Delete(mInterface);
        if (mRoot != nullptr) wrap_C1394_Delete(mRoot);
    }
    BandwidthReading(const BandwidthReading&) = delete;
    BandwidthReading& operator=(const BandwidthReading&) = delete;

    // The units free on the first bus of the first interface; false when a step fails.
    bool Read(UInt32& units) {
        std::array<IEEE1394InterfaceObject*, kInterfaceRoom> interfaces{};
        UInt32 count = 0;
        if (mRoot == nullptr || wrap_GetInterfaceOIDList(mRoot, kInterfaceRoom, interfaces.data(), &count) != 0 ||
            count < 1) {
            return false;
        }
        wrap_C1394Interface_Create(&mInterface, interfaces[0]);
        if (mInterface == nullptr || wrap_C1394Interface_open(mInterface) != 0) return false;
        mInterfaceOpen = true;

        std::array<IEEE1394BusObject*, kBusRoom> buses{};
        count = 0;
        if (wrap_C1394Interface_GetBusOIDList(mInterface, kBusRoom, buses.data(), &count) != 0 || count < 1) {
            return false;
        }
        wrap_C1394Bus_Create(&mBus, mInterface, buses[0]);
        if (mBus == nullptr || wrap_C1394Bus_open(mBus) != 0) return false;
        mBusOpen = true;

        UInt32 generation = 0;
        return wrap_C1394Bus_GetBandwidthAvailable(mBus, &units, &generation) == 0;
    }

private:
    WrapHandle mRoot = nullptr;
    WrapHandle mInterface = nullptr;
    WrapHandle mBus = nullptr;
    bool mInterfaceOpen = false;
    bool mBusOpen = false;
};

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

// The device as a person knows it: its model, then " : " and its nickname when it has one of its own, as the
// patchbay names devices in its other messages; its GUID when it tells neither.
std::string DeviceLabel(WrapHandle device) {
    const std::string model = NameString(device, kModelNameString);
    const std::string nickname = NameString(device, kNicknameString);
    if (!nickname.empty() && nickname != model) return model.empty() ? nickname : model + " : " + nickname;
    if (!model.empty()) return model;
    std::uint64_t guid = 0;
    try {
        wrap_device_getGUID(device, &guid);
    } catch (...) {
        return {};
    }
    char text[17] = {0};
    std::snprintf(text, sizeof text, "%016" PRIx64, guid);
    return text;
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

}  // namespace

void CRoutaApp::ChkDefaultBandWidth() {
    UInt32 units = 0;
    BandwidthReading reading;
    if (reading.Read(units)) m_bandWidth = units;
}

bool CRoutaApp::S200WarningChecker() {
    m_slowDevices.clear();
    std::vector<std::string> slowed;
    UInt32 buses = 0;
    WrapGetNumBuses(&buses);
    for (UInt32 bus = 0; bus < buses; ++bus) {
        const BusSpeeds speeds = ReadBus(bus);
        const slow_chain::SlowDevices found = slow_chain::findSlowDevices(speeds.computerSpeed, speeds.devices);
        for (std::size_t index : found.slowing) m_slowDevices.push_back(speeds.labels[index]);
        for (std::size_t index : found.slowed) slowed.push_back(speeds.labels[index]);
    }
    m_speedMessage = kSlowDeviceMessage;
    if (!slowed.empty() && m_slowDevices.empty()) {
        // Slowed by a node that no plug-in drives, which has no name here: name the devices it slows.
        m_speedMessage = kSlowedDevicesMessage;
        m_slowDevices = slowed;
    }
    return !slowed.empty();
}

std::string CRoutaApp::SpeedRefusalText() const {
    // The message, then each device on a line of its own.
    return TarnAlertListText(m_speedMessage, m_slowDevices);
}
