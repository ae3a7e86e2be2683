/*
 * Lists the FireWire controllers found in the I/O Registry as interface handles. The configuration
 * calls answer noErr without keeping a callback, and the generation they report is a constant 0.
 */
#include "C1394.h"

#include "IEEE1394Handles.h"
#include "IOKitLib.h"

OSStatus C1394::GetInterfaceOIDList(UInt32 capacity, IEEE1394InterfaceObject** list, UInt32* count) {
    if (count == nullptr) return kIOReturnBadArgument;
    *count = 0;
    mach_port_t master = MACH_PORT_NULL;
    if (const kern_return_t status = IOMasterPort(MACH_PORT_NULL, &master); status != KERN_SUCCESS) return status;
    CFMutableDictionaryRef matching = IOServiceMatching("IOFireWireController");
    if (matching == nullptr) return kIOReturnNoDevice;
    io_iterator_t iterator = IO_OBJECT_NULL;
    if (const kern_return_t status = IOServiceGetMatchingServices(master, matching, &iterator);
        status != KERN_SUCCESS)
        return status;
    UInt32 taken = 0;
    while (taken < kMaxInterfaces) {
        const io_service_t service = IOIteratorNext(iterator);
        if (service == IO_OBJECT_NULL) break;
        // A controller beyond the capacity, or with no list given, is still counted but released.
        // With three controllers and capacity 1, one handle is stored and the count is 3. A stored
        // handle keeps the reference from the iterator, which passes to the caller.
        if (taken < capacity && list != nullptr) {
            list[taken] = fw1394::HandleOf<IEEE1394InterfaceObject>(service);
        } else {
            IOObjectRelease(service);
        }
        ++taken;
    }
    IOObjectRelease(iterator);
    *count = taken;
    return taken == 0 ? static_cast<OSStatus>(kIOReturnNoDevice) : noErr;
}

OSStatus C1394::GetInterfaceConfigGeneration(UInt32* generation) {
    if (generation != nullptr) *generation = 0;
    return noErr;
}

OSStatus C1394::SetInterfaceConfigChangedNotify(ConfigChangedCallback, void*) { return noErr; }

OSStatus C1394::ClearInterfaceConfigChangedNotify(ConfigChangedCallback, void*) { return noErr; }
