#include "S200WarningChecker.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <optional>
#include <set>
#include <vector>

#include <QObject>
#include <QStringList>

#include "CTarnBusContainer.h"
#include "DeviceLabel.h"
#include "ErrorTexts.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "NamesReadAlike.h"
#include "SlowChain.h"
#include "WarningDialogImplementation.h"

namespace {

// IEEE 1394 node id: the bus id in the high ten bits, the physical id in the low six.
constexpr UInt16 kPhysicalIDMask = 0x3F;

// The speed the message names when nothing slower is found: the text as it has always read.
constexpr std::uint32_t kNamedSpeed = 200;

// One bus's devices as the speed judgement reads them, and what it found: the devices that slow others (added to
// `slowing`), and the slowest speed a slowed device is reached at, which is the speed of the slowest device on its
// path (lowered, never raised, in `slowest`). A failing speed or node-id query escapes, ending the check.
slow_chain::SlowDevices judgeBus(const std::vector<VelmorTarn::ITarnDevice*>& devices,
                                 std::vector<VelmorTarn::ITarnDevice*>& slowing,
                                 std::optional<std::uint32_t>& slowest) {
    std::uint32_t computerSpeed = 0;
    bool computerFound = false;
    std::vector<slow_chain::ChainDevice> nodes;
    std::vector<VelmorTarn::ITarnDevice*> listed;
    for (VelmorTarn::ITarnDevice* device : devices) {
        if (device->isStreamingDriver()) {
            computerSpeed = device->getMaxBusSpeed();
            computerFound = true;
            continue;
        }
        UInt32 generation = 0;
        const auto position = static_cast<unsigned>(device->getNodeID(&generation) & kPhysicalIDMask);
        nodes.push_back({position, device->GetMaxBusSpeedToDevice(), device->getMaxBusSpeed()});
        listed.push_back(device);
    }
    // No path from the computer is faster than the computer: without its own word, the fastest path stands for it.
    if (!computerFound) {
        for (const slow_chain::ChainDevice& node : nodes) computerSpeed = std::max(computerSpeed, node.pathSpeed);
    }
    const slow_chain::SlowDevices found = slow_chain::findSlowDevices(computerSpeed, nodes);
    for (std::size_t index : found.slowing) slowing.push_back(listed[index]);
    for (std::size_t index : found.slowed) {
        const std::uint32_t speed = nodes[index].pathSpeed;
        if (!slowest || speed < *slowest) slowest = speed;
    }
    return found;
}

// The devices named as the Devices menu names them among all the devices listed (the computer's aside): a device
// that reads like another adds its GUID.
QStringList labelsAmong(const std::vector<VelmorTarn::ITarnDevice*>& named,
                        const std::set<VelmorTarn::ITarnDevice*>& listed) {
    QStringList labels;
    for (VelmorTarn::ITarnDevice* device : named) {
        const QString label = deviceLabel(*device);
        const bool alike = std::any_of(listed.begin(), listed.end(), [&](VelmorTarn::ITarnDevice* other) {
            return other != device && !other->isStreamingDriver() &&
                   platform::NamesReadAlike(deviceLabel(*other).toStdString(), label.toStdString());
        });
        labels << labelAmongOthers(label, alike, device->getGUID());
    }
    return labels;
}

}  // namespace

S200WarningChecker::S200WarningChecker(CTarnBusContainer* container, VelmorTarn::ItCMS* cms)
    : m_cms(cms), m_busContainer(container), m_busEventObserver(&container->m_busChangeMux, this) {
    busChangeEvent();
}

void S200WarningChecker::busChangeEvent() {
    try {
        m_devices.clear();
        m_mismatchFound = false;
        std::vector<VelmorTarn::ITarnDevice*> slowing;
        std::optional<std::uint32_t> slowest;
        for (VelmorTarn::ITarnBusManager* busManager : m_busContainer->busManagers()) {
            std::vector<VelmorTarn::ITarnDevice*> devices;
            busManager->getDeviceList(devices, false);
            m_devices.insert(devices.begin(), devices.end());
            // A path slower than both the device and the computer could talk at: a slower device lies on it.
            if (judgeBus(devices, slowing, slowest).any()) m_mismatchFound = true;
        }
        std::swap(m_devices, m_lastDevices);
        if (m_mismatchFound && !m_warningShown) {
            // The message names the speed the slow device truly has (of several, the slowest, which the paths
            // behind it run at), then the slower devices that can be named, on one line: the window has room for
            // one.
            QString message = QObject::tr(
                "An slower device (S200) has been connected between two higher speed devices.\nThis will reduce "
                "the number of channels that can transmitted between the two devices. For best results connect "
                "the S200 device at the end of the chain.");
            const std::uint32_t speed = slowest.value_or(kNamedSpeed);
            if (speed != kNamedSpeed)
                message.replace(QStringLiteral("S%1").arg(kNamedSpeed), QStringLiteral("S%1").arg(speed));
            if (!slowing.empty()) message += "\n" + labelsAmong(slowing, m_lastDevices).join(", ");
            WarningDialogImplementation::createWarningDialog(QObject::tr("Device Configuration Warning"))
                ->addMessage(message);
            m_warningShown = true;
        }
    } catch (ETarnCode status) {
        std::cout << "S200WarningChecker::busChangeEvent() - contained OSStatus = " << status << std::endl;
    } catch (std::exception& failure) {
        std::cout << "S200WarningChecker::busChangeEvent() - contained exception "
                  << VelmorTarn::translateException(failure) << std::endl;
    }
}
