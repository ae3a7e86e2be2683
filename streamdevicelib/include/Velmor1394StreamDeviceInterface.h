// The client's view of the stream-device user client: the IOKit plug-in that IOKit loads for the kernel stream
// device "Velmor1394StreamDevice". A client asks IOCreatePlugInInterfaceForService for the plug-in type below,
// queries the returned IOCFPlugInInterface for the device interface, calls Start(NULL, service) and then the
// device operations, each as (*intf)->op(intf, ...). Every operation answers an IOKit status: 0 on success,
// kIOReturnBadArgument (0xE00002C2) for a null interface or a null required pointer (nothing is sent), otherwise
// the status of the one user-client call it makes.
//
// Handles of the kernel's objects are opaque 32-bit values that travel in pointer-typed variables; a client only
// stores them and hands them back.
#pragma once

#include "CFString.h"
#include "CFUUID.h"
#include "IOCFPlugIn.h"
#include "IOFireWireLib.h"

struct OpaqueV1394IsochStreamRef;
struct OpaqueV1394AudioDeviceRef;
struct OpaqueV1394AudioStreamRef;
struct OpaqueV1394MIDIDeviceRef;
struct OpaqueV1394MIDIPlugRef;

// FFC1AF3E-D305-4457-8150-2DFA2A684261: the plug-in type of the stream device's user client.
inline constexpr CFUUIDBytes kVelmor1394StreamDeviceUserClientTypeBytes = {
    0xFF, 0xC1, 0xAF, 0x3E, 0xD3, 0x05, 0x44, 0x57, 0x81, 0x50, 0x2D, 0xFA, 0x2A, 0x68, 0x42, 0x61};
#define kVelmor1394StreamDeviceUserClientTypeID                                                                  \
    CFUUIDGetConstantUUIDWithBytes(nullptr, 0xFF, 0xC1, 0xAF, 0x3E, 0xD3, 0x05, 0x44, 0x57, 0x81, 0x50, 0x2D, \
                                   0xFA, 0x2A, 0x68, 0x42, 0x61)

// 7490BCAA-3E28-434D-B8EC-6FAE9F0DC3C8: the bundle's factory.
#define kVelmor1394StreamDeviceFactoryID                                                                         \
    CFUUIDGetConstantUUIDWithBytes(nullptr, 0x74, 0x90, 0xBC, 0xAA, 0x3E, 0x28, 0x43, 0x4D, 0xB8, 0xEC, 0x6F, \
                                   0xAE, 0x9F, 0x0D, 0xC3, 0xC8)

// AE7978CD-2527-41AC-ADE2-27BEC5C0013B: the device interface.
inline constexpr CFUUIDBytes kVelmor1394StreamDeviceInterfaceBytes = {
    0xAE, 0x79, 0x78, 0xCD, 0x25, 0x27, 0x41, 0xAC, 0xAD, 0xE2, 0x27, 0xBE, 0xC5, 0xC0, 0x01, 0x3B};
#define kVelmor1394StreamDeviceInterfaceID                                                                       \
    CFUUIDGetConstantUUIDWithBytes(nullptr, 0xAE, 0x79, 0x78, 0xCD, 0x25, 0x27, 0x41, 0xAC, 0xAD, 0xE2, 0x27, \
                                   0xBE, 0xC5, 0xC0, 0x01, 0x3B)

// 46F048F5-3CCF-49A9-B624-B8971B41D796: the debug interface.
inline constexpr CFUUIDBytes kVelmor1394StreamDebugInterfaceBytes = {
    0x46, 0xF0, 0x48, 0xF5, 0x3C, 0xCF, 0x49, 0xA9, 0xB6, 0x24, 0xB8, 0x97, 0x1B, 0x41, 0xD7, 0x96};
#define kVelmor1394StreamDebugInterfaceID                                                                        \
    CFUUIDGetConstantUUIDWithBytes(nullptr, 0x46, 0xF0, 0x48, 0xF5, 0x3C, 0xCF, 0x49, 0xA9, 0xB6, 0x24, 0xB8, \
                                   0x97, 0x1B, 0x41, 0xD7, 0x96)

// The device interface, in table order. Optional out-pointers may be null; the names a getter hands back are
// new CFStrings the caller releases.
struct IVelmor1394StreamDeviceInterface {
    IUNKNOWN_C_GUTS;

    IOReturn (*getMacGuid)(void* self, UInt64* guid);

    IOReturn (*createAudioDevice)(void* self, CFStringRef name, CFStringRef vendorName, UInt32 vendorID, UInt64 guid,
                                  UInt32 value, OpaqueV1394AudioDeviceRef** device);
    IOReturn (*disposeAudioDevice)(void* self, OpaqueV1394AudioDeviceRef* device);
    IOReturn (*getNumAudioDevices)(void* self, UInt32* count);
    IOReturn (*getAudioDevice)(void* self, UInt32 index, OpaqueV1394AudioDeviceRef** device, CFStringRef* name,
                               CFStringRef* vendorName, UInt32* vendorID, UInt64* guid, UInt32* value);
    IOReturn (*startAudioDevice)(void* self, OpaqueV1394AudioDeviceRef* device);
    IOReturn (*stopAudioDevice)(void* self, OpaqueV1394AudioDeviceRef* device);
    IOReturn (*createAudioStream)(void* self, OpaqueV1394AudioDeviceRef* device, bool input,
                                  OpaqueV1394IsochStreamRef* isochStream, UInt32 sequenceID, UInt32 second,
                                  CFStringRef name, OpaqueV1394AudioStreamRef** stream);
    IOReturn (*disposeAudioStream)(void* self, OpaqueV1394AudioStreamRef* stream);
    IOReturn (*getNumAudioStreams)(void* self, OpaqueV1394AudioDeviceRef* device, bool input, UInt32* count);
    IOReturn (*getAudioStream)(void* self, OpaqueV1394AudioDeviceRef* device, bool input, UInt32 index,
                               OpaqueV1394AudioStreamRef** stream);
    IOReturn (*getAudioStreamInfo)(void* self, OpaqueV1394AudioStreamRef* stream, UInt8* input,
                                   OpaqueV1394IsochStreamRef** isochStream, UInt32* sequenceID, UInt32* second,
                                   CFStringRef* name);
    IOReturn (*setAudioStreamInfo)(void* self, OpaqueV1394AudioStreamRef* stream,
                                   OpaqueV1394IsochStreamRef* isochStream, UInt32 sequenceID, UInt32 second);

    IOReturn (*createMIDIDevice)(void* self, CFStringRef name1, CFStringRef name2, CFStringRef name3,
                                 UInt32 vendorID, UInt64 guid, UInt32 value, OpaqueV1394MIDIDeviceRef** device);
    IOReturn (*disposeMIDIDevice)(void* self, OpaqueV1394MIDIDeviceRef* device);
    IOReturn (*getNumMIDIDevices)(void* self, UInt32* count);
    IOReturn (*getMIDIDevice)(void* self, UInt32 index, OpaqueV1394MIDIDeviceRef** device, CFStringRef* name1,
                              CFStringRef* name2, CFStringRef* name3, UInt32* vendorID, UInt64* guid,
                              UInt32* value);
    IOReturn (*startMIDIDevice)(void* self, OpaqueV1394MIDIDeviceRef* device);
    IOReturn (*stopMIDIDevice)(void* self, OpaqueV1394MIDIDeviceRef* device);
    IOReturn (*createMIDIPlug)(void* self, OpaqueV1394MIDIDeviceRef* device, OpaqueV1394IsochStreamRef* isochStream,
                               UInt32 sequenceNumber, UInt8 subSequence, bool input, CFStringRef name,
                               OpaqueV1394MIDIPlugRef** plug);
    IOReturn (*disposeMIDIPlug)(void* self, OpaqueV1394MIDIPlugRef* plug);
    IOReturn (*getNumMIDIPlugs)(void* self, OpaqueV1394MIDIDeviceRef* device, bool input, UInt32* count);
    IOReturn (*getMIDIPlug)(void* self, OpaqueV1394MIDIDeviceRef* device, bool input, UInt32 index,
                            OpaqueV1394MIDIPlugRef** plug);
    IOReturn (*getMIDIPlugInfo)(void* self, OpaqueV1394MIDIPlugRef* plug, UInt8* input,
                                OpaqueV1394IsochStreamRef** isochStream, UInt32* sequenceNumber, UInt8* subSequence,
                                CFStringRef* name);
    IOReturn (*setMIDIPlugInfo)(void* self, OpaqueV1394MIDIPlugRef* plug, OpaqueV1394IsochStreamRef* isochStream,
                                UInt32 sequenceNumber, UInt8 subSequence, CFStringRef name);

    IOReturn (*createIsochStream)(void* self, UInt32 channel, bool input, UInt32 audioCount, UInt32 midiCount,
                                  OpaqueV1394IsochStreamRef** isochStream);
    IOReturn (*disposeIsochStream)(void* self, OpaqueV1394IsochStreamRef* isochStream);
    IOReturn (*getNumIsochStreams)(void* self, bool input, UInt32* count);
    IOReturn (*getIsochStream)(void* self, bool input, UInt32 index, OpaqueV1394IsochStreamRef** isochStream);
    IOReturn (*getIsochStreamInfo)(void* self, OpaqueV1394IsochStreamRef* isochStream, UInt8* input,
                                   UInt32* audioCount, UInt32* midiCount);
    IOReturn (*setIsochStreamInfo)(void* self, OpaqueV1394IsochStreamRef* isochStream, UInt32 audioCount,
                                   UInt32 midiCount);
    IOReturn (*getIsochStreamOutputSpeed)(void* self, OpaqueV1394IsochStreamRef* isochStream, IOFWSpeed* speed);
    IOReturn (*setIsochStreamOutputSpeed)(void* self, OpaqueV1394IsochStreamRef* isochStream, IOFWSpeed speed);
    // The isochronous channel whose SYT time stamps the stream device follows.
    IOReturn (*getSYTSynchChannel)(void* self, UInt32* channel);
    IOReturn (*setSYTSynchChannel)(void* self, UInt32 channel);
    IOReturn (*getMaxSpeed)(void* self, IOFWSpeed* speed);
    IOReturn (*setIsochStreamChannel)(void* self, OpaqueV1394IsochStreamRef* isochStream, UInt32 channel);
    IOReturn (*getIsochStreamChannel)(void* self, OpaqueV1394IsochStreamRef* isochStream, UInt32* channel);
    // In Hz.
    IOReturn (*setIsochStreamSampleRate)(void* self, OpaqueV1394IsochStreamRef* isochStream, UInt32 sampleRate);
    IOReturn (*getIsochStreamSampleRate)(void* self, OpaqueV1394IsochStreamRef* isochStream, UInt32* sampleRate);
    IOReturn (*getIsochStreamOutputTransferDelay)(void* self, OpaqueV1394IsochStreamRef* isochStream,
                                                  UInt32* delay);
    IOReturn (*setIsochStreamOutputTransferDelay)(void* self, OpaqueV1394IsochStreamRef* isochStream, UInt32 delay);
    IOReturn (*getIsochStreamOutputSYTDelay)(void* self, OpaqueV1394IsochStreamRef* isochStream, UInt32* delay);
    IOReturn (*getIsochStreamOutputOverhead)(void* self, OpaqueV1394IsochStreamRef* isochStream, UInt32* overhead);
    IOReturn (*setIsochStreamOutputOverhead)(void* self, OpaqueV1394IsochStreamRef* isochStream, UInt32 overhead);
    IOReturn (*getNumBlocks)(void* self, UInt32* count);
    IOReturn (*setNumBlocks)(void* self, UInt32 count);
    IOReturn (*getBlockFrames)(void* self, UInt32* frames);
    IOReturn (*setBlcokFrames)(void* self, UInt32 frames);
};

// The debug interface: one call that asks the kernel to report its state.
struct IVelmor1394StreamDebugInterface {
    IUNKNOWN_C_GUTS;
    IOReturn (*reportStatus)(void* self);
};
