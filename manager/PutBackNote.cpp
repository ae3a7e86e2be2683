#include "PutBackNote.h"

#include <algorithm>
#include <map>
#include <vector>

#include "CTarnCMBusContainer.h"
#include "DeviceInfo.h"
#include "DeviceListing.h"
#include "LocalizedText.h"
#include "PresetCoverage.h"

namespace {

using Outcome = VelmorTarn::PutBack::Outcome;

// The devices not put back, one line each, then the line saying the rest is back.
std::string withoutSomeNote(const std::vector<VelmorTarn::DeviceNotPutBack>& left, CTarnCMBusContainer& container) {
    std::map<UInt64, DeviceFacts> facts;
    try {
        facts = deviceFactsOf(container);
    } catch (...) {
        // A device that went away meanwhile: the others are named by their names alone.
    }
    std::vector<DeviceInfo> devices;
    for (const VelmorTarn::DeviceNotPutBack& device : left) {
        DeviceInfo info;
        info.model = device.device.model;
        info.guid = device.device.guid;
        devices.push_back(info);
        // The name the kept network gives it; a device still on the bus keeps its own facts.
        facts.try_emplace(device.device.guid, DeviceFacts{device.device.nickname, {}, device.device.model, false});
    }
    const std::vector<std::string> names = deviceNames(devices, facts);
    std::string note;
    for (std::size_t i = 0; i < left.size(); ++i)
        note += formatText(localizedString("String.PutBack.Device"), {names[i], container.notPutBackWhy(left[i])}) +
                "\n";
    return note + localizedString("String.PutBack.Rest");
}

// The devices of the network with those GUIDs, named as every alert names them; none where they cannot be named now.
std::vector<std::string> namesOf(const std::vector<UInt64>& guids, CTarnCMBusContainer& container) {
    if (guids.empty()) return {};
    try {
        std::vector<DeviceInfo> devices;
        for (const DeviceInfo& device : listDevices(container)) {
            if (device.modelID != 0 && std::find(guids.begin(), guids.end(), device.guid) != guids.end())
                devices.push_back(device);
        }
        if (!devices.empty()) return deviceNames(devices, deviceFactsOf(container));
    } catch (...) {
        // A device that went away meanwhile: nothing is said of what cannot be named.
    }
    return {};
}

// The line naming the devices other programs had left sending that the load stopped; empty where it stopped none
// of them, or none can be named now.
std::string othersStoppedNote(const std::vector<UInt64>& stopped, CTarnCMBusContainer& container) {
    const std::vector<std::string> names = namesOf(stopped, container);
    if (names.empty()) return {};
    return formatText(localizedString("String.PutBack.Others"), {nameList(names)});
}

// A put-back that failed: that the network holds no connections only where no device says it sends or fails to
// answer as the put-back ended; otherwise those devices, named.
std::string failedNote(const VelmorTarn::NetworkSending& sending, CTarnCMBusContainer& container) {
    std::vector<UInt64> notQuiet;
    for (const VelmorTarn::DeviceSaid& device : sending.devices()) {
        if (device.says != VelmorTarn::DeviceSays::Stopped) notQuiet.push_back(device.guid);
    }
    if (notQuiet.empty()) return localizedString("String.PutBack.Failed");
    const std::vector<std::string> names = namesOf(notQuiet, container);
    if (names.empty()) return localizedString("String.PutBack.FailedUnknown");
    return formatText(localizedString("String.PutBack.FailedSending"), {nameList(names)});
}

// What the network holds of what this program's network held.
std::string ownNote(const VelmorTarn::PutBack& putBack, CTarnCMBusContainer& container) {
    switch (putBack.outcome) {
    case Outcome::NothingHeld: return {};
    case Outcome::Whole: return localizedString("String.PutBack.Whole");
    case Outcome::WithoutSome: return withoutSomeNote(putBack.notPutBack, container);
    case Outcome::Failed: break;
    }
    return failedNote(putBack.sending, container);
}

}  // namespace

std::string putBackNote(const std::optional<VelmorTarn::PutBack>& putBack,
                        CTarnCMBusContainer& container) {
    if (!putBack) return {};
    const std::string own = ownNote(*putBack, container);
    const std::string others = othersStoppedNote(putBack->othersStopped, container);
    if (own.empty() || others.empty()) return own + others;
    return own + "\n" + others;
}

bool networkPutBack(const std::optional<VelmorTarn::PutBack>& putBack) {
    return putBack && (putBack->outcome == Outcome::Whole || putBack->outcome == Outcome::WithoutSome);
}
