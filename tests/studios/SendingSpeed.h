// The speed a device's transmitters keep, read from its own registers, not through the enabler: the speed it starts
// its output at, which is the one the program that ran it last gave it (a speed the bus ran at because of a slower
// device that has gone since, where nothing gave it another). A join asks the bus for the device's streams at that
// speed as the device starts, before the join has the bus run at its own (JoinRefusal.h).
#pragma once

#include <optional>

#include "GeneratedStudio.h"

namespace fwsim {
class SimNetwork;
}

namespace tarn_test::studios {

// Mbit/s: the slowest of its transmitters' speed fields (an HB7-family device's HB7 and LQ6 transmitters, a KSV's
// transmitting ports); none for a kind whose registers keep no such speed (a VTR08 sends at its link's one speed, a
// test device's streams take no bandwidth).
std::optional<int> speedItSendsAt(fwsim::SimNetwork& net, const StudioDevice& device);

}  // namespace tarn_test::studios
