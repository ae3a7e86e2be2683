// CoreMIDI stand-in: the MIDI setup of the computer as a registry of devices, each with entities, each entity with
// its source and destination endpoints, every object carrying string and integer properties. A MIDI driver
// publishes its devices into it (MIDIDeviceCreate, MIDIDeviceAddEntity, MIDISetupAddDevice) and delivers its
// input (MIDIReceived); applications list them, read and rename them, and restart the MIDI server. Objects are
// 32-bit references that stay valid until the registry is reset (TarnCoreMIDI.h). Thread-safe.
#pragma once

#include "CFBase.h"
#include "MacTypes.h"

using MIDIObjectRef = UInt32;
using MIDIDeviceRef = MIDIObjectRef;
using MIDIEntityRef = MIDIObjectRef;
using MIDIEndpointRef = MIDIObjectRef;
using ItemCount = UInt32;
using ByteCount = UInt32;
// Host time in nanoseconds.
using MIDITimeStamp = UInt64;

// Property keys.
extern const CFStringRef kMIDIPropertyName;
extern const CFStringRef kMIDIPropertyManufacturer;
extern const CFStringRef kMIDIPropertyModel;
// Integer: non-zero while the device's driver cannot reach it.
extern const CFStringRef kMIDIPropertyOffline;

// Statuses.
enum : OSStatus {
    kMIDIUnknownEndpoint = -10834,    // no endpoint with that reference, or it has no driver behind it
    kMIDIUnknownProperty = -10835,    // the object has no such property
    kMIDIWrongPropertyType = -10836,  // the property holds another type
    kMIDIObjectNotFound = -10842,     // no object with that reference
};

// --- Packets: a list of variable-length packets, each a time stamp, a length and that many bytes. Packets lie one
// after the other on 4-byte boundaries (as CoreMIDI packs them), so walk them with MIDIPacketNext.
#pragma pack(push, 4)
struct MIDIPacket {
    MIDITimeStamp timeStamp;
    UInt16 length;
    Byte data[256];
};
struct MIDIPacketList {
    UInt32 numPackets;
    MIDIPacket packet[1];
};
#pragma pack(pop)

MIDIPacket* MIDIPacketNext(const MIDIPacket* packet);
// Starts an empty list in a buffer; answers where the first packet goes.
MIDIPacket* MIDIPacketListInit(MIDIPacketList* list);
// Appends the bytes as a new packet in a list of listSize bytes (the same time stamp and a current packet with
// room continue it instead); answers the packet written, or null when the list is full.
MIDIPacket* MIDIPacketListAdd(MIDIPacketList* list, ByteCount listSize, MIDIPacket* current, MIDITimeStamp time,
                              ByteCount numBytes, const Byte* data);

// --- The published devices, in the order they were added; 0 past the end.
ItemCount MIDIGetNumberOfDevices();
MIDIDeviceRef MIDIGetDevice(ItemCount index);
ItemCount MIDIDeviceGetNumberOfEntities(MIDIDeviceRef device);
MIDIEntityRef MIDIDeviceGetEntity(MIDIDeviceRef device, ItemCount index);
ItemCount MIDIEntityGetNumberOfSources(MIDIEntityRef entity);
MIDIEndpointRef MIDIEntityGetSource(MIDIEntityRef entity, ItemCount index);
ItemCount MIDIEntityGetNumberOfDestinations(MIDIEntityRef entity);
MIDIEndpointRef MIDIEntityGetDestination(MIDIEntityRef entity, ItemCount index);

// A new string the caller releases.
OSStatus MIDIObjectGetStringProperty(MIDIObjectRef object, CFStringRef key, CFStringRef* value);
OSStatus MIDIObjectSetStringProperty(MIDIObjectRef object, CFStringRef key, CFStringRef value);
OSStatus MIDIObjectGetIntegerProperty(MIDIObjectRef object, CFStringRef key, SInt32* value);
OSStatus MIDIObjectSetIntegerProperty(MIDIObjectRef object, CFStringRef key, SInt32 value);
OSStatus MIDIObjectRemoveProperty(MIDIObjectRef object, CFStringRef key);
// A new dictionary (string keys; string values, integers as CFNumber) the caller releases. deep changes nothing:
// the object's own properties only.
OSStatus MIDIObjectGetProperties(MIDIObjectRef object, CFPropertyListRef* properties, Boolean deep);

// Restarts the MIDI server: clients see the setup again, with its current names.
OSStatus MIDIRestart();

// --- Publishing, as a driver does. A created device is listed once added to the setup; owner is the driver
// (MIDIDriverRef) that serves it.
OSStatus MIDIDeviceCreate(void* owner, CFStringRef name, CFStringRef manufacturer, CFStringRef model,
                          MIDIDeviceRef* device);
// A new entity at the end of the device's list, with that many source and destination endpoints.
OSStatus MIDIDeviceAddEntity(MIDIDeviceRef device, CFStringRef name, Boolean embedded, ItemCount sources,
                             ItemCount destinations, MIDIEntityRef* entity);
// Removes the entity and its endpoints; the entities behind it move up.
OSStatus MIDIDeviceRemoveEntity(MIDIDeviceRef device, MIDIEntityRef entity);
OSStatus MIDISetupAddDevice(MIDIDeviceRef device);
OSStatus MIDISetupRemoveDevice(MIDIDeviceRef device);

// A driver's two reference constants on a destination, handed back to its Send.
OSStatus MIDIEndpointSetRefCons(MIDIEndpointRef endpoint, void* ref1, void* ref2);
OSStatus MIDIEndpointGetRefCons(MIDIEndpointRef endpoint, void** ref1, void** ref2);
// A driver delivers input of one of its sources to the MIDI server's clients.
OSStatus MIDIReceived(MIDIEndpointRef source, const MIDIPacketList* list);
