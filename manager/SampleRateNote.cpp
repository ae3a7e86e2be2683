#include "SampleRateNote.h"

#include <algorithm>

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

}  // namespace

std::string presetNote(unsigned long rate, const CTarnCMDoc& preset, const std::vector<DeviceInfo>& notHeld,
                       const std::map<UInt64, DeviceFacts>& facts) {
    const std::vector<std::string> names = deviceNames(notHeld, facts);
    std::vector<Reason> reasons;  // in the order their first device comes
    for (std::size_t i = 0; i < notHeld.size(); ++i) {
        const auto known = facts.find(notHeld[i].guid);
        std::vector<UInt32> rates = known != facts.end() ? known->second.rates : std::vector<UInt32>();
        std::sort(rates.begin(), rates.end());
        // A device that could run at the rate, or whose model the preset holds at it, only has no place in it.
        if (std::find(rates.begin(), rates.end(), rate) != rates.end() || holdsModelOf(preset, notHeld[i])) {
            rates.clear();
        }
        auto same = std::find_if(reasons.begin(), reasons.end(), [&](const Reason& r) { return r.rates == rates; });
        if (same == reasons.end()) same = reasons.insert(reasons.end(), Reason{rates, {}});
        same->names.push_back(names[i]);
    }
    const std::string kHz = kiloHertz(static_cast<UInt32>(rate));
    std::string note = formatText(localizedString("String.Rate.Preset"), {presetTitle(preset.m_path)});
    for (const Reason& reason : reasons) {
        const std::string who = reason.names.size() == 1 ? reason.names.front() : nameList(reason.names);
        note += "\n" + formatText(localizedString(formatKey(reason)), {kHz, who, listOf(reason.rates)});
    }
    return note;
}

std::string noPresetNote(unsigned long rate) {
    return formatText(localizedString("String.Rate.NoPreset"), {kiloHertz(static_cast<UInt32>(rate))});
}
