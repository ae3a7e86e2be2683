// What a configuration read from outside must satisfy before anything of the live network changes for it. The
// restorer applies a configuration step by step (rates, streams, plugs, connections); a value it cannot apply
// found half-way leaves those steps behind. So the read tree is checked whole first:
// - every sample rate is one the streams can carry (a device that saved none, 0, keeps its own; an audio plug of
//   the computer must have one, since its stream is made at that rate);
// - the devices that connections join agree on the rate they saved, as joined devices run at one rate (a device
//   nothing joins to the others may keep its own);
// - no two plugs share a unique stream endpoint id, by which the patches name them.
#pragma once

#include <optional>
#include <string>

class TarnConfigurationRead;

namespace ConfigurationCheck {

// The first fault found, in words a person can act on; none when the configuration can be applied.
std::optional<std::string> firstFault(TarnConfigurationRead* configuration);


}  // namespace ConfigurationCheck
