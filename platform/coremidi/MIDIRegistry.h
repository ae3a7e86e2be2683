// Internal to the CoreMIDI stand-in: the one registry of MIDI objects behind the client calls, the publishing
// calls and the server stand-in, under one lock.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CoreMIDI.h"
#include "TarnMIDIServer.h"

namespace coremidisim {

struct Value {
    bool isInteger = false;
    SInt32 integer = 0;
    std::string text;
};

enum class ObjectKind : UInt8 { Device, Entity, Source, Destination, DeviceList };

struct MIDIObject {
    ObjectKind kind = ObjectKind::Device;
    std::map<std::string, Value> properties;
    MIDIObjectRef parent = 0;                // an entity's device, an endpoint's entity
    void* owner = nullptr;                   // a device's driver
    std::vector<MIDIEntityRef> entities;     // of a device
    std::vector<MIDIEndpointRef> sources;    // of an entity
    std::vector<MIDIEndpointRef> destinations;
    void* refCon1 = nullptr;                 // of a destination, for its driver
    void* refCon2 = nullptr;
    std::vector<MIDIDeviceRef> listed;       // of a device list
};

struct Registry {
    std::mutex lock;
    std::map<MIDIObjectRef, MIDIObject> objects;
    std::vector<MIDIDeviceRef> setup;  // the published devices
    MIDIObjectRef nextRef = 1;
    UInt32 restarts = 0;
    std::vector<TarnMIDIReceipt> received;
};

Registry& registry();
// The object of a reference, or null; the registry's lock is held by the caller.
MIDIObject* find(Registry& r, MIDIObjectRef ref);
MIDIObjectRef make(Registry& r, ObjectKind kind, MIDIObjectRef parent);

}  // namespace coremidisim
