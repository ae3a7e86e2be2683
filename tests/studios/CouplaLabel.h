// How the menu application names a device in its Devices menu and in the warnings that name one, worked from the
// studio file: the model name, then the nickname in parentheses where the device has one of its own; a device that
// reads so like another device of the menu (those a plug-in drives on the first bus) adds its GUID in parentheses,
// in lower-case hexadecimal without leading zeros. The computer by its model name and the name it answers for its
// user's.
#pragma once

#include <cinttypes>
#include <cstdio>
#include <string>

#include "GeneratedStudio.h"

namespace tarn_test::studios {

inline constexpr const char* kCouplaComputerLabel = "Streaming Driver (Tarn Driver)";

inline std::string couplaLabel(const GeneratedStudio& studio, const StudioDevice& device) {
    const auto named = [](const StudioDevice& d) {
        if (d.nickname.empty() || d.nickname == d.modelName) return d.modelName;
        return d.modelName + " (" + d.nickname + ")";
    };
    const std::string label = named(device);
    for (const StudioDevice* other : studio.devicesOnBus(0, true)) {
        if (other->guid == device.guid || named(*other) != label) continue;
        char guid[17];
        std::snprintf(guid, sizeof guid, "%" PRIx64, device.guid);
        return label + " (" + guid + ")";
    }
    return label;
}

}  // namespace tarn_test::studios
