/*
 * Turns each request to the kernel MIDI service into a user-client call on one connection,
 * carrying scalars or fixed-size records of 32-bit words. The connection has to be open before any
 * request, and a buffer has to be prepared before a read or write can name it by its kernelId.
 * Pointers and callbacks travel in records as mapped 32-bit references, and ResolveReference turns
 * such a reference back into the object. Completions come in through the notification ports that
 * AddSourceToRunLoop registers. The mutex guards the reference maps only, not the connection or
 * port state.
 */
#include "Velmor1394LocalDevice.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "TarnIOKit.h"

using namespace Velmor1394MIDIIF;

namespace {

// A name record of this size or less holds no text: the name protocol reports it as this failure.
constexpr IOReturn kEmptyNameRecord = 5;
// A name record is never larger than this: a longer size from the kernel is cut here, so a faulty answer cannot
// make the driver allocate whatever it says.
constexpr UInt32 kMaxNameRecord = 4096;

// The offset counts bytes, so successive words of a record sit at 0, 4, 8 and so on.
void putWord(Byte* record, std::size_t at, UInt32 value) { PutRecordWord(record + at, value); }

UInt32 wordAt(const Byte* record, std::size_t at) { return RecordWord(record + at); }

}  // namespace

Velmor1394LocalDevice::Velmor1394LocalDevice(io_service_t service) : m_service(service) {
    // Takes a reference of its own, because the scan that delivered the service releases its
    // reference once the handler returns.
    if (m_service != 0) IOObjectRetain(m_service);
}

Velmor1394LocalDevice::~Velmor1394LocalDevice() {
    // Destroying a port also disposes of its run loop source, so the borrowed entries in m_sources
    // need no release.
    for (IONotificationPortRef& port : m_ports) {
        if (port != nullptr) IONotificationPortDestroy(port);
        port = nullptr;
    }
    if (m_opened) {
        // This call travels over the connection, so it has to come before IOServiceClose.
        Call(kCloseUserClient);
        m_opened = false;
    }
    if (m_connect != 0) IOServiceClose(m_connect);
    if (m_service != 0) IOObjectRelease(m_service);
}

io_connect_t Velmor1394LocalDevice::GetDataPort() {
    // A failed open leaves the connection at 0, so the next call tries again; once open, the same
    // connection is returned each time.
    if (m_connect == 0 && m_service != 0 && IOServiceOpen(m_service, mach_task_self(), 0, &m_connect) != KERN_SUCCESS)
        m_connect = 0;
    return m_connect;
}

bool Velmor1394LocalDevice::OpenAndConfigure() {
    // True means that this very call opened the user client; a repeated call returns false and
    // leaves it open.
    if (GetDataPort() == 0 || m_opened) return false;
    if (Call(kOpenUserClient) != kIOReturnSuccess) return false;
    m_opened = true;
    return true;
}

IOReturn Velmor1394LocalDevice::Call(Selector selector) {
    return IOConnectMethodScalarIScalarO(m_connect, selector, 0, 0);
}

IOReturn Velmor1394LocalDevice::CallWithRecord(Selector selector, const void* record, IOByteCount size) {
    return IOConnectMethodScalarIStructureI(m_connect, selector, 0, size, record);
}

IOReturn Velmor1394LocalDevice::ReadRecord(Selector selector, Byte* record, IOByteCount size) {
    // Goes in as the record's capacity and comes back as the number of bytes delivered.
    IOByteCount got = size;
    const IOReturn status = IOConnectMethodScalarIStructureO(m_connect, selector, 0, &got, record);
    if (status != kIOReturnSuccess) return status;
    // The callers clear their records first, so without this check the undelivered part of a short
    // answer would pass for real zeros.
    return got < size ? kIOReturnUnderrun : kIOReturnSuccess;
}

IOReturn Velmor1394LocalDevice::GetScalar(Selector selector, const UInt32* input, UInt32* value) {
    UInt32 answer = 0;
    // The argument list is variadic and has to match the input count, hence one call for each
    // case. The answer lands in a local, so a failure leaves the caller's value untouched.
    const IOReturn status = input ? IOConnectMethodScalarIScalarO(m_connect, selector, 1, 1, *input, &answer)
                                  : IOConnectMethodScalarIScalarO(m_connect, selector, 0, 1, &answer);
    if (status == kIOReturnSuccess) *value = answer;
    return status;
}

IOReturn Velmor1394LocalDevice::Open(UInt32* bufferSize, UInt32* numReadBuffers, UInt32* numWriteBuffers) {
    Byte record[kOpenRecordSize] = {};
    const IOReturn status = ReadRecord(kOpen, record, sizeof record);
    if (status != kIOReturnSuccess) return status;
    *bufferSize = wordAt(record, 0);
    *numReadBuffers = wordAt(record, 4);
    *numWriteBuffers = wordAt(record, 8);
    return kIOReturnSuccess;
}

IOReturn Velmor1394LocalDevice::Close() { return Call(kClose); }
IOReturn Velmor1394LocalDevice::Start() { return Call(kStart); }
IOReturn Velmor1394LocalDevice::Stop() { return Call(kStop); }

IOReturn Velmor1394LocalDevice::Prepare(Selector selector, IOBuffer& buffer) {
    // Zero marks the buffer as not prepared, so after a failure here UnPrepare returns at once
    // instead of sending a stale id.
    buffer.kernelId = 0;
    // The memory is mapped before the request because the record carries the mapped address; each
    // failure below has to undo the mapping.
    const UInt32 address = TarnIOConnectMapBuffer(m_connect, buffer.address, buffer.size);
    Byte request[kPrepareRecordSize] = {};
    putWord(request, 0, buffer.size);
    putWord(request, 4, address);
    Byte answer[kBufferIdRecordSize] = {};
    IOByteCount size = sizeof answer;
    IOReturn status = IOConnectMethodStructureIStructureO(m_connect, selector, sizeof request, &size, request, answer);
    if (status == kIOReturnSuccess && size < sizeof answer) status = kIOReturnUnderrun;
    if (status != kIOReturnSuccess) {
        if (address != 0) TarnIOConnectUnmapBuffer(m_connect, address);
        return status;
    }
    buffer.kernelId = wordAt(answer, 0);
    buffer.userAddress = address;
    // WriteMIDIDataAsync puts this reference in its request, so it has to be set before the first
    // write.
    buffer.objectReference = MapPointer(&buffer);
    return kIOReturnSuccess;
}

IOReturn Velmor1394LocalDevice::UnPrepare(Selector selector, IOBuffer& buffer) {
    // Makes the call harmless for a buffer that was never prepared or is already released.
    if (buffer.kernelId == 0) return kIOReturnSuccess;
    Byte record[kBufferIdRecordSize] = {};
    putWord(record, 0, buffer.kernelId);
    const IOReturn status = CallWithRecord(selector, record, sizeof record);
    // After a failure the kernel may still hold the buffer, so the mapping and the id stay in
    // place and the call can be repeated.
    if (status == kIOReturnSuccess) {
        TarnIOConnectUnmapBuffer(m_connect, buffer.userAddress);
        buffer.userAddress = 0;
        buffer.kernelId = 0;
    }
    return status;
}

IOReturn Velmor1394LocalDevice::PrepareReadBuffer(IOBuffer& buffer) { return Prepare(kPrepareReadBuffer, buffer); }
IOReturn Velmor1394LocalDevice::UnPrepareReadBuffer(IOBuffer& buffer) { return UnPrepare(kUnPrepareReadBuffer, buffer); }
IOReturn Velmor1394LocalDevice::PrepareWriteBuffer(IOBuffer& buffer) { return Prepare(kPrepareWriteBuffer, buffer); }
IOReturn Velmor1394LocalDevice::UnPrepareWriteBuffer(IOBuffer& buffer) {
    return UnPrepare(kUnPrepareWriteBuffer, buffer);
}

IOReturn Velmor1394LocalDevice::ReadMIDIDataAsync(IOBuffer& buffer, IOAsyncCallback callback, void* refcon) {
    Byte request[kReadRequestSize] = {};
    putWord(request, 0, MapCallback(callback));
    putWord(request, 4, MapPointer(refcon));
    // The read is identified by the id from Prepare, not by an address, so an unprepared buffer
    // would send 0 here.
    putWord(request, 8, buffer.kernelId);
    return CallWithRecord(kReadMIDIDataAsync, request, sizeof request);
}

IOReturn Velmor1394LocalDevice::WriteMIDIDataAsync(UInt32 refNumber, IOBuffer& buffer, IOAsyncCallback2 callback,
                                                   UInt32 byteCount, void* refcon) {
    // Two references travel here: refcon at offset 4 and the buffer object at 16. The byte count
    // is separate from the prepared size, so a partly filled buffer can be sent; the caller keeps
    // it within buffer.size.
    Byte request[kWriteRequestSize] = {};
    putWord(request, 0, MapCallback(callback));
    putWord(request, 4, MapPointer(refcon));
    putWord(request, 8, refNumber);
    putWord(request, 12, byteCount);
    putWord(request, 16, buffer.objectReference);
    putWord(request, 20, buffer.kernelId);
    return CallWithRecord(kWriteMIDIDataAsync, request, sizeof request);
}

IOReturn Velmor1394LocalDevice::RegisterChangeOfEntity(IOAsyncCallback callback, void* refcon) {
    Byte request[kRegisterRecordSize] = {};
    putWord(request, 0, MapCallback(callback));
    putWord(request, 4, MapPointer(refcon));
    return CallWithRecord(kRegisterChangeOfEntity, request, sizeof request);
}

IOReturn Velmor1394LocalDevice::GetGuid(UInt64* guid) {
    // The first word is the low half: words 2 and 1 give 0x0000000100000002.
    Byte record[kGuidRecordSize] = {};
    const IOReturn status = ReadRecord(kGetGuid, record, sizeof record);
    if (status != kIOReturnSuccess) return status;
    *guid = UInt64{wordAt(record, 0)} | (UInt64{wordAt(record, 4)} << 32);
    return kIOReturnSuccess;
}

IOReturn Velmor1394LocalDevice::GetVendorID(UInt32* vendorId) { return GetScalar(kGetVendorID, nullptr, vendorId); }
IOReturn Velmor1394LocalDevice::GetType(UInt32* type) { return GetScalar(kGetType, nullptr, type); }

IOReturn Velmor1394LocalDevice::GetNumMIDIPlugs(bool isInput, UInt32* count) {
    return GetScalar(isInput ? kGetNumMIDIInputPlugs : kGetNumMIDIOutputPlugs, nullptr, count);
}

IOReturn Velmor1394LocalDevice::GetMIDIPlug(bool isInput, UInt32 index, UInt32* refNumber) {
    return GetScalar(isInput ? kGetMIDIInputPlug : kGetMIDIOutputPlug, &index, refNumber);
}

IOReturn Velmor1394LocalDevice::GetNameString(INDEX index, CFStringRef* name) {
    // The cast relies on each INDEX value being equal to the selector that fetches that name.
    return ReadName(static_cast<Selector>(index), nullptr, name);
}

IOReturn Velmor1394LocalDevice::GetMIDIPlugName(UInt32 refNumber, CFStringRef* name) {
    return ReadName(kGetMIDIPlugName, &refNumber, name);
}

// The name protocol: ask for the record's size, then for the record (size, text, terminating zero). The size
// the kernel reports is outside input: it is cut at kMaxNameRecord, and the text ends at the reported size or
// the bytes actually delivered, whichever comes first, terminated here whatever the kernel sent.
IOReturn Velmor1394LocalDevice::ReadName(Selector selector, const UInt32* refNumber, CFStringRef* name) {
    // Both steps use the same selector and differ only in the capacity offered, which the call
    // replaces with the delivered length.
    auto ask = [this, selector, refNumber](Byte* record, IOByteCount* size) {
        return refNumber ? IOConnectMethodScalarIStructureO(m_connect, selector, 1, size, *refNumber, record)
                         : IOConnectMethodScalarIStructureO(m_connect, selector, 0, size, record);
    };
    Byte sizeRecord[kNameSizeRecord] = {};
    IOByteCount size = sizeof sizeRecord;
    IOReturn status = ask(sizeRecord, &size);
    if (status != kIOReturnSuccess) return status;
    // An answer too short to hold the size counts as 0 and so ends as an empty name.
    const UInt32 reported = size < sizeof sizeRecord ? 0 : wordAt(sizeRecord, 0);
    if (reported <= kNameSizeRecord) return kEmptyNameRecord;
    const UInt32 total = reported < kMaxNameRecord ? reported : kMaxNameRecord;
    // The extra byte leaves room for the terminator when the record fills completely: a reported
    // 10000 is cut to 4096 and 4097 bytes are allocated. Nothrow turns a failed allocation into a
    // status.
    std::unique_ptr<Byte[]> record(new (std::nothrow) Byte[total + 1]);
    if (!record) return kIOReturnNoMemory;
    size = total;
    status = ask(record.get(), &size);
    if (status != kIOReturnSuccess) return status;
    // With a total of 40 and 25 bytes delivered, the zero goes to record[25]; with all 40
    // delivered, it goes to the spare byte record[40].
    const UInt32 end = size < total ? size : total;
    // Guarantees that the text start is not past the terminator. When end equals kNameSizeRecord,
    // the zero lands on the first text byte and the name is an empty string.
    if (end < kNameSizeRecord) return kEmptyNameRecord;
    record[end] = 0;
    CFStringRef text = CFStringCreateWithCString(nullptr, reinterpret_cast<const char*>(record.get() + kNameSizeRecord),
                                                 kCFStringEncodingASCII);
    // Bytes that cannot be converted as ASCII give no string, and the caller's name stays
    // unwritten.
    if (text == nullptr) return kIOReturnBadArgument;
    *name = text;
    return kIOReturnSuccess;
}

IOReturn Velmor1394LocalDevice::AddSourceToRunLoop(NOTIFY n, CFRunLoopRef loop) {
    // The port is created even when no run loop is given, so GetAsyncEventSource can supply the
    // source before it is attached anywhere.
    if (m_ports[n] == nullptr) {
        m_ports[n] = IONotificationPortCreate(kIOMasterPortDefault);
        m_sources[n] = m_ports[n] ? IONotificationPortGetRunLoopSource(m_ports[n]) : nullptr;
    }
    if (loop == nullptr) return kIOReturnSuccess;
    if (m_sources[n] != nullptr && !CFRunLoopContainsSource(loop, m_sources[n], kCFRunLoopDefaultMode))
        CFRunLoopAddSource(loop, m_sources[n], kCFRunLoopDefaultMode);
    const mach_port_t port = m_ports[n] ? IONotificationPortGetMachPort(m_ports[n]) : MACH_PORT_NULL;
    if (port == MACH_PORT_NULL) return kIOReturnInternalError;
    // The value n serves both as the array index and as the type under which the connection knows
    // the port, so it has to stay within the two array slots.
    return IOConnectSetNotificationPort(m_connect, 0, port, n);
}

IOReturn Velmor1394LocalDevice::RemoveSourceFromRunLoop(NOTIFY n, CFRunLoopRef loop) {
    // Detaches the source only; the port and its registration remain, and AddSourceToRunLoop can
    // attach it again.
    if (loop != nullptr && m_sources[n] != nullptr && CFRunLoopContainsSource(loop, m_sources[n], kCFRunLoopDefaultMode))
        CFRunLoopRemoveSource(loop, m_sources[n], kCFRunLoopDefaultMode);
    return kIOReturnSuccess;
}

void* Velmor1394LocalDevice::ResolveReference(UInt32 reference) {
    return TarnIOConnectResolveReference(m_connect, reference);
}

UInt32 Velmor1394LocalDevice::MapPointer(const void* pointer) {
    std::lock_guard lock(m_referencesMutex);
    // A new map entry starts at 0, which stands for not yet mapped, so a mapping that yields 0 is
    // tried again next time. The lock is held across the mapping call, so two threads cannot map
    // the same pointer twice.
    UInt32& word = m_pointers[pointer];
    if (word == 0) word = TarnIOConnectMapReference(m_connect, pointer);
    return word;
}

UInt32 Velmor1394LocalDevice::MapCallback(IOAsyncCallback callback) {
    std::lock_guard lock(m_referencesMutex);
    UInt32& word = m_callbacks[callback];
    if (word == 0) word = TarnIOConnectMapAsyncCallback(m_connect, callback);
    return word;
}

UInt32 Velmor1394LocalDevice::MapCallback(IOAsyncCallback2 callback) {
    std::lock_guard lock(m_referencesMutex);
    // This callback type has its own map and its own mapping function, because the two signatures
    // are distinct pointer types.
    UInt32& word = m_callbacks2[callback];
    if (word == 0) word = TarnIOConnectMapCallback2(m_connect, callback);
    return word;
}
