/*
 * Hands out isochronous channels at the resource manager from a list of candidates read once.
 * Repeated calls to take() work that list down, so a channel tried before is not tried again.
 */
#include "ReplacementChannels.h"

#include "C1394Bus.h"
#include "ETarnException.h"
#include "IsochChannelMask.h"
#include "MacErrors.h"

using VelmorTarn::raise;

ReplacementChannels::ReplacementChannels(C1394Bus& bus, UInt32 generation, UInt64 inUse)
    : m_bus(bus), m_generation(generation), m_inUse(inUse) {}

UInt32 ReplacementChannels::take() {
    if (!m_candidates) {
        UInt64 available = 0;
        UInt32 generation = 0;
        // On failure m_candidates stays unset, so a later call reads the bus again.
        if (m_bus.GetChannelsAvailable(&available, &generation) != noErr || generation != m_generation)
            raise<VelmorTarn::ETarnCommsException>();
        // With 2, 3 and 5 available and 3 in use, 2 and 5 remain; if 2 is refused as not free, the
        // loop goes on to 5.
        m_candidates = available & ~m_inUse;
    }
    for (;;) {
        const UInt32 channel = tarn_model::takeLowestFreeChannel(*m_candidates);
        if (channel == tarn_model::kNoIsochChannel) return channel;
        const OSStatus status = m_bus.AllocateChannel(channel, m_generation);
        if (status == noErr) return channel;
        if (status != kFWChannelNotFreeErr) raise<VelmorTarn::ETarnCommsException>();
    }
}
