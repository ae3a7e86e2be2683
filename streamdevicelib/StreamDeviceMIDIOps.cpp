// The device interface's MIDI-device and MIDI-plug operations.
#include "IVelmor1394StreamDeviceClass.h"
#include "StreamDeviceCalls.h"
#include "StringParamBuffers.h"

using namespace Velmor1394StreamIF;
using namespace streamdevicecalls;

// The names are optional: a null one, or one that cannot be buffered or mapped, is sent as {0, 0}
// and the creation still goes ahead. Success therefore does not prove that all three names were
// delivered.
IOReturn IVelmor1394StreamDeviceClass::createMIDIDevice(CFStringRef name1, CFStringRef name2, CFStringRef name3,
                                                        UInt32 vendorID, UInt64 guid, UInt32 value,
                                                        OpaqueV1394MIDIDeviceRef** device) {
    // createCall writes through its output without testing it, so the null check has to happen
    // here, before the kernel creates an object whose handle could not be returned.
    if (device == nullptr) return kIOReturnBadArgument;
    CreateMIDIDeviceParam record{};
    record.vendorID = vendorID;
    record.guid = guid;
    record.value = value;
    // The record holds only addresses, so this holder must outlive the call. It is destroyed after
    // the return expression has been evaluated, which is when the buffers are unmapped and freed.
    StringParamBuffers strings(m_connection);
    strings.fill(name1, record.name1);
    strings.fill(name2, record.name2);
    strings.fill(name3, record.name3);
    return createCall(m_connection, kCreateMIDIDevice, record, device);
}

IOReturn IVelmor1394StreamDeviceClass::disposeMIDIDevice(OpaqueV1394MIDIDeviceRef* device) {
    return scalarCall(m_connection, kDisposeMIDIDevice, handleOf(device));
}

IOReturn IVelmor1394StreamDeviceClass::getNumMIDIDevices(UInt32* count) {
    return scalarGet(m_connection, kGetNumMIDIDevices, count);
}

IOReturn IVelmor1394StreamDeviceClass::getMIDIDevice(UInt32 index, OpaqueV1394MIDIDeviceRef** device,
                                                     CFStringRef* name1, CFStringRef* name2, CFStringRef* name3,
                                                     UInt32* vendorID, UInt64* guid, UInt32* value) {
    // Only the device output is required; each of the others may be null.
    if (device == nullptr) return kIOReturnBadArgument;
    MIDIDeviceInfo info{};
    // On entry the size tells the call how much room the record has, 20 bytes here.
    IOByteCount size = sizeof info;
    IOReturn status = IOConnectMethodScalarIStructureO(m_connection, kGetMIDIDevice, 1, &size, index, &info);
    // Up to this point no output has been touched.
    if (status != kIOReturnSuccess) return status;
    *device = refOf<OpaqueV1394MIDIDeviceRef>(info.device);
    // These values are stored before the names are fetched, so they stay written even when a name
    // fails and the method returns an error.
    if (vendorID) *vendorID = info.vendorID;
    if (guid) *guid = info.guid;
    if (value) *value = info.value;

    // The names are fetched in order; a failure releases those already made and stores none.
    CFStringRef made[3] = {nullptr, nullptr, nullptr};
    // The output pointers and the selectors are matched by position, so both arrays must keep the
    // same order.
    CFStringRef* wanted[3] = {name1, name2, name3};
    const UInt32 selectors[3] = {kGetMIDIDeviceName1, kGetMIDIDeviceName2, kGetMIDIDeviceName3};
    // A name the caller did not ask for costs no call, and the first failure ends the loop. If the
    // first two names succeed and the third fails, both strings are released below and all three
    // name outputs stay untouched.
    for (int i = 0; i < 3 && status == kIOReturnSuccess; ++i)
        if (wanted[i]) status = GetStringParam(selectors[i], index, &made[i]);
    for (int i = 0; i < 3; ++i) {
        // On success, ownership of each string passes to the caller. The null test guards
        // CFRelease, which must not be given a null reference.
        if (status == kIOReturnSuccess && wanted[i]) *wanted[i] = made[i];
        else if (made[i]) CFRelease(made[i]);
    }
    return status;
}

IOReturn IVelmor1394StreamDeviceClass::startMIDIDevice(OpaqueV1394MIDIDeviceRef* device) {
    return scalarCall(m_connection, kStartMIDIDevice, handleOf(device));
}

IOReturn IVelmor1394StreamDeviceClass::stopMIDIDevice(OpaqueV1394MIDIDeviceRef* device) {
    return scalarCall(m_connection, kStopMIDIDevice, handleOf(device));
}

// Unlike createMIDIDevice, this requires a name, though the fill step could accept null. The
// stream is not checked and goes as whatever handle it converts to.
IOReturn IVelmor1394StreamDeviceClass::createMIDIPlug(OpaqueV1394MIDIDeviceRef* device,
                                                      OpaqueV1394IsochStreamRef* isochStream, UInt32 sequenceNumber,
                                                      UInt8 subSequence, bool input, CFStringRef name,
                                                      OpaqueV1394MIDIPlugRef** plug) {
    if (device == nullptr || name == nullptr || plug == nullptr) return kIOReturnBadArgument;
    // Value initialisation also zeroes the reserved bytes, so no stack contents reach the kernel
    // in the 24-byte record.
    CreateMIDIPlugParam record{};
    record.device = handleOf(device);
    record.isochStream = handleOf(isochStream);
    record.sequenceNumber = sequenceNumber;
    record.subSequence = subSequence;
    record.input = input ? 1 : 0;
    StringParamBuffers strings(m_connection);
    strings.fill(name, record.name);
    return createCall(m_connection, kCreateMIDIPlug, record, plug);
}

IOReturn IVelmor1394StreamDeviceClass::disposeMIDIPlug(OpaqueV1394MIDIPlugRef* plug) {
    return scalarCall(m_connection, kDisposeMIDIPlug, handleOf(plug));
}

IOReturn IVelmor1394StreamDeviceClass::getNumMIDIPlugs(OpaqueV1394MIDIDeviceRef* device, bool input, UInt32* count) {
    return scalarGet(m_connection, kGetNumMIDIPlugs, count, handleOf(device), flag(input));
}

// The scalars go as device, direction, index, so the index follows the same direction flag that
// getNumMIDIPlugs sends.
IOReturn IVelmor1394StreamDeviceClass::getMIDIPlug(OpaqueV1394MIDIDeviceRef* device, bool input, UInt32 index,
                                                   OpaqueV1394MIDIPlugRef** plug) {
    return handleGet(m_connection, kGetMIDIPlug, plug, handleOf(device), flag(input), index);
}

// Up to two calls are made: one for the fixed fields and, when a name is wanted, one for the
// string.
IOReturn IVelmor1394StreamDeviceClass::getMIDIPlugInfo(OpaqueV1394MIDIPlugRef* plug, UInt8* input,
                                                       OpaqueV1394IsochStreamRef** isochStream,
                                                       UInt32* sequenceNumber, UInt8* subSequence,
                                                       CFStringRef* name) {
    MIDIPlugInfo info{};
    IOByteCount size = sizeof info;
    const IOReturn status =
        IOConnectMethodScalarIStructureO(m_connection, kGetMIDIPlugInfo, 1, &size, handleOf(plug), &info);
    if (status != kIOReturnSuccess) return status;
    if (input) *input = info.input;
    if (isochStream) *isochStream = refOf<OpaqueV1394IsochStreamRef>(info.isochStream);
    if (sequenceNumber) *sequenceNumber = info.sequenceNumber;
    if (subSequence) *subSequence = info.subSequence;
    // Without a name request the work is done. Otherwise the status of the name fetch becomes the
    // result, and the outputs above stay written even if it fails.
    if (name == nullptr) return kIOReturnSuccess;
    return GetStringParam(kGetMIDIPlugName, handleOf(plug), name);
}

// The stream, both sequence values and the name travel together, so a caller changing one must
// supply the others as well. A null name is sent as {0, 0}; the direction is not part of this
// record.
IOReturn IVelmor1394StreamDeviceClass::setMIDIPlugInfo(OpaqueV1394MIDIPlugRef* plug,
                                                       OpaqueV1394IsochStreamRef* isochStream, UInt32 sequenceNumber,
                                                       UInt8 subSequence, CFStringRef name) {
    SetMIDIPlugInfoParam record{};
    record.plug = handleOf(plug);
    record.isochStream = handleOf(isochStream);
    record.sequenceNumber = sequenceNumber;
    record.subSequence = subSequence;
    StringParamBuffers strings(m_connection);
    strings.fill(name, record.name);
    // Nothing comes back, so the output size is 0 and its buffer null. createCall does not fit
    // here because it expects a handle.
    IOByteCount outSize = 0;
    return IOConnectMethodStructureIStructureO(m_connection, kSetMIDIPlugInfo, sizeof record, &outSize, &record,
                                               nullptr);
}
