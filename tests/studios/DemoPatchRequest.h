// What the demo's patch of a generated studio asks of the first bus up to one of its connections, for the bandwidth
// judge (BandwidthJudge.h), as the demo patches (fwsim/README.md): the word-clock master (the patch's, else the first
// device a plug-in drives as the demo's report lists them, by GUID) feeds every other device's clock, so its outputs
// run and every device counts for the bus's speed; then the connections, those of MIDI to the computer last, each in
// the patch's order (none that names a device no plug-in drives on the first bus, where the demo stops and the preset
// tool leaves it out): a device's output makes the device send (every output stream of it, at the patch's rate), a
// computer's output adds a sequence to the computer's one output stream (two placeholder audio sequences where only
// MIDI goes out); last the master's clock to the computer.
#pragma once

#include <cstddef>
#include <vector>

#include "BandwidthJudge.h"
#include "GeneratedStudio.h"

namespace tarn_test::studios {

// The patch's connections (their numbers in the patch) in the order the demo makes them.
std::vector<std::size_t> demoConnectionOrder(const StudioPatchPlan& patch);

// The streams once the demo has made the connections before `connection` in its order and, with `made`, that one.
StreamRequest requestOfDemoPatch(const GeneratedStudio& studio, std::size_t connection, bool made);

// The word-clock master's streams once its clock goes to one more device (`slave`), in the first step of the patch:
// the master sends at the patch's rate, and the two count for the bus's speed (the devices whose clock it fed before
// may only have slowed the bus further, where its streams would have found no room before).
StreamRequest requestOfDemoClockLink(const GeneratedStudio& studio, std::uint64_t slave);

// The streams once the demo has made every connection of the patch and, with `made`, its last step: the master's
// clock to the computer (made where the computer is connected to a device, or no other device follows the master),
// which then follows it and, where it sends nothing, sends a stream of placeholders in step with it.
StreamRequest requestOfDemoComputerClock(const GeneratedStudio& studio, bool made);

}  // namespace tarn_test::studios
