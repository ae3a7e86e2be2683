// The device model's direction flags and plug types, by the names the model's tests use.
#pragma once

#include "ITarnPlug.h"

namespace tarn_test {

using VelmorTarn::kPlugTypeAudio;
using VelmorTarn::kPlugTypeMIDI;
using VelmorTarn::kPlugTypeWordClock;

// Direction flags of the device model: true for input (destination), false for output (source).
inline constexpr bool kOut = false;
inline constexpr bool kIn = true;

}  // namespace tarn_test
