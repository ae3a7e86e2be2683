// Channels for output streams whose own another bus client took in the second a bus reset gave (IEEE 1394 gives
// every holder that second to take its resources again, and anyone may win the race). A stream moves to the lowest
// channel from 2 up (0 and 1 stay for whoever asks for them by number) that the resource manager shows free and that
// none of this network's connections is on: their listeners listen there, and a stream that has not taken its own
// channel again yet will, so a stream put on one would be heard by inputs it was never connected to.
#pragma once

#include <optional>

#include "MacTypes.h"

class C1394Bus;

class ReplacementChannels {
public:
    // `inUse`: the channels the network's connections are on, one bit per channel as in the resource manager's
    // registers (IsochChannelMask.h). Nothing is read from the bus until a channel is asked for.
    ReplacementChannels(C1394Bus& bus, UInt32 generation, UInt64 inUse);

    // A channel taken at the resource manager in the generation given: the list of free channels is read once, the
    // first time, and a channel another client takes since is passed over for the next. kNoIsochChannel when none is
    // left; 1002 when the bus does not answer or has moved on to another generation.
    UInt32 take();

private:
    C1394Bus& m_bus;
    UInt32 m_generation;
    UInt64 m_inUse;
    std::optional<UInt64> m_candidates;
};
