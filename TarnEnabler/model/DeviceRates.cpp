/*
 * Finds the sample rates a device supports, preferring the comma-separated list in its HAL
 * property and falling back on getSampleRates when that list yields nothing.
 */
#include "DeviceRates.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

#include "ITarnDevice.h"

namespace VelmorTarn {

std::vector<UInt32> toldSampleRates(ITarnDevice& device) {
    std::string told;
    try {
        if (device.getHALProperty(kSupportedRatesProperty, told) != noErr) told.clear();
    } catch (...) {
        told.clear();  // a device without the property
    }
    std::vector<UInt32> rates;
    std::istringstream list(told);
    for (std::string rate; std::getline(list, rate, ',');) {
        // Leading blanks are skipped and text without a number gives 0, so "44100, 48000,x" yields
        // 44100 and 48000.
        const unsigned long value = std::strtoul(rate.c_str(), nullptr, 10);
        if (value != 0) rates.push_back(static_cast<UInt32>(value));
    }
    return rates;
}

bool saysItRunsAt(ITarnDevice& device, UInt32 rate) {
    // Rate 0 is accepted without asking the device.
    if (rate == 0) return true;
    try {
        std::vector<UInt32> rates = toldSampleRates(device);
        if (rates.empty()) rates = device.getSampleRates();
        return std::find(rates.begin(), rates.end(), rate) != rates.end();
    } catch (...) {
        return false;
    }
}

}  // namespace VelmorTarn
