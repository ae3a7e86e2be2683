// The user client's object: one user-client connection to the kernel stream device, reached through three
// interfaces (the IOCFPlugInInterface that IOKit hands out, the device interface and the debug interface). Each
// device operation is exactly one user-client method call on the connection (two for a string result); the
// object keeps no state of the kernel's objects.
//
// Life: created (count 1, no connection) -> started (connection open, service retained) -> opened (method 0
// answered) -> closed again by stop or close (method 1) -> destroyed by the last release (connection closed,
// service released).
#pragma once

#include <cstdint>

#include "IOKitTypes.h"
#include "IVelmor1394IUnknown.h"
#include "Velmor1394StreamDeviceInterface.h"

// The maps are members of the object, so every interface pointer becomes invalid with the last
// release, whichever interface that release came through.
class IVelmor1394StreamDeviceClass : public IVelmor1394IUnknown {
public:
    // A new object; returns its IOCFPlugInInterface (the address of its primary map).
    static IOCFPlugInInterface** alloc();
    // Works for the address of any of the three maps, since the second word of each is the same
    // object. The pointer is not tested for null.
    static IVelmor1394StreamDeviceClass* fromInterface(void* interface) {
        return static_cast<IVelmor1394StreamDeviceClass*>(objectOf(interface));
    }

    ~IVelmor1394StreamDeviceClass() override;

    HRESULT queryInterface(REFIID iid, LPVOID* out) override;

    // IOCFPlugInInterface.
    virtual IOReturn probe(CFDictionaryRef properties, io_service_t service, SInt32* order);
    // Ends by calling open, so after a success the object is already opened.
    virtual IOReturn start(CFDictionaryRef properties, io_service_t service);
    // Sends the kernel's close only if the object is opened, and keeps the connection.
    virtual IOReturn stop();
    // Needs the connection made by start, else it answers kIOReturnNoDevice.
    virtual IOReturn open();
    virtual IOReturn close();

    // Device interface, in table order.
    virtual IOReturn getMacGuid(UInt64* guid);
    // The result pointer must not be null. What comes back through it is a kernel handle in
    // pointer form, not an address to read from.
    virtual IOReturn createAudioDevice(CFStringRef name, CFStringRef vendorName, UInt32 vendorID, UInt64 guid,
                                       UInt32 value, OpaqueV1394AudioDeviceRef** device);
    // The argument is used for its handle value alone; a null one is sent as handle 0.
    virtual IOReturn disposeAudioDevice(OpaqueV1394AudioDeviceRef* device);
    virtual IOReturn getNumAudioDevices(UInt32* count);
    // Only device is required; a null in any other result pointer skips that value. The strings
    // are new, and the caller must release them.
    virtual IOReturn getAudioDevice(UInt32 index, OpaqueV1394AudioDeviceRef** device, CFStringRef* name,
                                    CFStringRef* vendorName, UInt32* vendorID, UInt64* guid, UInt32* value);
    virtual IOReturn startAudioDevice(OpaqueV1394AudioDeviceRef* device);
    virtual IOReturn stopAudioDevice(OpaqueV1394AudioDeviceRef* device);
    // Unlike createAudioDevice, this refuses a null name. A null isochStream is allowed and
    // travels as handle 0.
    virtual IOReturn createAudioStream(OpaqueV1394AudioDeviceRef* device, bool input,
                                       OpaqueV1394IsochStreamRef* isochStream, UInt32 sequenceID, UInt32 second,
                                       CFStringRef name, OpaqueV1394AudioStreamRef** stream);
    virtual IOReturn disposeAudioStream(OpaqueV1394AudioStreamRef* stream);
    // Counts one direction at a time, so a device's total takes two calls.
    virtual IOReturn getNumAudioStreams(OpaqueV1394AudioDeviceRef* device, bool input, UInt32* count);
    virtual IOReturn getAudioStream(OpaqueV1394AudioDeviceRef* device, bool input, UInt32 index,
                                    OpaqueV1394AudioStreamRef** stream);
    // Every result pointer may be null. The name is fetched last, so the other values are already
    // stored if that step fails.
    virtual IOReturn getAudioStreamInfo(OpaqueV1394AudioStreamRef* stream, UInt8* input,
                                        OpaqueV1394IsochStreamRef** isochStream, UInt32* sequenceID, UInt32* second,
                                        CFStringRef* name);
    // Replaces all three values together. Name and direction are not among the arguments.
    virtual IOReturn setAudioStreamInfo(OpaqueV1394AudioStreamRef* stream, OpaqueV1394IsochStreamRef* isochStream,
                                        UInt32 sequenceID, UInt32 second);
    virtual IOReturn createMIDIDevice(CFStringRef name1, CFStringRef name2, CFStringRef name3, UInt32 vendorID,
                                      UInt64 guid, UInt32 value, OpaqueV1394MIDIDeviceRef** device);
    virtual IOReturn disposeMIDIDevice(OpaqueV1394MIDIDeviceRef* device);
    virtual IOReturn getNumMIDIDevices(UInt32* count);
    virtual IOReturn getMIDIDevice(UInt32 index, OpaqueV1394MIDIDeviceRef** device, CFStringRef* name1,
                                   CFStringRef* name2, CFStringRef* name3, UInt32* vendorID, UInt64* guid,
                                   UInt32* value);
    virtual IOReturn startMIDIDevice(OpaqueV1394MIDIDeviceRef* device);
    virtual IOReturn stopMIDIDevice(OpaqueV1394MIDIDeviceRef* device);
    // subSequence is a single byte, while sequenceNumber has 32 bits.
    virtual IOReturn createMIDIPlug(OpaqueV1394MIDIDeviceRef* device, OpaqueV1394IsochStreamRef* isochStream,
                                    UInt32 sequenceNumber, UInt8 subSequence, bool input, CFStringRef name,
                                    OpaqueV1394MIDIPlugRef** plug);
    virtual IOReturn disposeMIDIPlug(OpaqueV1394MIDIPlugRef* plug);
    virtual IOReturn getNumMIDIPlugs(OpaqueV1394MIDIDeviceRef* device, bool input, UInt32* count);
    virtual IOReturn getMIDIPlug(OpaqueV1394MIDIDeviceRef* device, bool input, UInt32 index,
                                 OpaqueV1394MIDIPlugRef** plug);
    virtual IOReturn getMIDIPlugInfo(OpaqueV1394MIDIPlugRef* plug, UInt8* input,
                                     OpaqueV1394IsochStreamRef** isochStream, UInt32* sequenceNumber,
                                     UInt8* subSequence, CFStringRef* name);
    // Takes a name too, which setAudioStreamInfo does not; the direction is still not an argument.
    virtual IOReturn setMIDIPlugInfo(OpaqueV1394MIDIPlugRef* plug, OpaqueV1394IsochStreamRef* isochStream,
                                     UInt32 sequenceNumber, UInt8 subSequence, CFStringRef name);
    virtual IOReturn createIsochStream(UInt32 channel, bool input, UInt32 audioCount, UInt32 midiCount,
                                       OpaqueV1394IsochStreamRef** isochStream);
    virtual IOReturn disposeIsochStream(OpaqueV1394IsochStreamRef* isochStream);
    virtual IOReturn getNumIsochStreams(bool input, UInt32* count);
    virtual IOReturn getIsochStream(bool input, UInt32 index, OpaqueV1394IsochStreamRef** isochStream);
    // The channel is not among the results; getIsochStreamChannel reads it.
    virtual IOReturn getIsochStreamInfo(OpaqueV1394IsochStreamRef* isochStream, UInt8* input, UInt32* audioCount,
                                        UInt32* midiCount);
    // Takes the two counts only. The channel has its own call, setIsochStreamChannel, and the
    // direction is given at creation.
    virtual IOReturn setIsochStreamInfo(OpaqueV1394IsochStreamRef* isochStream, UInt32 audioCount,
                                        UInt32 midiCount);
    virtual IOReturn getIsochStreamOutputSpeed(OpaqueV1394IsochStreamRef* isochStream, IOFWSpeed* speed);
    virtual IOReturn setIsochStreamOutputSpeed(OpaqueV1394IsochStreamRef* isochStream, IOFWSpeed speed);
    // Takes no stream argument, so the channel is a setting of the device as a whole, as are the
    // block count and block frames below.
    virtual IOReturn getSYTSynchChannel(UInt32* channel);
    virtual IOReturn setSYTSynchChannel(UInt32 channel);
    virtual IOReturn getMaxSpeed(IOFWSpeed* speed);
    virtual IOReturn setIsochStreamChannel(OpaqueV1394IsochStreamRef* isochStream, UInt32 channel);
    virtual IOReturn getIsochStreamChannel(OpaqueV1394IsochStreamRef* isochStream, UInt32* channel);
    virtual IOReturn setIsochStreamSampleRate(OpaqueV1394IsochStreamRef* isochStream, UInt32 sampleRate);
    virtual IOReturn getIsochStreamSampleRate(OpaqueV1394IsochStreamRef* isochStream, UInt32* sampleRate);
    virtual IOReturn getIsochStreamOutputTransferDelay(OpaqueV1394IsochStreamRef* isochStream, UInt32* delay);
    virtual IOReturn setIsochStreamOutputTransferDelay(OpaqueV1394IsochStreamRef* isochStream, UInt32 delay);
    // Has no matching set call, unlike the transfer delay and the overhead.
    virtual IOReturn getIsochStreamOutputSYTDelay(OpaqueV1394IsochStreamRef* isochStream, UInt32* delay);
    virtual IOReturn getIsochStreamOutputOverhead(OpaqueV1394IsochStreamRef* isochStream, UInt32* overhead);
    virtual IOReturn setIsochStreamOutputOverhead(OpaqueV1394IsochStreamRef* isochStream, UInt32 overhead);
    virtual IOReturn getNumBlocks(UInt32* count);
    virtual IOReturn setNumBlocks(UInt32 count);
    virtual IOReturn getBlockFrames(UInt32* frames);
    virtual IOReturn setBlcokFrames(UInt32 frames);

    // Debug interface.
    virtual IOReturn reportStatus();

    // A string result in two calls of the method: (key, 0, 0) answers the size with the NUL, (key, size,
    // buffer) fills the buffer. *out is null first and a new CFString on success.
    IOReturn GetStringParam(UInt32 selector, UInt32 key, CFStringRef* out);

    // Null until start has opened the connection. The object still owns it and closes it in the
    // destructor, so a caller must neither close it nor keep it past its own reference.
    io_connect_t connection() const { return m_connection; }

private:
    // Private so that objects come from alloc alone: release ends in delete this, which needs an
    // object made with new.
    IVelmor1394StreamDeviceClass();

    // Clients hold the addresses of these maps, so the object must stay where it was allocated.
    InterfaceMap m_deviceInterfaceMap;
    InterfaceMap m_debugInterfaceMap;
    // Set only after the retain in start has succeeded, so a non-null value always stands for one
    // reference to give back.
    io_service_t m_service = IO_OBJECT_NULL;
    // Stays open across stop and close; only the destructor closes it.
    io_connect_t m_connection = IO_OBJECT_NULL;
    // True between a successful kernel open and the next close; a live connection alone does not
    // imply it.
    bool m_opened = false;
};

// Kernel handles travel in pointer-typed variables on the client's side.
template <class Ref>
inline UInt32 handleOf(Ref* ref) {
    // Keeps the low 32 bits, which is the whole handle for a value made by refOf. Null gives 0.
    return static_cast<UInt32>(reinterpret_cast<uintptr_t>(ref));
}
template <class Ref>
inline Ref* refOf(UInt32 handle) {
    // Widening through uintptr_t fills the upper bits with zeros: handle 0x80000010 becomes
    // pointer 0x0000000080000010 in a 64-bit client, and handleOf turns it back into 0x80000010.
    // The pointer must never be dereferenced.
    return reinterpret_cast<Ref*>(static_cast<uintptr_t>(handle));
}
