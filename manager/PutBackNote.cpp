#include "PutBackNote.h"

#include <map>
#include <vector>

#include "CTarnCMBusContainer.h"
#include "DeviceInfo.h"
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
        note += formatText(localizedString("String.PutBack.Device"), {names[i], left[i].why}) + "\n";
    return note + localizedString("String.PutBack.Rest");
}

}  // namespace

std::string putBackNote(const std::optional<VelmorTarn::PutBack>& putBack,
                        CTarnCMBusContainer& container) {
    if (!putBack) return {};
    switch (putBack->outcome) {
    case Outcome::NothingHeld: return {};
    case Outcome::Whole: return localizedString("String.PutBack.Whole");
    case Outcome::WithoutSome: return withoutSomeNote(putBack->notPutBack, container);
    case Outcome::Failed: break;
    }
    return localizedString("String.PutBack.Failed");
}

bool networkPutBack(const std::optional<VelmorTarn::PutBack>& putBack) {
    return putBack && (putBack->outcome == Outcome::Whole || putBack->outcome == Outcome::WithoutSome);
}
