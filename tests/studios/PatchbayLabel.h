// How the patchbay names a device in its messages: the model, then " : " and the nickname where the device has one
// of its own; the computer as its model (then its nickname).
#pragma once

#include <string>

#include "GeneratedStudio.h"

namespace tarn_test::studios {

inline constexpr const char* kPatchbayComputerLabel = "Streaming Driver";

inline std::string patchbayLabel(const StudioDevice& device) {
    if (!device.nickname.empty() && device.nickname != device.modelName) return device.modelName + " : " + device.nickname;
    return device.modelName;
}

}  // namespace tarn_test::studios
