#include "DevicesOffTheRate.h"

#include <algorithm>
#include <cstdio>

#include "DevicesNotFound.h"
#include "TarnAppMgr.h"
#include "TarnNodeList.h"
#include "TarnWrapRates.h"

namespace {

// More devices than any bus holds: the records asked for at once.
constexpr std::uint32_t kDevicesAsked = 64;

// A rate as a person reads it, in kHz: 44100 is "44.1", 48000 "48".
std::string KiloHertz(std::uint32_t rate) {
    std::string text = std::to_string(rate / 1000);
    if (const std::uint32_t hundreds = rate % 1000 / 100; hundreds != 0) text += "." + std::to_string(hundreds);
    return text;
}

// The rates a device tells, in rising order: "44.1 and 48", "44.1, 48 and 96".
std::string RateList(const WrapDeviceOffTheRate& device) {
    std::vector<std::uint32_t> rates(device.rates, device.rates + std::min<std::uint32_t>(device.rateCount,
                                                                                         TARN_WRAP_TOLD_RATES));
    std::sort(rates.begin(), rates.end());
    rates.erase(std::unique(rates.begin(), rates.end()), rates.end());
    std::string text;
    for (std::size_t i = 0; i < rates.size(); ++i) {
        if (i > 0) text += i + 1 == rates.size() ? " and " : ", ";
        text += KiloHertz(rates[i]);
    }
    return text;
}

// The device as the model names it; by its GUID where the model does not hold it.
std::string DeviceOnTheNetwork(const CTarnAppMgr& manager, std::uint64_t guid) {
    if (const CTarnBaseNode* node = manager.SearchAudioNode(guid); node != nullptr && node->GetOwner() != nullptr) {
        return DeviceText(*node->GetOwner());
    }
    char text[48];
    std::snprintf(text, sizeof text, "Device (GUID %016llx)", static_cast<unsigned long long>(guid));
    return text;
}

}  // namespace

std::vector<std::string> DevicesOffTheRate(const CTarnAppMgr& manager, const std::string& path, bool asTemplate) {
    std::vector<WrapDeviceOffTheRate> off(kDevicesAsked);
    const std::int32_t count = WrapDevicesOffTheRate(path.c_str(), asTemplate, off.data(), kDevicesAsked);
    if (count <= 0) return {};
    off.resize(std::min<std::size_t>(static_cast<std::size_t>(count), off.size()));
    std::vector<std::string> lines;
    for (const WrapDeviceOffTheRate& device : off) {
        lines.push_back(DeviceOnTheNetwork(manager, device.guid) + " at " + KiloHertz(device.rate) + " kHz: only " +
                        RateList(device) + " kHz.");
    }
    return lines;
}
