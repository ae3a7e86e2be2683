// What the streams on the bus the enabler manages ask of it once the menu application has joined one more device
// to the computer, for the bandwidth judge (BandwidthJudge.h). A device sends (every output stream of it, at the
// rate it runs at) when one of its outputs, its word clock's among them, is connected; every device with a
// connection counts for the bus's speed; the joining device sends and counts at the network's rate. The
// computer's streams are what the stream device held at the join (ComputerStreams.h); after a join, those it made
// are checked against the streams the plugs it connected need (computerStreamsTheJoinNeeds).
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
// The computer's output streams a join made toward the device, as the plugs it connected there need them: on each
// stream, the sequences up to the furthest place a plug of the device listens at in it (IEC 61883-6: a device reads
// each of its sequences at its place in every data block), and a stream that carries only the computer's clock for
// the device its two placeholder audio sequences. In the computer's stream order.
std::vector<int> computerStreamsTheJoinNeeds(VelmorTarn::ITarnDevice& computer, VelmorTarn::ITarnDevice& joined);

StreamRequest requestOfJoin(const GeneratedStudio& studio, const std::vector<VelmorTarn::ITarnDevice*>& devices,
                            VelmorTarn::ITarnDevice& joining, UInt32 rate, std::vector<int> computerStreams);

}  // namespace tarn_test::studios
