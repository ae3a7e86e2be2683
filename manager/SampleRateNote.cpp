#include "SampleRateNote.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "GuidWords.h"
#include "LocalizedText.h"

namespace {

// A rate as the sample-rate window's popup names it, in kHz: 44100 is "44.1", 48000 "48".
std::string kiloHertz(UInt32 rate) {
    std::string text = std::to_string(rate / 1000);
    if (const UInt32 hundreds = (rate % 1000) / 100; hundreds != 0) text += "." + std::to_string(hundreds);
    return text;
}

// "44.1 and 48", "32, 44.1 and 48" (the rates come sorted).
std::string listOf(const std::vector<UInt32>& rates) {
    std::vector<std::string> each;
    for (UInt32 rate : rates) each.push_back(kiloHertz(rate));
    return andList(each);
}

// Devices left out for one reason: the rates they run at when the rate is not among them, else none (the preset
// has no place for them).
struct Reason {
    std::vector<UInt32> rates;
    std::vector<std::string> names;
};

// The note's format for a reason, for one device or for several.
const char* formatKey(const Reason& reason) {
    const bool one = reason.names.size() == 1;
    if (reason.rates.empty()) return one ? "String.Rate.LeftOutOfPreset" : "String.Rate.LeftOutOfPresetMany";
    return one ? "String.Rate.LeftOut" : "String.Rate.LeftOutMany";
}

// Whether a device of the preset is of the device's model: a model the preset holds at its rate runs at it.
bool holdsModelOf(const CTarnCMDoc& preset, const DeviceInfo& device) {
    return std::any_of(preset.m_targets.begin(), preset.m_targets.end(), [&device](const DeviceInfo& target) {
        return target.vendorID == device.vendorID && target.modelID == device.modelID;
    });
}

// The rates the device gives, sorted.
std::vector<UInt32> ratesOf(const DeviceInfo& device, const std::map<UInt64, DeviceFacts>& facts) {
    const auto known = facts.find(device.guid);
    std::vector<UInt32> rates = known != facts.end() ? known->second.rates : std::vector<UInt32>();
    std::sort(rates.begin(), rates.end());
    return rates;
}

// Adds the devices to the reasons, each by the reason `reasonOf` gives it, in the order their first device comes.
template <class ReasonOf>
void addReasons(std::vector<Reason>& reasons, const std::vector<DeviceInfo>& devices,
                const std::map<UInt64, DeviceFacts>& facts, ReasonOf reasonOf) {
    const std::vector<std::string> names = deviceNames(devices, facts);
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const std::vector<UInt32> rates = reasonOf(devices[i]);
        auto same = std::find_if(reasons.begin(), reasons.end(), [&](const Reason& r) { return r.rates == rates; });
        if (same == reasons.end()) same = reasons.insert(reasons.end(), Reason{rates, {}});
        same->names.push_back(names[i]);
    }
}

// One sentence per reason, each on a line of its own.
std::string sentences(unsigned long rate, const std::vector<Reason>& reasons) {
    const std::string kHz = kiloHertz(static_cast<UInt32>(rate));
    std::string text;
    for (const Reason& reason : reasons) {
        const std::string who = reason.names.size() == 1 ? reason.names.front() : nameList(reason.names);
        if (!text.empty()) text += "\n";
        text += formatText(localizedString(formatKey(reason)), {kHz, who, listOf(reason.rates)});
    }
    return text;
}

// A device that did not take the rate runs at the rates it gives (at least none that is this one). Added to
// `reasons`, where a device left out for the same rates shares their sentence.
std::vector<Reason> refusedRateReasons(const PresetCoverage& coverage, const std::map<UInt64, DeviceFacts>& facts,
                                       std::vector<Reason> reasons = {}) {
    addReasons(reasons, coverage.refusedRate, facts,
               [&facts](const DeviceInfo& device) { return ratesOf(device, facts); });
    return reasons;
}

// The texts that are not empty, one to a line.
std::string lines(std::initializer_list<std::string> texts) {
    std::string joined;
    for (const std::string& text : texts) {
        if (text.empty()) continue;
        if (!joined.empty()) joined += "\n";
        joined += text;
    }
    return joined;
}

}  // namespace

std::string presetNote(unsigned long rate, const CTarnCMDoc& preset, const PresetCoverage& coverage,
                       const std::map<UInt64, DeviceFacts>& facts) {
    std::vector<Reason> reasons;
    addReasons(reasons, coverage.notHeld, facts, [&](const DeviceInfo& device) {
        std::vector<UInt32> rates = ratesOf(device, facts);
        // A device that could run at the rate only has no place in it; so has one whose model the preset holds at
        // it (its current rates may lack rates it takes), unless it tells the rates it can be set to.
        const auto known = facts.find(device.guid);
        const bool told = known != facts.end() && known->second.ratesTold;
        if (std::find(rates.begin(), rates.end(), rate) != rates.end() || (holdsModelOf(preset, device) && !told))
            rates.clear();
        return rates;
    });
    reasons = refusedRateReasons(coverage, facts, std::move(reasons));
    return lines({formatText(localizedString("String.Rate.Preset"), {presetTitle(preset.m_path)}),
                  sentences(rate, reasons)});
}

std::string noPresetNote(unsigned long rate, const PresetCoverage& coverage,
                         const std::map<UInt64, DeviceFacts>& facts) {
    return lines({formatText(localizedString("String.Rate.NoPreset"), {kiloHertz(static_cast<UInt32>(rate))}),
                  sentences(rate, refusedRateReasons(coverage, facts))});
}

std::string unreadablePresetNote(unsigned long rate, const std::string& presetPath) {
    return formatText(localizedString("String.Rate.PresetUnreadable"),
                      {presetTitle(presetPath), kiloHertz(static_cast<UInt32>(rate))});
}

std::string presetLeftOutNotice(unsigned long rate, const std::string& presetPath, const PresetCoverage& coverage,
                                const std::map<UInt64, DeviceFacts>& facts) {
    std::string notHeld;
    if (!coverage.notHeld.empty()) {
        const std::vector<std::string> names = deviceNames(coverage.notHeld, facts);
        const bool one = names.size() == 1;
        notHeld = formatText(localizedString(one ? "String.Preset.LeftOut" : "String.Preset.LeftOutMany"),
                             {presetTitle(presetPath), one ? names.front() : nameList(names)});
    }
    return lines({notHeld, sentences(rate, refusedRateReasons(coverage, facts))});
}

std::string otherInterfaceNote(const std::vector<VelmorTarn::UnmanagedDevice>& devices,
                               const std::map<UInt64, DeviceFacts>& facts) {
    if (devices.empty()) return {};
    std::vector<DeviceInfo> named;
    for (const VelmorTarn::UnmanagedDevice& device : devices) {
        DeviceInfo info;
        info.guid = device.guid;
        info.model = device.model.empty() ? "device (" + platform::GuidWords(device.guid) + ")" : device.model;
        named.push_back(info);
    }
    const std::vector<std::string> names = deviceNames(named, facts);
    const bool one = names.size() == 1;
    return formatText(localizedString(one ? "String.Interface.NotManaged" : "String.Interface.NotManagedMany"),
                      {nameList(names)});
}
