/*
 * Walks the device's entities, sets or clears the reference constants of each one's first
 * destination, and rebuilds the source list, which stays empty after an off call.
 */
#include "MIDIDriverDevice.h"

#include <cstdint>

void MIDIDriverDevice::SetUpEndpoints(bool on) {
    m_numEntities = MIDIDeviceGetNumberOfEntities(m_device);
    m_sources.clear();
    for (ItemCount i = 0; i < m_numEntities; ++i) {
        const MIDIEntityRef entity = MIDIDeviceGetEntity(m_device, i);
        if (MIDIEntityGetNumberOfDestinations(entity) > 0) {
            const MIDIEndpointRef destination = MIDIEntityGetDestination(entity, 0);
            if (on)
                MIDIEndpointSetRefCons(destination, this, reinterpret_cast<void*>(static_cast<std::uintptr_t>(i)));
            else
                MIDIEndpointSetRefCons(destination, nullptr, nullptr);
        }
        // Entities without a source add nothing: if only entities 0 and 2 have one, entity 2's
        // source is at position 1.
        if (on && MIDIEntityGetNumberOfSources(entity) > 0) m_sources.push_back(MIDIEntityGetSource(entity, 0));
    }
}
