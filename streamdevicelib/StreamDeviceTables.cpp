// The C tables of the three interfaces. The IUnknown, IOCFPlugInInterface and debug words forward to the object
// at once; every device-table word first answers kIOReturnBadArgument for a null interface pointer.
#include "StreamDeviceTables.h"

#include "IVelmor1394StreamDeviceClass.h"

namespace {

using Object = IVelmor1394StreamDeviceClass;

// The primary template stays undefined, so an operation that does not match the specialization
// below fails to compile instead of getting a wrong table word.
template <auto Operation>
struct DeviceEntry;

// Adapts a member function to a C table word. The parameter types are deduced from the member
// pointer, so call takes self followed by exactly the operation's own arguments; getNumBlocks, for
// example, yields call(void*, UInt32*). Only non-const members returning IOReturn match.
template <class... Args, IOReturn (Object::*Operation)(Args...)>
struct DeviceEntry<Operation> {
    // Being static, this has no hidden this argument and can be stored as a plain function
    // pointer.
    static IOReturn call(void* self, Args... args) {
        if (self == nullptr) return kIOReturnBadArgument;
        // fromInterface turns the interface pointer the client holds into the object, on which the
        // operation is then called.
        return (Object::fromInterface(self)->*Operation)(args...);
    }
};

// These forwarders are written by hand because they leave out the null test that DeviceEntry adds,
// so the caller must pass a valid interface pointer.
IOReturn deviceProbe(void* self, CFDictionaryRef properties, io_service_t service, SInt32* order) {
    return Object::fromInterface(self)->probe(properties, service, order);
}
IOReturn deviceStart(void* self, CFDictionaryRef properties, io_service_t service) {
    return Object::fromInterface(self)->start(properties, service);
}
IOReturn deviceStop(void* self) { return Object::fromInterface(self)->stop(); }
IOReturn deviceReportStatus(void* self) { return Object::fromInterface(self)->reportStatus(); }

}  // namespace

// A const at namespace scope would normally be private to its source file; the extern declaration
// in the included header gives this table and the two below external linkage. The leading null
// fills the reserved word of the COM layout, ahead of the three IUnknown functions.
const IOCFPlugInInterface s_IOCFPlugInInterfaceV1 = {
    nullptr,
    IVelmor1394IUnknown::genericQueryInterface,
    IVelmor1394IUnknown::genericAddRef,
    IVelmor1394IUnknown::genericRelease,
    1,  // version
    0,  // revision
    deviceProbe,
    deviceStart,
    deviceStop,
};

// The single operation follows the same four leading words as in the other tables.
const IVelmor1394StreamDebugInterface s_IVelmor1394StreamDebugInterface = {
    nullptr,
    IVelmor1394IUnknown::genericQueryInterface,
    IVelmor1394IUnknown::genericAddRef,
    IVelmor1394IUnknown::genericRelease,
    deviceReportStatus,
};

// Entries are matched to the interface struct by position alone. The compiler catches a swap only
// when the signatures differ: exchanging startMIDIDevice with stopMIDIDevice, or getNumBlocks with
// getBlockFrames, would build and call the wrong operation. A new operation must take the same
// place in both the struct and this list.
const IVelmor1394StreamDeviceInterface s_IVelmor1394StreamDeviceInterface = {
    nullptr,
    IVelmor1394IUnknown::genericQueryInterface,
    IVelmor1394IUnknown::genericAddRef,
    IVelmor1394IUnknown::genericRelease,
    DeviceEntry<&Object::getMacGuid>::call,
    DeviceEntry<&Object::createAudioDevice>::call,
    DeviceEntry<&Object::disposeAudioDevice>::call,
    DeviceEntry<&Object::getNumAudioDevices>::call,
    DeviceEntry<&Object::getAudioDevice>::call,
    DeviceEntry<&Object::startAudioDevice>::call,
    DeviceEntry<&Object::stopAudioDevice>::call,
    DeviceEntry<&Object::createAudioStream>::call,
    DeviceEntry<&Object::disposeAudioStream>::call,
    DeviceEntry<&Object::getNumAudioStreams>::call,
    DeviceEntry<&Object::getAudioStream>::call,
    DeviceEntry<&Object::getAudioStreamInfo>::call,
    DeviceEntry<&Object::setAudioStreamInfo>::call,
    DeviceEntry<&Object::createMIDIDevice>::call,
    DeviceEntry<&Object::disposeMIDIDevice>::call,
    DeviceEntry<&Object::getNumMIDIDevices>::call,
    DeviceEntry<&Object::getMIDIDevice>::call,
    DeviceEntry<&Object::startMIDIDevice>::call,
    DeviceEntry<&Object::stopMIDIDevice>::call,
    DeviceEntry<&Object::createMIDIPlug>::call,
    DeviceEntry<&Object::disposeMIDIPlug>::call,
    DeviceEntry<&Object::getNumMIDIPlugs>::call,
    DeviceEntry<&Object::getMIDIPlug>::call,
    DeviceEntry<&Object::getMIDIPlugInfo>::call,
    DeviceEntry<&Object::setMIDIPlugInfo>::call,
    DeviceEntry<&Object::createIsochStream>::call,
    DeviceEntry<&Object::disposeIsochStream>::call,
    DeviceEntry<&Object::getNumIsochStreams>::call,
    DeviceEntry<&Object::getIsochStream>::call,
    DeviceEntry<&Object::getIsochStreamInfo>::call,
    DeviceEntry<&Object::setIsochStreamInfo>::call,
    DeviceEntry<&Object::getIsochStreamOutputSpeed>::call,
    DeviceEntry<&Object::setIsochStreamOutputSpeed>::call,
    DeviceEntry<&Object::getSYTSynchChannel>::call,
    DeviceEntry<&Object::setSYTSynchChannel>::call,
    DeviceEntry<&Object::getMaxSpeed>::call,
    DeviceEntry<&Object::setIsochStreamChannel>::call,
    DeviceEntry<&Object::getIsochStreamChannel>::call,
    DeviceEntry<&Object::setIsochStreamSampleRate>::call,
    DeviceEntry<&Object::getIsochStreamSampleRate>::call,
    DeviceEntry<&Object::getIsochStreamOutputTransferDelay>::call,
    DeviceEntry<&Object::setIsochStreamOutputTransferDelay>::call,
    DeviceEntry<&Object::getIsochStreamOutputSYTDelay>::call,
    DeviceEntry<&Object::getIsochStreamOutputOverhead>::call,
    DeviceEntry<&Object::setIsochStreamOutputOverhead>::call,
    DeviceEntry<&Object::getNumBlocks>::call,
    DeviceEntry<&Object::setNumBlocks>::call,
    DeviceEntry<&Object::getBlockFrames>::call,
    DeviceEntry<&Object::setBlcokFrames>::call,
};
