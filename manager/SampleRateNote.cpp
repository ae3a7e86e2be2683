#include "SampleRateNote.h"

#include <algorithm>

#include "CTarnCMBusContainer.h"
#include "ITarnDevice.h"
#include "LocalizedText.h"

namespace {

// A rate as the sample-rate window's popup names it, in kHz: 44100 is "44.1", 48000 "48".
std::string kiloHertz(UInt32 rate) {
    std::string text = std::to_string(rate / 1000);
    if (const UInt32 hundreds = (rate % 1000) / 100; hundreds != 0) text += "." + std::to_string(hundreds);
    return text;
}

// "44.1 and 48", "32, 44.1 and 48".
std::string listOf(std::vector<UInt32> rates) {
    std::sort(rates.begin(), rates.end());
    std::string text;
    for (std::size_t i = 0; i < rates.size(); ++i) {
        if (i > 0) text += i + 1 == rates.size() ? " and " : ", ";
        text += kiloHertz(rates[i]);
    }
    return text;
}

}  // namespace

std::map<UInt64, std::vector<UInt32>> deviceRatesOf(CTarnCMBusContainer& container) {
    std::vector<VelmorTarn::ITarnDevice*> devices;
    container.getAllDevices(devices);
    std::map<UInt64, std::vector<UInt32>> rates;
    for (VelmorTarn::ITarnDevice* device : devices) {
        if (!device->isStreamingDriver()) rates[device->getGUID()] = device->getSampleRates();
    }
    return rates;
}

std::vector<LeftOutDevice> devicesLeftOut(const std::vector<DeviceInfo>& present, const CTarnCMDoc& preset,
                                          const std::map<UInt64, std::vector<UInt32>>& rates) {
    std::vector<LeftOutDevice> leftOut;
    for (const DeviceInfo& device : present) {
        if (device.modelID == 0) continue;
        const bool placed = std::any_of(preset.m_targets.begin(), preset.m_targets.end(),
                                        [&device](const DeviceInfo& target) { return modelMatches(device, target); });
        if (placed) continue;
        const auto known = rates.find(device.guid);
        leftOut.push_back({device.model, known != rates.end() ? known->second : std::vector<UInt32>()});
    }
    return leftOut;
}

std::string leftOutNote(unsigned long rate, const std::vector<LeftOutDevice>& devices) {
    const std::string kHz = kiloHertz(static_cast<UInt32>(rate));
    std::string note;
    for (const LeftOutDevice& device : devices) {
        if (!note.empty()) note += "\n";
        const bool cannotRun =
            !device.rates.empty() && std::find(device.rates.begin(), device.rates.end(), rate) == device.rates.end();
        note += cannotRun ? formatText(localizedString("String.Rate.LeftOut"), {kHz, device.name, listOf(device.rates)})
                          : formatText(localizedString("String.Rate.LeftOutOfPreset"), {kHz, device.name});
    }
    return note;
}
