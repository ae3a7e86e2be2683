// A read-back of the network (a file the enabler wrote of the live network for a program: TarnCoupla's save, the
// patchbay's Update file after Apply) against what the simulator shows, never the programs' objects: of the units
// and channels the bus has free with nothing connected (another client's and what devices keep of their own
// aside), what the bandwidth judge sums for the file's streams (each device standing for itself; the computer's
// streams as the stream device holds them, since how a program lays them out is its own) is taken (the channels at
// least so many: the test devices' plug-in, the tests' own, leaves taken the channels of streams it did not start);
// each linked device whose registers keep a rate runs at the rate the file gives it (ratesKeptOnTheBus); the
// computer's audio and MIDI streams on the simulated stream device are the file's linked computer plugs, so many
// each way (its audio outputs at least so many: a stream without linked audio carries placeholders). Each
// disagreement is one line.
#pragma once

#include <string>
#include <vector>

#include "GeneratedStudio.h"

namespace fwsim {
class SimNetwork;
}

namespace tarn_test::studios {

// What the bus has free with nothing connected.
struct IdleBus {
    int units = 0;
    int channels = 0;
};
IdleBus idleBus(fwsim::SimNetwork& net);

std::vector<std::string> simulatorDisagreements(const GeneratedStudio& studio, fwsim::SimNetwork& net,
                                                const IdleBus& idle, const std::string& readBack);

}  // namespace tarn_test::studios
