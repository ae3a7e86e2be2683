// CoreMIDIServer stand-in: what a MIDI driver plug-in sees of the MIDI server. The server loads each driver bundle
// that makes kMIDIDriverTypeID, asks its instance for the driver interface (version 2) and calls it
// through the IOKit-style table below: FindDevices and Start with the driver's device list on the server's thread
// that manages drivers, Send from its sending threads, Stop before it lets the driver go. The driver does its
// I/O on the run loop of the server's driver I/O thread (MIDIGetDriverIORunLoop).
#pragma once

#include "CFRunLoop.h"
#include "CFUUID.h"
#include "CoreMIDI.h"
#include "IOCFPlugIn.h"

using MIDIDeviceListRef = MIDIObjectRef;

struct MIDIDriverInterface;
using MIDIDriverRef = MIDIDriverInterface**;

// The driver interface, in the server's slot order after the COM guts.
struct MIDIDriverInterface {
    IUNKNOWN_C_GUTS;
    OSStatus (*FindDevices)(MIDIDriverRef self, MIDIDeviceListRef devList);
    OSStatus (*Start)(MIDIDriverRef self, MIDIDeviceListRef devList);
    OSStatus (*Stop)(MIDIDriverRef self);
    OSStatus (*Configure)(MIDIDriverRef self, MIDIDeviceRef device);
    OSStatus (*Send)(MIDIDriverRef self, const MIDIPacketList* pktlist, void* destRefCon1, void* destRefCon2);
    OSStatus (*EnableSource)(MIDIDriverRef self, MIDIEndpointRef src, Boolean enabled);
    OSStatus (*Flush)(MIDIDriverRef self, MIDIEndpointRef dest, void* destRefCon1, void* destRefCon2);
    OSStatus (*Monitor)(MIDIDriverRef self, MIDIEndpointRef dest, const MIDIPacketList* pktlist);
};

// ECDE9574-0FE4-11D4-BB1A-0050E4CEA526: the plug-in type of MIDI drivers.
#define kMIDIDriverTypeID                                                                                        \
    CFUUIDGetConstantUUIDWithBytes(nullptr, 0xEC, 0xDE, 0x95, 0x74, 0x0F, 0xE4, 0x11, 0xD4, 0xBB, 0x1A, 0x00, \
                                   0x50, 0xE4, 0xCE, 0xA5, 0x26)
// 43C98C3C-306C-11D5-AF73-003065A8301E: version 2 of the driver interface, the one this server speaks.
#define kMIDIDriverInterface2ID                                                                                  \
    CFUUIDGetConstantUUIDWithBytes(nullptr, 0x43, 0xC9, 0x8C, 0x3C, 0x30, 0x6C, 0x11, 0xD5, 0xAF, 0x73, 0x00, \
                                   0x30, 0x65, 0xA8, 0x30, 0x1E)

// The devices of the setup that the driver owns, as a new list the caller disposes.
MIDIDeviceListRef MIDIGetDriverDeviceList(MIDIDriverRef driver);
ItemCount MIDIDeviceListGetNumberOfDevices(MIDIDeviceListRef devList);
MIDIDeviceRef MIDIDeviceListGetDevice(MIDIDeviceListRef devList, ItemCount index);
OSStatus MIDIDeviceListDispose(MIDIDeviceListRef devList);

// The run loop of the server's driver I/O thread, where drivers put their I/O completions.
CFRunLoopRef MIDIGetDriverIORunLoop();
