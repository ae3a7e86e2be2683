// Record layouts of the stream device's user client (little-endian, packed) and its selector numbers.
#pragma once

#include "MacTypes.h"

namespace fwsim::streamdevice {

// StringParam: 32-bit size (NUL included, 0 for none), then a 32-bit user address of the UTF-8 bytes.
constexpr UInt32 kStringParamSize = 8;

// CreateAudioDeviceParam (selector 3): vendor id, GUID, value, name, vendor name.
constexpr UInt32 kCreateAudioDeviceSize = 32;
constexpr UInt32 kCreateAudioDeviceVendorId = 0, kCreateAudioDeviceGuid = 4, kCreateAudioDeviceValue = 12,
                 kCreateAudioDeviceName = 16, kCreateAudioDeviceVendorName = 24;

// AudioDeviceInfo and MIDIDeviceInfo (outputs of selectors 6 and 21): handle, vendor id, GUID, value.
constexpr UInt32 kDeviceInfoSize = 20;
constexpr UInt32 kDeviceInfoHandle = 0, kDeviceInfoVendorId = 4, kDeviceInfoGuid = 8, kDeviceInfoValue = 16;

// CreateAudioStreamParam (selector 11): device, input flag + 3 bytes, isoch stream, sequence id, second, name.
constexpr UInt32 kCreateAudioStreamSize = 28;
constexpr UInt32 kCreateAudioStreamDevice = 0, kCreateAudioStreamInput = 4, kCreateAudioStreamIsoch = 8,
                 kCreateAudioStreamFirst = 12, kCreateAudioStreamSecond = 16, kCreateAudioStreamName = 20;

// AudioStreamInfo (output of selector 15): input flag + 3 bytes, isoch stream, sequence id, second.
constexpr UInt32 kAudioStreamInfoSize = 16;

// CreateMIDIDeviceParam (selector 18): vendor id, GUID, value, three names.
constexpr UInt32 kCreateMIDIDeviceSize = 40;
constexpr UInt32 kCreateMIDIDeviceVendorId = 0, kCreateMIDIDeviceGuid = 4, kCreateMIDIDeviceValue = 12,
                 kCreateMIDIDeviceName1 = 16, kCreateMIDIDeviceName2 = 24, kCreateMIDIDeviceName3 = 32;

// CreateMIDIPlugParam (selector 27): device, isoch stream, sequence, sub-sequence byte, input byte, 2 bytes, name.
constexpr UInt32 kCreateMIDIPlugSize = 24;
constexpr UInt32 kCreateMIDIPlugDevice = 0, kCreateMIDIPlugIsoch = 4, kCreateMIDIPlugSequence = 8,
                 kCreateMIDIPlugSubSequence = 12, kCreateMIDIPlugInput = 13, kCreateMIDIPlugName = 16;

// MIDIPlugInfo (output of selector 31): isoch stream, sequence, sub-sequence byte, input byte, 2 bytes.
constexpr UInt32 kMIDIPlugInfoSize = 12;

// SetMIDIPlugInfoParam (selector 33): plug, isoch stream, sequence, sub-sequence byte, 3 bytes, name.
constexpr UInt32 kSetMIDIPlugInfoSize = 24;
constexpr UInt32 kSetMIDIPlugInfoPlug = 0, kSetMIDIPlugInfoIsoch = 4, kSetMIDIPlugInfoSequence = 8,
                 kSetMIDIPlugInfoSubSequence = 12, kSetMIDIPlugInfoName = 16;

constexpr UInt32 kHandleSize = 4;
constexpr UInt32 kGuidSize = 8;

enum Selector : UInt32 {
    kOpen = 0,
    kClose = 1,
    kGetMacGuid = 2,
    kCreateAudioDevice = 3,
    kDisposeAudioDevice = 4,
    kGetNumAudioDevices = 5,
    kGetAudioDevice = 6,
    kGetAudioDeviceName = 7,
    kGetAudioDeviceVendorName = 8,
    kStartAudioDevice = 9,
    kStopAudioDevice = 10,
    kCreateAudioStream = 11,
    kDisposeAudioStream = 12,
    kGetNumAudioStreams = 13,
    kGetAudioStream = 14,
    kGetAudioStreamInfo = 15,
    kGetAudioStreamName = 16,
    kSetAudioStreamInfo = 17,
    kCreateMIDIDevice = 18,
    kDisposeMIDIDevice = 19,
    kGetNumMIDIDevices = 20,
    kGetMIDIDevice = 21,
    kGetMIDIDeviceName1 = 22,
    kGetMIDIDeviceName2 = 23,
    kGetMIDIDeviceName3 = 24,
    kStartMIDIDevice = 25,
    kStopMIDIDevice = 26,
    kCreateMIDIPlug = 27,
    kDisposeMIDIPlug = 28,
    kGetNumMIDIPlugs = 29,
    kGetMIDIPlug = 30,
    kGetMIDIPlugInfo = 31,
    kGetMIDIPlugName = 32,
    kSetMIDIPlugInfo = 33,
    kCreateIsochStream = 34,
    kDisposeIsochStream = 35,
    kGetNumIsochStreams = 36,
    kGetIsochStream = 37,
    kGetIsochStreamInfo = 38,
    kSetIsochStreamInfo = 39,
    kGetIsochStreamOutputSpeed = 40,
    kSetIsochStreamOutputSpeed = 41,
    kGetSYTSynchChannel = 42,
    kSetSYTSynchChannel = 43,
    kGetMaxSpeed = 44,
    kSetIsochStreamChannel = 45,
    kGetIsochStreamChannel = 46,
    kSetIsochStreamSampleRate = 47,
    kGetIsochStreamSampleRate = 48,
    kGetIsochStreamOutputTransferDelay = 49,
    kSetIsochStreamOutputTransferDelay = 50,
    kGetIsochStreamOutputSYTDelay = 51,
    kGetIsochStreamOutputOverhead = 52,
    kSetIsochStreamOutputOverhead = 53,
    kGetNumBlocks = 54,
    kSetNumBlocks = 55,
    kGetBlockFrames = 56,
    kSetBlockFrames = 57,
    kReportStatus = 58,
};

}  // namespace fwsim::streamdevice
