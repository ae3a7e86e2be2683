#include "PresetCoverage.h"

#include <algorithm>
#include <filesystem>

#include "CTarnCMBusContainer.h"
#include "ITarnDevice.h"

namespace {

// A model id whose devices stand in for one another only when their model names are the same too.
constexpr unsigned long kNamedFamilyModelID = 0x10000F;

bool canStandIn(const DeviceInfo& device, const DeviceInfo& target) {
    if (device.vendorID != target.vendorID || device.modelID != target.modelID) return false;
    return device.modelID != kNamedFamilyModelID || device.model == target.model;
}

}  // namespace

std::map<UInt64, DeviceFacts> deviceFactsOf(CTarnCMBusContainer& container) {
    std::vector<VelmorTarn::ITarnDevice*> devices;
    container.getAllDevices(devices);
    std::map<UInt64, DeviceFacts> facts;
    for (VelmorTarn::ITarnDevice* device : devices) {
        if (device->isStreamingDriver()) continue;
        facts[device->getGUID()] = {device->getNameString(VelmorTarn::kNameStringNickName), device->getSampleRates()};
    }
    return facts;
}

std::vector<DeviceInfo> devicesNotHeld(const std::vector<DeviceInfo>& present, const CTarnCMDoc& preset) {
    // The device phase of a restore: every target takes the device with its GUID ...
    std::vector<const DeviceInfo*> unmatched;
    for (const DeviceInfo& device : present) {
        if (device.modelID == 0) continue;
        const bool named = std::any_of(preset.m_targets.begin(), preset.m_targets.end(),
                                       [&device](const DeviceInfo& target) { return target.guid == device.guid; });
        if (!named) unmatched.push_back(&device);
    }
    // ... and a target that is missing, from the last to the first, the first spare device that can stand in for it.
    for (auto target = preset.m_targets.rbegin(); target != preset.m_targets.rend(); ++target) {
        const bool onTheBus = std::any_of(present.begin(), present.end(),
                                          [&](const DeviceInfo& device) { return device.guid == target->guid; });
        if (onTheBus) continue;
        const auto spare = std::find_if(unmatched.begin(), unmatched.end(),
                                        [&](const DeviceInfo* device) { return canStandIn(*device, *target); });
        if (spare != unmatched.end()) unmatched.erase(spare);
    }
    std::vector<DeviceInfo> left;
    for (const DeviceInfo* device : unmatched) left.push_back(*device);
    return left;
}

std::vector<std::string> deviceNames(const std::vector<DeviceInfo>& devices,
                                     const std::map<UInt64, DeviceFacts>& facts) {
    std::vector<std::string> names;
    for (const DeviceInfo& device : devices) {
        const auto known = facts.find(device.guid);
        const std::string nickname = known != facts.end() ? known->second.nickname : std::string();
        names.push_back(nickname.empty() || nickname == device.model ? device.model
                                                                      : device.model + " \"" + nickname + "\"");
    }
    // Two devices the names cannot tell apart are told apart by their GUIDs.
    std::vector<std::string> told = names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (std::count(names.begin(), names.end(), names[i]) > 1) told[i] += " (" + guidText(devices[i].guid) + ")";
    }
    return told;
}

std::string andList(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
        text += items[i];
    }
    return text;
}

std::string nameList(const std::vector<std::string>& names) {
    std::vector<std::string> each;
    for (const std::string& name : names) each.push_back("the " + name);
    return andList(each);
}

std::string presetTitle(const std::string& path) { return std::filesystem::path(path).stem().string(); }
