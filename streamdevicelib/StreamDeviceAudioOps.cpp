// The device interface's audio-device and audio-stream operations.
#include "IVelmor1394StreamDeviceClass.h"
#include "StreamDeviceCalls.h"
#include "StringParamBuffers.h"

using namespace Velmor1394StreamIF;
using namespace streamdevicecalls;

IOReturn IVelmor1394StreamDeviceClass::createAudioDevice(CFStringRef name, CFStringRef vendorName, UInt32 vendorID,
                                                         UInt64 guid, UInt32 value,
                                                         OpaqueV1394AudioDeviceRef** device) {
    if (device == nullptr) return kIOReturnBadArgument;
    // Zeroed first, so that no field goes to the kernel with leftover stack contents.
    CreateAudioDeviceParam record{};
    record.vendorID = vendorID;
    record.guid = guid;
    record.value = value;
    // Lives until the end of the function, so it is still there while createCall runs: the return
    // value is computed before locals are destroyed.
    StringParamBuffers strings(m_connection);
    strings.fill(name, record.name);
    strings.fill(vendorName, record.vendorName);
    return createCall(m_connection, kCreateAudioDevice, record, device);
}

IOReturn IVelmor1394StreamDeviceClass::disposeAudioDevice(OpaqueV1394AudioDeviceRef* device) {
    // The handle is not checked on this side, so a null device reaches the kernel as 0 and the
    // kernel's status comes back.
    return scalarCall(m_connection, kDisposeAudioDevice, handleOf(device));
}

IOReturn IVelmor1394StreamDeviceClass::getNumAudioDevices(UInt32* count) {
    return scalarGet(m_connection, kGetNumAudioDevices, count);
}

IOReturn IVelmor1394StreamDeviceClass::getAudioDevice(UInt32 index, OpaqueV1394AudioDeviceRef** device,
                                                      CFStringRef* name, CFStringRef* vendorName, UInt32* vendorID,
                                                      UInt64* guid, UInt32* value) {
    if (device == nullptr) return kIOReturnBadArgument;
    AudioDeviceInfo info{};
    // Tells the call how much room info has. The 1 in the call is the number of scalar inputs,
    // here the index.
    IOByteCount size = sizeof info;
    IOReturn status = IOConnectMethodScalarIStructureO(m_connection, kGetAudioDevice, 1, &size, index, &info);
    if (status != kIOReturnSuccess) return status;
    *device = refOf<OpaqueV1394AudioDeviceRef>(info.device);
    // These values are stored before the names are fetched, so they and *device stay set even when
    // a name fails and the method returns an error.
    if (vendorID) *vendorID = info.vendorID;
    if (guid) *guid = info.guid;
    if (value) *value = info.value;

    // The names are fetched in order; a failure releases those already made and stores none.
    CFStringRef made[2] = {nullptr, nullptr};
    CFStringRef* wanted[2] = {name, vendorName};
    // Each selector belongs to the entry at the same position in wanted and made. The names are
    // looked up by the device's index, not by its handle, so the index must still mean the same
    // device during these calls.
    const UInt32 selectors[2] = {kGetAudioDeviceName, kGetAudioDeviceVendorName};
    // Stops at the first failure. A name that was not asked for costs no kernel call and leaves
    // its made entry null.
    for (int i = 0; i < 2 && status == kIOReturnSuccess; ++i)
        if (wanted[i]) status = GetStringParam(selectors[i], index, &made[i]);
    // If the name succeeds and the vendor name fails, made[0] is released here, made[1] is null,
    // and neither of the caller's strings is touched. On success the caller takes over the
    // references.
    for (int i = 0; i < 2; ++i) {
        if (status == kIOReturnSuccess && wanted[i]) *wanted[i] = made[i];
        else if (made[i]) CFRelease(made[i]);
    }
    return status;
}

IOReturn IVelmor1394StreamDeviceClass::startAudioDevice(OpaqueV1394AudioDeviceRef* device) {
    return scalarCall(m_connection, kStartAudioDevice, handleOf(device));
}

IOReturn IVelmor1394StreamDeviceClass::stopAudioDevice(OpaqueV1394AudioDeviceRef* device) {
    return scalarCall(m_connection, kStopAudioDevice, handleOf(device));
}

IOReturn IVelmor1394StreamDeviceClass::createAudioStream(OpaqueV1394AudioDeviceRef* device, bool input,
                                                         OpaqueV1394IsochStreamRef* isochStream, UInt32 sequenceID,
                                                         UInt32 second, CFStringRef name,
                                                         OpaqueV1394AudioStreamRef** stream) {
    // isochStream is not tested, so a stream can be created with handle 0 in that field.
    if (device == nullptr || name == nullptr || stream == nullptr) return kIOReturnBadArgument;
    CreateAudioStreamParam record{};
    record.device = handleOf(device);
    // The record carries the direction as a number, 1 for input and 0 for output.
    record.input = input ? 1 : 0;
    record.isochStream = handleOf(isochStream);
    record.sequenceID = sequenceID;
    record.second = second;
    StringParamBuffers strings(m_connection);
    strings.fill(name, record.name);
    return createCall(m_connection, kCreateAudioStream, record, stream);
}

IOReturn IVelmor1394StreamDeviceClass::disposeAudioStream(OpaqueV1394AudioStreamRef* stream) {
    return scalarCall(m_connection, kDisposeAudioStream, handleOf(stream));
}

IOReturn IVelmor1394StreamDeviceClass::getNumAudioStreams(OpaqueV1394AudioDeviceRef* device, bool input,
                                                          UInt32* count) {
    // Device and direction together select the streams to count.
    return scalarGet(m_connection, kGetNumAudioStreams, count, handleOf(device), flag(input));
}

IOReturn IVelmor1394StreamDeviceClass::getAudioStream(OpaqueV1394AudioDeviceRef* device, bool input, UInt32 index,
                                                      OpaqueV1394AudioStreamRef** stream) {
    // The same device and direction as in getNumAudioStreams come first, and the index then picks
    // one stream among them.
    return handleGet(m_connection, kGetAudioStream, stream, handleOf(device), flag(input), index);
}

IOReturn IVelmor1394StreamDeviceClass::getAudioStreamInfo(OpaqueV1394AudioStreamRef* stream, UInt8* input,
                                                          OpaqueV1394IsochStreamRef** isochStream,
                                                          UInt32* sequenceID, UInt32* second, CFStringRef* name) {
    AudioStreamInfo info{};
    IOByteCount size = sizeof info;
    // The key is the stream's handle, whereas getAudioDevice asks by index. Nothing is stored for
    // the caller if this call fails.
    const IOReturn status =
        IOConnectMethodScalarIStructureO(m_connection, kGetAudioStreamInfo, 1, &size, handleOf(stream), &info);
    if (status != kIOReturnSuccess) return status;
    // The direction is passed on as the kernel's byte, without being turned into a bool.
    if (input) *input = info.input;
    if (isochStream) *isochStream = refOf<OpaqueV1394IsochStreamRef>(info.isochStream);
    if (sequenceID) *sequenceID = info.sequenceID;
    if (second) *second = info.second;
    // Without a name to fetch, the two string calls are saved.
    if (name == nullptr) return kIOReturnSuccess;
    // If this fails, *name is null but the values above have already been stored, so the caller
    // must go by the status.
    return GetStringParam(kGetAudioStreamName, handleOf(stream), name);
}

IOReturn IVelmor1394StreamDeviceClass::setAudioStreamInfo(OpaqueV1394AudioStreamRef* stream,
                                                          OpaqueV1394IsochStreamRef* isochStream, UInt32 sequenceID,
                                                          UInt32 second) {
    // There is no way to leave one value as it is: to change only sequenceID, a caller first reads
    // isochStream and second with getAudioStreamInfo and passes them back.
    return scalarCall(m_connection, kSetAudioStreamInfo, handleOf(stream), handleOf(isochStream), sequenceID, second);
}
