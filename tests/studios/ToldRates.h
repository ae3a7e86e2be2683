// The rates the devices of a studio say they run at, as the simulated network holds them now: what each one's kind
// runs at (DeviceKinds.h), which the test device tells though its plug-in lists 44.1, 48 and 96 kHz for its streams
// whatever it runs at, but a WV9 board that is its own word-clock master makes its own clock and says 44.1 kHz alone
// until it follows another clock again. The enabler pairs a template's places with spare devices by what they
// say, on the network as it stands before a load disconnects anything: a test takes these then.
#pragma once

#include <cstdint>
#include <map>

#include "GeneratedStudio.h"

namespace fwsim {
class SimNetwork;
}

namespace tarn_test::studios {

// By GUID, as kRates bits: every device of the studio's first bus that a plug-in drives.
using ToldRates = std::map<std::uint64_t, unsigned>;

ToldRates ratesTheDevicesSay(const GeneratedStudio& studio, fwsim::SimNetwork& net);

// The rates the device's plug-in lists while the device follows another clock, as kRates bits.
unsigned ratesItsPlugInLists(const StudioDevice& device);
// Those it lists while it follows no clock (its word-clock input linked to nothing): a WV9 then makes its own clock.
unsigned ratesItListsOnItsOwnClock(const StudioDevice& device);

}  // namespace tarn_test::studios
