// After a load that failed: the network kept before it put back, what the devices say once it is, and the words of
// the load's window on it. Where the FireWire network stopped answering nothing can be put back or read: the window
// says how far the load had got and which devices the application last left sending.
#include <algorithm>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include <QStringList>

#include "CTarnBusContainer.h"
#include "DeviceLabel.h"
#include "DeviceRunning.h"
#include "ITarnBusManager.h"
#include "ITarnDevice.h"
#include "NetworkPresence.h"
#include "NotPutBackNow.h"
#include "PutBack.h"
#include "TarnTrace.h"

namespace {

bool among(const std::vector<UInt64>& guids, UInt64 guid) {
    return std::find(guids.begin(), guids.end(), guid) != guids.end();
}

}  // namespace

CTarnBusContainer::AfterFailedLoad CTarnBusContainer::putNetworkBack() {
    AfterFailedLoad after;
    const std::optional<std::string> kept = std::exchange(m_kept, std::nullopt);
    after.loadReachedTheNetwork = kept.has_value();
    const VelmorTarn::LeftSending othersLeft = std::exchange(m_leftSending, {});
    if (kept && networkPresent()) {
        // What other programs had left sending is told from the reading below: no device is asked twice.
        after.putBack = VelmorTarn::putNetworkBack(*m_cms, *kept);
        const VelmorTarn::PutBack::Outcome outcome = after.putBack->outcome;
        if (networkPresent() && (outcome == VelmorTarn::PutBack::Outcome::Whole ||
                                 outcome == VelmorTarn::PutBack::Outcome::WithoutSome)) {
            try {
                tookLoadedNetwork(*kept, false);
                setMetadata();
                // The preset holds only where every device of it came back.
                if (outcome == VelmorTarn::PutBack::Outcome::Whole && isPresetLoaded()) presetValid();
                else presetInvalid();
            } catch (...) {
                TarnTrace("CTarnBusContainer::putNetworkBack: the network put back could not be read\n");
            }
        }
    }
    if (networkPresent()) {
        // What the devices say now, each asked: one that left the bus since the put-back is no longer read, and one
        // that a bus reset meanwhile (a device rebooting) kept from answering is asked again once the change is
        // heard, so that only a device that does not answer is named as one.
        const VelmorTarn::NetworkSending reading = VelmorTarn::NetworkSending::readAsTheBusIs(m_busManagers);
        for (const VelmorTarn::DeviceSaid& said : reading.devices()) {
            if (among(othersLeft.guids(), said.guid)) {
                if (said.says == VelmorTarn::DeviceSays::Stopped && after.putBack)
                    after.putBack->othersStopped.push_back(said.guid);
            } else if (said.says == VelmorTarn::DeviceSays::Sends) {
                after.stillSending.push_back(said.guid);
            }
        }
        for (UInt64 guid : devicesThatDidNotAnswer(reading))
            if (!among(othersLeft.guids(), guid)) after.didNotAnswer.push_back(guid);
    } else {
        after.fellSilent = true;
        after.leftSending = devicesLeftSending();
    }
    SaveConfigurationForExtensions();
    return after;
}

std::vector<UInt64> CTarnBusContainer::devicesLeftSending() {
    std::vector<UInt64> guids;
    std::vector<VelmorTarn::ITarnDevice*> devices;
    try {
        getAllDevices(devices);
    } catch (...) {
        return guids;
    }
    for (VelmorTarn::ITarnDevice* device : devices) {
        try {
            if (!device->isStreamingDriver() && VelmorTarn::outputMayTransmit(*device))
                guids.push_back(device->getGUID());
        } catch (...) {
            // A device that cannot even say its GUID is not named.
        }
    }
    return guids;
}

QString CTarnBusContainer::devicesText(const std::vector<UInt64>& guids) {
    std::vector<VelmorTarn::ITarnDevice*> devices;
    try {
        getAllDevices(devices);
    } catch (...) {
        devices.clear();  // named by their GUIDs alone
    }
    QStringList names;
    for (UInt64 guid : guids) {
        QString name = deviceText(VelmorTarn::ConfigurationDevice{guid, {}, {}});
        for (VelmorTarn::ITarnDevice* device : devices) {
            try {
                if (!device->isPlaceholder() && device->getGUID() == guid) name = deviceText(*device);
            } catch (...) {
                // A device that went away meanwhile keeps the name of its GUID.
            }
        }
        names << name;
    }
    return names.join(QStringLiteral(", "));
}

QString CTarnBusContainer::notPutBackWhy(const VelmorTarn::DeviceNotPutBack& left) {
    // A device that reboots leaves the bus for a moment: what the window says must hold once it is back.
    return QString::fromStdString(VelmorTarn::notPutBackWhyNow(m_busManagers, left));
}

QString CTarnBusContainer::afterFailedLoadText(const AfterFailedLoad& after) {
    using Outcome = VelmorTarn::PutBack::Outcome;
    QStringList lines;
    if (after.fellSilent && !after.loadReachedTheNetwork) return QStringLiteral("Nothing on the network was changed.");
    if (after.fellSilent) {
        lines << (after.putBack ? QStringLiteral("The network was disconnected for the load, and putting it back had "
                                                 "begun, when the simulated FireWire network stopped answering.")
                                : QStringLiteral("The load had disconnected the network, or begun to, when the "
                                                 "simulated FireWire network stopped answering."));
        lines << (after.leftSending.empty()
                      ? QStringLiteral("No device was left sending.")
                      : QStringLiteral("May still be sending: %1.").arg(devicesText(after.leftSending)));
        return lines.join(QLatin1Char('\n'));
    }
    const Outcome outcome = after.putBack ? after.putBack->outcome : Outcome::NothingHeld;
    if (outcome == Outcome::Whole) lines << QStringLiteral("The network was put back as it was before the load.");
    if (outcome == Outcome::WithoutSome) {
        for (const VelmorTarn::DeviceNotPutBack& left : after.putBack->notPutBack)
            lines << QStringLiteral("%1 could not be put back: %2.").arg(deviceText(left.device), notPutBackWhy(left));
        lines << QStringLiteral("The rest of the network was put back as it was before the load.");
    }
    if (outcome == Outcome::Failed) {
        // What the network holds is what its devices say, not what the put-back would have made.
        lines << (after.stillSending.empty() && after.didNotAnswer.empty()
                      ? QStringLiteral("The network was disconnected for the load and now holds no connections.")
                      : QStringLiteral("The network was disconnected for the load and could not be put back."));
    }
    if ((outcome == Outcome::Failed || outcome == Outcome::NothingHeld) && !after.stillSending.empty())
        lines << QStringLiteral("Still sending: %1.").arg(devicesText(after.stillSending));
    // Whatever the put-back made, a device that did not answer once it had ended (it left the bus meanwhile, or
    // stopped answering) may no longer hold it: it is named, unless a line above names it already.
    std::vector<UInt64> silent;
    for (UInt64 guid : after.didNotAnswer) {
        const bool named = after.putBack && std::any_of(after.putBack->notPutBack.begin(),
                                                        after.putBack->notPutBack.end(),
                                                        [guid](const auto& left) { return left.device.guid == guid; });
        if (!named) silent.push_back(guid);
    }
    if (!silent.empty()) lines << QStringLiteral("Did not answer after the load: %1.").arg(devicesText(silent));
    return lines.join(QLatin1Char('\n'));
}
