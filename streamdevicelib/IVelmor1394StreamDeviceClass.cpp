// The object's life, its interfaces, the open and close protocol, and string results.
#include "IVelmor1394StreamDeviceClass.h"

#include <memory>
#include <new>

#include "IOKitLib.h"
#include "StreamDeviceCalls.h"
#include "StreamDeviceTables.h"
#include "TarnIOKit.h"

using namespace Velmor1394StreamIF;
using namespace streamdevicecalls;

namespace {
// IOObjectConformsTo also accepts services of classes derived from this one.
constexpr char kStreamDeviceClass[] = "Velmor1394StreamDevice";
}  // namespace

// The map's first word is the table pointer, so the map's address reads as a pointer to a table
// pointer, the form a client expects. The new object already has count 1, which belongs to the
// caller; the result is null when memory runs out.
IOCFPlugInInterface** IVelmor1394StreamDeviceClass::alloc() {
    auto* object = new (std::nothrow) IVelmor1394StreamDeviceClass();
    if (object == nullptr) return nullptr;
    return reinterpret_cast<IOCFPlugInInterface**>(&object->m_interfaceMap);
}

// Each map pairs a different table with the same object, so any interface a client holds leads
// back to this object and its count.
IVelmor1394StreamDeviceClass::IVelmor1394StreamDeviceClass()
    : IVelmor1394IUnknown(&s_IOCFPlugInInterfaceV1),
      m_deviceInterfaceMap{&s_IVelmor1394StreamDeviceInterface, this},
      m_debugInterfaceMap{&s_IVelmor1394StreamDebugInterface, this} {}

// The two handles are tested separately because start can stop between them: if the retain fails,
// the connection is set while m_service is still null.
IVelmor1394StreamDeviceClass::~IVelmor1394StreamDeviceClass() {
    if (m_connection != IO_OBJECT_NULL) {
        IOServiceClose(m_connection);
        m_connection = IO_OBJECT_NULL;
    }
    if (m_service != IO_OBJECT_NULL) {
        IOObjectRelease(m_service);
        m_service = IO_OBJECT_NULL;
    }
}

HRESULT IVelmor1394StreamDeviceClass::queryInterface(REFIID iid, LPVOID* out) {
    CFUUIDRef asked = CFUUIDCreateFromUUIDBytes(nullptr, iid);
    void* map = nullptr;
    // Both ids in this test lead to the primary map, so a client gets the same address for either.
    if (CFEqual(asked, CFUUIDGetConstantUUIDWithBytes(nullptr, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0,
                                                      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46)) ||
        CFEqual(asked, kIOCFPlugInInterfaceID))
        map = &m_interfaceMap;
    else if (CFEqual(asked, kVelmor1394StreamDeviceInterfaceID))
        map = &m_deviceInterfaceMap;
    else if (CFEqual(asked, kVelmor1394StreamDebugInterfaceID))
        map = &m_debugInterfaceMap;
    if (out != nullptr) *out = map;
    if (map != nullptr) addRef();
    if (asked != nullptr) CFRelease(asked);
    return map != nullptr ? S_OK : E_NOINTERFACE;
}

// Only tests the service: nothing is opened or retained, and the order argument is left as it was.
IOReturn IVelmor1394StreamDeviceClass::probe(CFDictionaryRef, io_service_t service, SInt32*) {
    if (service == IO_OBJECT_NULL || !IOObjectConformsTo(service, kStreamDeviceClass)) return kIOReturnBadArgument;
    return kIOReturnSuccess;
}

// A failure after IOServiceOpen leaves the connection in m_connection for the destructor to close.
IOReturn IVelmor1394StreamDeviceClass::start(CFDictionaryRef, io_service_t service) {
    const IOReturn status = IOServiceOpen(service, mach_task_self(), 0, &m_connection);
    if (status != kIOReturnSuccess) return status;
    // The other life-cycle methods read a null connection as not started, so a success without a
    // connection is reported as an error.
    if (m_connection == IO_OBJECT_NULL) return kIOReturnNoDevice;
    const IOReturn retained = IOObjectRetain(service);
    if (retained != kIOReturnSuccess) return retained;
    m_service = service;
    return open();
}

// Stopping an object that is already closed succeeds, whereas close answers kIOReturnNotOpen for
// it. The connection stays, so open can be called again afterwards.
IOReturn IVelmor1394StreamDeviceClass::stop() {
    if (m_connection == IO_OBJECT_NULL) return kIOReturnNoDevice;
    if (!m_opened) return kIOReturnSuccess;
    return close();
}

IOReturn IVelmor1394StreamDeviceClass::open() {
    if (m_connection == IO_OBJECT_NULL) return kIOReturnNoDevice;
    if (m_opened) return kIOReturnSuccess;
    const IOReturn status = scalarCall(m_connection, kOpen);
    // Set only once the kernel has agreed, so a failed open can be tried again; a repeated open
    // succeeds without a kernel call.
    if (status == kIOReturnSuccess) m_opened = true;
    return status;
}

IOReturn IVelmor1394StreamDeviceClass::close() {
    if (m_connection == IO_OBJECT_NULL) return kIOReturnNoDevice;
    if (!m_opened) return kIOReturnNotOpen;
    // Cleared before the call, so even if the kernel reports an error the object counts as closed
    // and the next open is sent to the kernel.
    m_opened = false;
    return scalarCall(m_connection, kClose);
}

IOReturn IVelmor1394StreamDeviceClass::reportStatus() { return scalarCall(m_connection, kReportStatus); }

IOReturn IVelmor1394StreamDeviceClass::getMacGuid(UInt64* guid) {
    if (guid == nullptr) return kIOReturnBadArgument;
    // Read into a local so that the caller's value is unchanged on failure.
    UInt64 value = 0;
    IOByteCount size = sizeof value;
    const IOReturn status = IOConnectMethodScalarIStructureO(m_connection, kGetMacGuid, 0, &size, &value);
    if (status == kIOReturnSuccess) *guid = value;
    return status;
}

IOReturn IVelmor1394StreamDeviceClass::GetStringParam(UInt32 selector, UInt32 key, CFStringRef* out) {
    if (out == nullptr) return kIOReturnBadArgument;
    *out = nullptr;
    UInt32 size = 0;
    // Three scalars go in (key, size, address) and one comes out. Size and address are 0 here
    // because this call only asks for the length.
    IOReturn status = IOConnectMethodScalarIScalarO(m_connection, selector, 3, 1, key, 0u, 0u, &size);
    if (status != kIOReturnSuccess) return status;
    // A size counts the NUL, so even an empty text needs 1. A four-letter ASCII name answers 5,
    // and its terminator goes into buffer[4]; with 0, size - 1 would wrap around.
    if (size == 0) return kIOReturnError;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[size]());
    if (!buffer) return kIOReturnNoMemory;
    // The kernel writes through the buffer's 32-bit address; the buffer is mapped for this call only.
    const UInt32 address = TarnIOConnectMapBuffer(m_connection, buffer.get(), size);
    UInt32 written = 0;
    status = IOConnectMethodScalarIScalarO(m_connection, selector, 3, 1, key, size, address, &written);
    // Unmapped before the status is looked at, so the error path leaves no mapping behind.
    TarnIOConnectUnmapBuffer(m_connection, address);
    if (status != kIOReturnSuccess) return status;
    // The text ends at its NUL; a kernel that filled the whole buffer does not make us read past it.
    buffer[size - 1] = '\0';
    *out = CFStringCreateWithCString(nullptr, buffer.get(), kCFStringEncodingUTF8);
    // CFStringCreateWithCString answers null when the bytes are not valid UTF-8, which ends up
    // here as kIOReturnError.
    return *out != nullptr ? kIOReturnSuccess : kIOReturnError;
}
