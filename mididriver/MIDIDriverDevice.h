// The running object behind one CoreMIDI device of a driver: the device it serves, the number of entities the
// last endpoint set-up saw, and the entities' first sources.
#pragma once

#include <vector>

#include "CoreMIDI.h"

class MIDIDriverDevice {
public:
    explicit MIDIDriverDevice(MIDIDeviceRef device) : m_device(device) {}
    virtual ~MIDIDriverDevice() = default;
    MIDIDriverDevice(const MIDIDriverDevice&) = delete;
    MIDIDriverDevice& operator=(const MIDIDriverDevice&) = delete;

    virtual bool Initialize() = 0;
    // On: every destination's reference constants become (this device, entity index) and each entity's first
    // source is recorded. Off: every destination's constants are cleared.
    virtual void SetUpEndpoints(bool on);

    MIDIDeviceRef Device() const { return m_device; }

protected:
    MIDIDeviceRef m_device;
    ItemCount m_numEntities = 0;
    std::vector<MIDIEndpointRef> m_sources;
};
