// The wire format between the user client and the kernel stream device: the user-client method numbers and the
// records they carry. Records are little-endian and packed; a 64-bit field sits at a 4-byte boundary. A
// StringParam's text pointer is a 32-bit address in the caller's address space (see StringParamBuffers).
#pragma once

#include "MacTypes.h"

namespace Velmor1394StreamIF {

enum Method : UInt32 {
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

#pragma pack(push, 1)

// A string sent to the kernel: buffer size with the terminating NUL (0 for no string), then its address.
struct StringParam {
    UInt32 size;
    UInt32 pointer;
};

struct CreateAudioDeviceParam {
    UInt32 vendorID;
    UInt64 guid;
    UInt32 value;
    StringParam name;
    StringParam vendorName;
};

struct AudioDeviceInfo {
    UInt32 device;
    UInt32 vendorID;
    UInt64 guid;
    UInt32 value;
};

struct CreateAudioStreamParam {
    UInt32 device;
    UInt8 input;
    UInt8 reserved[3];
    UInt32 isochStream;
    UInt32 sequenceID;
    UInt32 second;
    StringParam name;
};

struct AudioStreamInfo {
    UInt8 input;
    UInt8 reserved[3];
    UInt32 isochStream;
    UInt32 sequenceID;
    UInt32 second;
};

struct CreateMIDIDeviceParam {
    UInt32 vendorID;
    UInt64 guid;
    UInt32 value;
    StringParam name1;
    StringParam name2;
    StringParam name3;
};

using MIDIDeviceInfo = AudioDeviceInfo;

struct CreateMIDIPlugParam {
    UInt32 device;
    UInt32 isochStream;
    UInt32 sequenceNumber;
    UInt8 subSequence;
    UInt8 input;
    UInt8 reserved[2];
    StringParam name;
};

struct MIDIPlugInfo {
    UInt32 isochStream;
    UInt32 sequenceNumber;
    UInt8 subSequence;
    UInt8 input;
    UInt8 reserved[2];
};

struct SetMIDIPlugInfoParam {
    UInt32 plug;
    UInt32 isochStream;
    UInt32 sequenceNumber;
    UInt8 subSequence;
    UInt8 reserved[3];
    StringParam name;
};

#pragma pack(pop)

static_assert(sizeof(StringParam) == 8);
static_assert(sizeof(CreateAudioDeviceParam) == 32);
static_assert(sizeof(AudioDeviceInfo) == 20);
static_assert(sizeof(CreateAudioStreamParam) == 28);
static_assert(sizeof(AudioStreamInfo) == 16);
static_assert(sizeof(CreateMIDIDeviceParam) == 40);
static_assert(sizeof(CreateMIDIPlugParam) == 24);
static_assert(sizeof(MIDIPlugInfo) == 12);
static_assert(sizeof(SetMIDIPlugInfoParam) == 24);

// The created object's handle comes back as a 4-byte record.
constexpr UInt32 kHandleRecordSize = 4;

}  // namespace Velmor1394StreamIF
