// Taking resources again in one bus generation while further bus resets come. Every allocation at the isochronous
// resource manager names the generation it is made in, and a bus reset in the middle of taking a stream's channels
// and bandwidth again voids what was taken before it (IEEE 1394 puts the registers back to their initial values).
// Such a failure says nothing of the room on the bus: the whole taking starts again in the new generation, and the
// stream loses nothing. The enabler's streams and the computer's take their resources again through this one loop.
#pragma once

#include "C1394Bus.h"
#include "MacErrors.h"

namespace VelmorTarn {

// A bus that keeps resetting for longer than this (a cable that keeps making and breaking contact) leaves the
// attempt's last failure to the caller; the reset after it is heard and handled again.
inline constexpr UInt32 kGenerationsRiddenOut = 4;

// Calls attempt() (true: done) until it succeeds, or fails in the generation it began in, or has begun in
// kGenerationsRiddenOut generations; whether it succeeded.
template <class Attempt>
bool RideOutResets(const C1394Bus& bus, Attempt&& attempt) {
    for (UInt32 tries = 1;; ++tries) {
        UInt32 began = 0;
        const bool known = bus.GetBusGeneration(&began) == noErr;
        if (attempt()) return true;
        UInt32 now = 0;
        if (!known || tries == kGenerationsRiddenOut || bus.GetBusGeneration(&now) != noErr || now == began)
            return false;
    }
}

}  // namespace VelmorTarn
