// The bandwidth the computer's output streams hold on the bus now, as the computer's transporter recorded its
// allocation: what stopping them gives back. The computer's transporter answers every IsRunning with "running", and
// a stream of the computer holds its isochronous channel from its creation on, whether or not its start found
// bandwidth: a start the bus refused (1005) leaves the stream with its channel and no bandwidth, and a bus reset
// since the allocation leaves it none until the next start. Only the transporter's record tells what it holds.
#pragma once

#include "MacTypes.h"

namespace VelmorTarn {

class ITarnDevice;

// noErr with `units` set to the allocation units the computer's output streams hold in the bus's present
// generation (0 where they hold none). Otherwise the status that kept the computer from saying, `units` 0: the
// bus's, or 4103 for a device that is not the computer's (a transporter device, a placeholder).
OSStatus computerBandwidthHeld(ITarnDevice& device, UInt32* units);

}  // namespace VelmorTarn
