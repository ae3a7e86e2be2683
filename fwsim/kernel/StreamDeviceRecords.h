// Record layouts of the stream device's user client (little-endian, packed) as the kernel side reads them.
#pragma once

#include "MacTypes.h"
#include "Velmor1394StreamIF.h"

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

// The kernel reads the records at these sizes; the user client writes the packed structures of the shared header.
namespace wire = Velmor1394StreamIF;
static_assert(kStringParamSize == sizeof(wire::StringParam));
static_assert(kCreateAudioDeviceSize == sizeof(wire::CreateAudioDeviceParam));
static_assert(kDeviceInfoSize == sizeof(wire::AudioDeviceInfo));
static_assert(kCreateAudioStreamSize == sizeof(wire::CreateAudioStreamParam));
static_assert(kAudioStreamInfoSize == sizeof(wire::AudioStreamInfo));
static_assert(kCreateMIDIDeviceSize == sizeof(wire::CreateMIDIDeviceParam));
static_assert(kCreateMIDIPlugSize == sizeof(wire::CreateMIDIPlugParam));
static_assert(kMIDIPlugInfoSize == sizeof(wire::MIDIPlugInfo));
static_assert(kSetMIDIPlugInfoSize == sizeof(wire::SetMIDIPlugInfoParam));

// The selector numbers are the user client's method numbers: one wire format for both sides.
using Selector = Velmor1394StreamIF::Method;
using enum Velmor1394StreamIF::Method;

}  // namespace fwsim::streamdevice
