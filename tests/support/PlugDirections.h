// The device model's direction flags and plug types, by the names the model's tests use, and a device's plug found
// by them.
#pragma once

#include <cstddef>
#include <vector>

#include "ITarnDevice.h"
#include "ITarnPlug.h"

namespace tarn_test {

using VelmorTarn::kPlugTypeAudio;
using VelmorTarn::kPlugTypeMIDI;
using VelmorTarn::kPlugTypeWordClock;

// Direction flags of the device model: true for input (destination), false for output (source).
inline constexpr bool kOut = false;
inline constexpr bool kIn = true;

// The index-th plug, in id order, of one direction and type of a device; null where it has fewer.
inline VelmorTarn::ITarnPlug* plugOf(VelmorTarn::ITarnDevice* device, bool isDst, UInt32 type, std::size_t index = 0) {
    std::vector<unsigned int> ids;
    device->getPlugIds(isDst, type, ids);
    return index < ids.size() ? device->getPlug(isDst, type, ids[index]) : nullptr;
}

}  // namespace tarn_test
