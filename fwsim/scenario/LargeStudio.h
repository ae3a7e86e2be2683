// Large simulated studios for benchmarks, tests and people: the scenario text (format in fwsim/README.md) of a
// studio of n devices besides the computer, up to 62 (63 nodes, the most an IEEE 1394 bus addresses), mixing the
// built-in studio's families in its proportions, with an optional patch section that connects it as a patched
// studio is: a word-clock master feeding every device, a few devices' outputs fanned out to every other device's
// first audio and MIDI inputs and to the computer, and the computer playing into some of them. Only those few
// devices and the computer transmit, so the patch fits the bus's bandwidth at every size.
//
// Text only: linking it brings in neither the simulator nor the system.
#pragma once

#include <string>

namespace fwsim {

constexpr int kLargeStudioMinDevices = 8;   // the built-in studio's families, each once
constexpr int kLargeStudioMaxDevices = 62;  // with the computer, 63 nodes: physical ids 0-62

enum class StudioPatch { None, Patched };

// The scenario's JSON text; std::out_of_range for a device count outside the two limits above.
std::string largeStudioScenario(int devices, StudioPatch patch = StudioPatch::Patched);

}  // namespace fwsim
