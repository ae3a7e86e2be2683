// The application's two looks at the bus: the free isochronous bandwidth, and devices reached more slowly than
// they can run, with the slower device that slows them named for the refusal.
#include <array>
#include <cinttypes>
#include <cstdio>
#include <string>
#include <vector>

#include "CRoutaApp.h"
#include "TarnMessageBox.h"
#include "TarnWrap.h"

namespace {

// The device's name strings the wrapper hands out: its model, and the nickname its user gave it.
constexpr UInt32 kModelNameString = 2;
constexpr UInt32 kNicknameString = 5;

// The refusal's messages: the slower device named as the cause, or, when no device runs slower than those it
// slows, the devices slowed down.
constexpr short kSlowDeviceMessage = 72;
constexpr short kSlowedDevicesMessage = 100;

// Room for the ids the lists answer; only the first interface and its first bus are looked at.
constexpr UInt32 kInterfaceRoom = 4;
constexpr UInt32 kBusRoom = 511;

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

// A device's two speeds: the path's from the computer, and its own.
struct DeviceSpeeds {
    std::string label;
    UInt32 path = 0;
    UInt32 own = 0;
    bool Slowed() const { return path != own; }
};

}  // namespace

void CRoutaApp::ChkDefaultBandWidth() {
    UInt32 units = 0;
    BandwidthReading reading;
    if (reading.Read(units)) m_bandWidth = units;
}

bool CRoutaApp::S200WarningChecker() {
    m_slowDevices.clear();
    std::vector<DeviceSpeeds> devices;
    UInt32 buses = 0;
    WrapGetNumBuses(&buses);
    for (UInt32 bus = 0; bus < buses; ++bus) {
        UInt32 count = 0;
        WrapGetNumDevices(bus, &count);
        for (UInt32 index = 0; index < count; ++index) {
            WrapHandle device = nullptr;
            WrapGetDeviceFromBusNo(bus, index, &device);
            // The computer's own streaming driver is reached at whatever speed its link runs.
            if (device == nullptr || wrap_device_isStreamingDriver(device) != 0) continue;
            DeviceSpeeds speeds;
            if (wrap_device_getMaxBusSpeedToDevice(device, &speeds.path) != 0 &&
                wrap_device_getMaxBusSpeed(device, &speeds.own) != 0) {
                speeds.label = DeviceLabel(device);
                devices.push_back(speeds);
            }
        }
    }
    // On a FireWire chain the path to a device is as fast as the slowest device on it: a device slowed down to a
    // speed that another device runs at, below its own, is slowed by that other device, which sits before it.
    const auto slows = [](const DeviceSpeeds& slower, const DeviceSpeeds& slowed) {
        return &slower != &slowed && slowed.Slowed() && slower.own < slowed.own && slower.own == slowed.path;
    };
    bool anySlowed = false;
    for (const DeviceSpeeds& device : devices) {
        anySlowed = anySlowed || device.Slowed();
        for (const DeviceSpeeds& other : devices) {
            if (slows(device, other)) {
                m_slowDevices.push_back(device.label);
                break;
            }
        }
    }
    m_speedMessage = kSlowDeviceMessage;
    if (anySlowed && m_slowDevices.empty()) {
        // A device whose own speed does not tell it from those it slows: name the devices it slows.
        m_speedMessage = kSlowedDevicesMessage;
        for (const DeviceSpeeds& device : devices) {
            if (device.Slowed()) m_slowDevices.push_back(device.label);
        }
    }
    return anySlowed;
}

std::string CRoutaApp::SpeedRefusalText() const {
    // The message, then each device on a line of its own.
    std::string text = TarnMessageText(m_speedMessage);
    for (const std::string& device : m_slowDevices) text += '\r' + device;
    return text;
}
