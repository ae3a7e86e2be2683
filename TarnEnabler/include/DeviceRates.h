// The sample rates a device can be set to. A device may tell them in a HAL property of its own (a KSV over all its
// plug layouts, which it switches to reach a rate; a ZK16 card those of its mode); any other only lists the rates
// its streams give now, which may lack rates it takes (a WV9 that is word-clock master lists 44.1 kHz alone).
#pragma once

#include <vector>

#include "MacTypes.h"

namespace VelmorTarn {

class ITarnDevice;

// The HAL property in which a device tells the rates it can be set to, as decimal numbers apart by commas.
inline constexpr const char* kSupportedRatesProperty = "SupportedSFCList";

// The rates the device tells it can be set to; empty when it does not tell them.
std::vector<UInt32> toldSampleRates(ITarnDevice& device);

// Whether the device says it can run at the rate: the rates it tells hold it, or, where it tells none, the rates
// it lists now. A rate of 0 (none) every device runs at; a device that cannot be asked says nothing, so no.
bool saysItRunsAt(ITarnDevice& device, UInt32 rate);

}  // namespace VelmorTarn
