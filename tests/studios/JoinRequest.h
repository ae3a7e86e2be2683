// What the streams on the bus the enabler manages ask of it once the menu application has joined one more device
// to the computer, for the bandwidth judge (BandwidthJudge.h). A device sends (every output stream of it, at the
// rate it runs at) when one of its outputs, its word clock's among them, is connected; every device with a
// connection counts for the bus's speed; the joining device sends and counts at the network's rate. The
// computer's streams are what the stream device held at the join (ComputerStreams.h), not worked out here.
#pragma once

#include <vector>

#include "BandwidthJudge.h"
#include "GeneratedStudio.h"
#include "MacTypes.h"

namespace VelmorTarn {
class ITarnDevice;
}

namespace tarn_test::studios {

// The devices of the bus manager's list as they stand without the join (before it, or after it was refused), the
// computer's streaming driver among them.
StreamRequest requestOfJoin(const GeneratedStudio& studio, const std::vector<VelmorTarn::ITarnDevice*>& devices,
                            VelmorTarn::ITarnDevice& joining, UInt32 rate, std::vector<int> computerStreams);

}  // namespace tarn_test::studios
