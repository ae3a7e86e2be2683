// How the menu application names a device in its Devices menu and in the warnings that name one, worked from the
// studio file: the model name, then the nickname in parentheses where the device has one of its own; a device that
// reads so like another device of the menu (those a plug-in drives on the first bus) adds its GUID in parentheses,
// as every program writes it (platform::GuidWords). The computer by its model name and the name it answers for its
// user's.
#pragma once

#include <string>

#include "GeneratedStudio.h"
#include "GuidWords.h"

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
        return label + " (" + platform::GuidWords(device.guid) + ")";
    }
    return label;
}

}  // namespace tarn_test::studios
