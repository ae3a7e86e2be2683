// The driver's connection to one instance of the kernel MIDI service: one method per user-client selector
// (Velmor1394MIDIIF.h), and the two notification ports through which the kernel delivers data completions
// (port 0, on the driver I/O run loop) and change-of-entity notices (port 1, on the run loop of the thread that
// starts the device). Every method answers the IOKit status of its call; outputs are written only on success.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>

#include "CFString.h"
#include "IOBuffer.h"
#include "IOKitLib.h"
#include "Velmor1394MIDIIF.h"

// A completion's argument: the kernel's 32-bit word as a pointer-sized value.
inline UInt32 CompletionWord(void* arg) { return static_cast<UInt32>(reinterpret_cast<std::uintptr_t>(arg)); }

class Velmor1394LocalDevice {
public:
    explicit Velmor1394LocalDevice(io_service_t service);
    virtual ~Velmor1394LocalDevice();
    Velmor1394LocalDevice(const Velmor1394LocalDevice&) = delete;
    Velmor1394LocalDevice& operator=(const Velmor1394LocalDevice&) = delete;

    // Opens the connection when none is open and a service is held; the connection or 0.
    io_connect_t GetDataPort();
    // Opens the user client (selector 0) unless this object already did; false when that or the connection fails.
    bool OpenAndConfigure();

    IOReturn Open(UInt32* bufferSize, UInt32* numReadBuffers, UInt32* numWriteBuffers);
    IOReturn Close();
    IOReturn Start();
    IOReturn Stop();
    IOReturn PrepareReadBuffer(IOBuffer& buffer);
    IOReturn UnPrepareReadBuffer(IOBuffer& buffer);
    IOReturn PrepareWriteBuffer(IOBuffer& buffer);
    IOReturn UnPrepareWriteBuffer(IOBuffer& buffer);
    IOReturn ReadMIDIDataAsync(IOBuffer& buffer, IOAsyncCallback callback, void* refcon);
    IOReturn WriteMIDIDataAsync(UInt32 refNumber, IOBuffer& buffer, IOAsyncCallback2 callback, UInt32 byteCount,
                                void* refcon);
    IOReturn RegisterChangeOfEntity(IOAsyncCallback callback, void* refcon);

    IOReturn GetGuid(UInt64* guid);
    IOReturn GetVendorID(UInt32* vendorId);
    IOReturn GetType(UInt32* type);
    // A new string the caller releases.
    IOReturn GetNameString(Velmor1394MIDIIF::INDEX index, CFStringRef* name);
    IOReturn GetVendorName(CFStringRef* name) { return GetNameString(Velmor1394MIDIIF::kVendorName, name); }
    IOReturn GetDeviceName(CFStringRef* name) { return GetNameString(Velmor1394MIDIIF::kDeviceName, name); }
    IOReturn GetModelName(CFStringRef* name) { return GetNameString(Velmor1394MIDIIF::kModelName, name); }
    IOReturn GetMIDIPlugName(UInt32 refNumber, CFStringRef* name);
    IOReturn GetNumMIDIInputPlugs(UInt32* count) { return GetNumMIDIPlugs(true, count); }
    IOReturn GetNumMIDIOutputPlugs(UInt32* count) { return GetNumMIDIPlugs(false, count); }
    IOReturn GetNumMIDIPlugs(bool isInput, UInt32* count);
    IOReturn GetMIDIInputPlug(UInt32 index, UInt32* refNumber) { return GetMIDIPlug(true, index, refNumber); }
    IOReturn GetMIDIOutputPlug(UInt32 index, UInt32* refNumber) { return GetMIDIPlug(false, index, refNumber); }
    IOReturn GetMIDIPlug(bool isInput, UInt32 index, UInt32* refNumber);

    // Creates port n when missing and, for a run loop, adds its source there (once) and registers the port with
    // the connection under reference n.
    IOReturn AddSourceToRunLoop(Velmor1394MIDIIF::NOTIFY n, CFRunLoopRef loop);
    IOReturn RemoveSourceFromRunLoop(Velmor1394MIDIIF::NOTIFY n, CFRunLoopRef loop);
    CFRunLoopSourceRef GetAsyncEventSource(Velmor1394MIDIIF::NOTIFY n) const { return m_sources[n]; }

    // The object a completion names by the 32-bit reference it was given in a request, or null.
    void* ResolveReference(UInt32 reference);

private:
    IOReturn Call(Velmor1394MIDIIF::Selector selector);
    IOReturn CallWithRecord(Velmor1394MIDIIF::Selector selector, const void* record, IOByteCount size);
    IOReturn GetScalar(Velmor1394MIDIIF::Selector selector, const UInt32* input, UInt32* value);
    // Reads a fixed-size answer record; a shorter answer is an underrun.
    IOReturn ReadRecord(Velmor1394MIDIIF::Selector selector, Byte* record, IOByteCount size);
    IOReturn ReadName(Velmor1394MIDIIF::Selector selector, const UInt32* refNumber, CFStringRef* name);
    IOReturn Prepare(Velmor1394MIDIIF::Selector selector, IOBuffer& buffer);
    IOReturn UnPrepare(Velmor1394MIDIIF::Selector selector, IOBuffer& buffer);
    // The 32-bit word a request record carries for a pointer or a callback; each is mapped once per connection.
    UInt32 MapPointer(const void* pointer);
    UInt32 MapCallback(IOAsyncCallback callback);
    UInt32 MapCallback(IOAsyncCallback2 callback);

    IONotificationPortRef m_ports[2] = {nullptr, nullptr};
    CFRunLoopSourceRef m_sources[2] = {nullptr, nullptr};  // borrowed from the ports
    io_connect_t m_connect = 0;
    io_service_t m_service = 0;
    bool m_opened = false;
    std::mutex m_referencesMutex;  // requests come from the starting thread, the I/O thread and senders
    std::map<const void*, UInt32> m_pointers;
    std::map<IOAsyncCallback, UInt32> m_callbacks;
    std::map<IOAsyncCallback2, UInt32> m_callbacks2;
};
