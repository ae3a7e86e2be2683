/*
 * Works out which present devices a preset load leaves alone, and builds the words that name them.
 * coverageOf asks the container for the preset's pairing and sorts the listed devices into notHeld
 * and refusedRate; coverageAfterLoad repeats that and adds devices found running at another rate,
 * so it is meaningful only once the load is done. The facts map, keyed by GUID, feeds both the
 * rate test and deviceNames, which also needs the devices not being named to spot names that
 * clash.
 */
#include "PresetCoverage.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "BidiIsolation.h"
#include "CTarnCMBusContainer.h"
#include "DeviceListing.h"
#include "DeviceRates.h"
#include "GuidWords.h"
#include "ITarnDevice.h"
#include "SharedNames.h"

namespace {

// A device as a person reads it: its model name, with its nickname when that says more.
// Each name isolated, so that it keeps its own direction in the alert's line.
std::string plainName(const std::string& model, const std::string& nickname) {
    const std::string shown = platform::IsolatedName(model);
    return nickname.empty() || nickname == model ? shown : shown + " \"" + platform::IsolatedName(nickname) + "\"";
}

}  // namespace

std::map<UInt64, DeviceFacts> deviceFactsOf(CTarnCMBusContainer& container) {
    std::vector<VelmorTarn::ITarnDevice*> devices;
    container.getAllDevices(devices);
    std::map<UInt64, DeviceFacts> facts;
    for (VelmorTarn::ITarnDevice* device : devices) {
        if (device->isStreamingDriver()) continue;
        std::vector<UInt32> told = VelmorTarn::toldSampleRates(*device);
        // Taken before `told` is moved into the facts: asking the vector afterwards could report
        // false for a device that did tell its rates.
        const bool ratesTold = !told.empty();
        facts[device->getGUID()] = {device->getNameString(VelmorTarn::kNameStringNickName),
                                    ratesTold ? std::move(told) : device->getSampleRates(),
                                    device->getNameString(VelmorTarn::kNameStringModel), ratesTold};
    }
    return facts;
}

bool PresetCoverage::leavesOut(UInt64 guid) const {
    const auto isIt = [guid](const DeviceInfo& device) { return device.guid == guid; };
    return std::any_of(notHeld.begin(), notHeld.end(), isIt) ||
           std::any_of(refusedRate.begin(), refusedRate.end(), isIt);
}

bool PresetCoverage::connectsTheComputer() const {
    // Being joined is not enough: if the one joined GUID is also in refusedRate, holds() fails for
    // it and the result is false.
    return std::any_of(joined.begin(), joined.end(), [this](UInt64 guid) { return holds(guid); });
}

PresetCoverage coverageOf(CTarnCMBusContainer& container, const std::string& presetPath, UInt32 rate,
                          const std::map<UInt64, DeviceFacts>& facts) {
    const std::optional<VelmorTarn::BusDevicePairing> pairing =
        container.pairingWithTheBus(presetPath, kPresetLoadsAsTemplate);
    PresetCoverage coverage;
    // Here `readable` stays false, so holds() is false for every GUID, although leavesOut() finds
    // nothing in the empty lists.
    if (!pairing) return coverage;
    coverage.readable = true;
    coverage.joined = pairing->joinedToTheComputer;
    const std::vector<UInt64>& left = pairing->leftAsTheyAre;
    for (const DeviceInfo& device : listDevices(container)) {
        if (device.modelID == 0) continue;
        if (std::find(left.begin(), left.end(), device.guid) != left.end()) {
            coverage.notHeld.push_back(device);
            continue;
        }
        // A device given a place that tells it cannot be set to the rate is left at its own.
        const auto known = facts.find(device.guid);
        // Rates that were not told prove no refusal: a device merely listing 44100 is not judged
        // against 48000 here; coverageAfterLoad decides by the rate it runs at.
        if (known == facts.end() || !known->second.ratesTold) continue;
        const std::vector<UInt32>& rates = known->second.rates;
        if (std::find(rates.begin(), rates.end(), rate) == rates.end()) coverage.refusedRate.push_back(device);
    }
    return coverage;
}

PresetCoverage coverageAfterLoad(CTarnCMBusContainer& container, const std::string& presetPath, UInt32 rate) {
    PresetCoverage coverage = coverageOf(container, presetPath, rate, deviceFactsOf(container));
    if (!coverage.readable) return coverage;
    std::vector<VelmorTarn::ITarnDevice*> devices;
    container.getAllDevices(devices);
    const std::vector<DeviceInfo> listed = listDevices(container);
    // Entry i of both lists is taken as the same device, so they must share one order; the two
    // size checks only prevent reading past the shorter list.
    for (std::size_t i = 0; i < devices.size() && i < listed.size(); ++i) {
        const DeviceInfo& device = listed[i];
        // Skipping devices already left out also keeps one from entering refusedRate twice.
        if (device.modelID == 0 || coverage.leavesOut(device.guid)) continue;
        const UInt32 running = devices[i]->getSampleRate();
        if (running != 0 && running != rate) coverage.refusedRate.push_back(device);
    }
    return coverage;
}

std::vector<std::string> deviceNames(const std::vector<DeviceInfo>& devices,
                                     const std::map<UInt64, DeviceFacts>& facts) {
    std::vector<std::string> names;
    for (const DeviceInfo& device : devices) {
        const auto known = facts.find(device.guid);
        names.push_back(plainName(device.model, known != facts.end() ? known->second.nickname : std::string()));
    }
    // Every other device present, as it would be named.
    std::vector<std::string> others;
    for (const auto& [guid, fact] : facts) {
        // A plain copy, because before C++20 a lambda may not capture a structured binding.
        const UInt64 present = guid;
        const auto isIt = [present](const DeviceInfo& device) { return device.guid == present; };
        if (std::none_of(devices.begin(), devices.end(), isIt)) others.push_back(plainName(fact.model, fact.nickname));
    }
    // Two devices the names cannot tell apart are told apart by their GUIDs.
    const std::vector<bool> shared = namesShared(names, others);
    // Suffixes go on a copy, by the index that names, devices and shared have in common.
    std::vector<std::string> told = names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (shared[i]) told[i] += " (" + platform::GuidWords(devices[i].guid) + ")";
    }
    return told;
}

std::string deviceNameOf(CTarnCMBusContainer& container, UInt64 guid) {
    for (const DeviceInfo& device : listDevices(container)) {
        // One device in gives one name out, so front() is valid; the full facts still let a
        // namesake elsewhere add the GUID.
        if (device.guid == guid && device.modelID != 0) return deviceNames({device}, deviceFactsOf(container)).front();
    }
    return {};
}

std::string andList(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Of three items, i = 1 puts ", " before the second and i = 2 puts " and " before the
        // last; a single item gets no separator.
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

// Only the last extension goes: "Studio 44.1.xml" gives "Studio 44.1", but a file named "Studio
// 44.1" gives "Studio 44".
std::string presetTitle(const std::string& path) { return std::filesystem::path(path).stem().string(); }
