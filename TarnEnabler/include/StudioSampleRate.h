// The rate a studio runs at, worked out from its devices: the one most of them run at (of rates that equally many
// run at, the lowest). The computer's own device takes no part: its rate follows its connections, which a program
// that has just started does not have. The bus manager starts at this rate, and the menu application starts the
// network at it, so that a program started after another changed the rate sees the rate the devices were left at.
#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "ITarnDevice.h"
#include "MacTypes.h"

namespace VelmorTarn {

// None when no device names a rate (a device whose rate cannot be read names none).
inline std::optional<UInt32> studioSampleRate(const std::vector<ITarnDevice*>& devices) {
    std::map<UInt32, int> devicesAt;
    for (ITarnDevice* device : devices) {
        if (device == nullptr || device->isStreamingDriver()) continue;
        UInt32 rate = 0;
        try {
            rate = device->getSampleRate();
        } catch (...) {
            continue;
        }
        if (rate != 0) ++devicesAt[rate];
    }
    const auto most = std::max_element(devicesAt.begin(), devicesAt.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    if (most == devicesAt.end()) return std::nullopt;
    return most->first;
}

}  // namespace VelmorTarn
