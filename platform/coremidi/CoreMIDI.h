// CoreMIDI stand-in: the MIDI setup of the computer as a registry of devices, each with entities, every object
// carrying string properties. A MIDI driver publishes its devices into it (MIDIDeviceCreate, MIDIDeviceAddEntity,
// MIDISetupAddDevice); applications list them, read and rename them, and restart the MIDI server. Objects are
// 32-bit references that stay valid until the registry is reset (TarnCoreMIDI.h). Thread-safe.
#pragma once

#include "CFBase.h"
#include "MacTypes.h"

using MIDIObjectRef = UInt32;
using MIDIDeviceRef = MIDIObjectRef;
using MIDIEntityRef = MIDIObjectRef;
using ItemCount = UInt32;

// Property keys.
extern const CFStringRef kMIDIPropertyName;
extern const CFStringRef kMIDIPropertyManufacturer;
extern const CFStringRef kMIDIPropertyModel;

// Statuses.
enum : OSStatus {
    kMIDIUnknownProperty = -10835,  // the object has no such property
    kMIDIObjectNotFound = -10842,   // no object with that reference
};

// The published devices, in the order they were added; 0 past the end.
ItemCount MIDIGetNumberOfDevices();
MIDIDeviceRef MIDIGetDevice(ItemCount index);
ItemCount MIDIDeviceGetNumberOfEntities(MIDIDeviceRef device);
MIDIEntityRef MIDIDeviceGetEntity(MIDIDeviceRef device, ItemCount index);

// A new string the caller releases.
OSStatus MIDIObjectGetStringProperty(MIDIObjectRef object, CFStringRef key, CFStringRef* value);
OSStatus MIDIObjectSetStringProperty(MIDIObjectRef object, CFStringRef key, CFStringRef value);
OSStatus MIDIObjectRemoveProperty(MIDIObjectRef object, CFStringRef key);
// A new dictionary (string keys, string values) the caller releases. deep changes nothing: entities carry no
// endpoints here.
OSStatus MIDIObjectGetProperties(MIDIObjectRef object, CFPropertyListRef* properties, Boolean deep);

// Restarts the MIDI server: clients see the setup again, with its current names.
OSStatus MIDIRestart();

// Publishing, as a driver does. A created device is listed once added to the setup.
OSStatus MIDIDeviceCreate(void* owner, CFStringRef name, CFStringRef manufacturer, CFStringRef model,
                          MIDIDeviceRef* device);
OSStatus MIDIDeviceAddEntity(MIDIDeviceRef device, CFStringRef name, Boolean embedded, ItemCount sources,
                             ItemCount destinations, MIDIEntityRef* entity);
OSStatus MIDISetupAddDevice(MIDIDeviceRef device);
OSStatus MIDISetupRemoveDevice(MIDIDeviceRef device);
