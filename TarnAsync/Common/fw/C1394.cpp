/*
 * Lists the FireWire controllers by walking the I/O Registry's matches for the controller class,
 * and answers the configuration calls with fixed results.
 */
#include "C1394.h"

#include "IOKitLib.h"
#include "MacErrors.h"

namespace tarnasync {

namespace {
constexpr char kControllerClass[] = "IOFireWireController";
}

IOReturn C1394::GetInterfaceOIDList(UInt32 capacity, IEEE1394InterfaceObject* interfaces, UInt32* count) {
    if (count == nullptr) return kIOReturnBadArgument;
    *count = 0;
    CFMutableDictionaryRef matching = IOServiceMatching(kControllerClass);
    if (matching == nullptr) return kIOReturnNoDevice;
    io_iterator_t iterator = IO_OBJECT_NULL;
    // This call consumes the reference to matching, so it must not be released here, even on
    // failure.
    const kern_return_t found = IOServiceGetMatchingServices(kIOMasterPortDefault, matching, &iterator);
    if (found != KERN_SUCCESS) return found;
    if (iterator == IO_OBJECT_NULL) return kIOReturnNoDevice;
    UInt32 taken = 0;
    // Counting goes on past capacity, up to kMaxInterfaces: with capacity 1 and three controllers,
    // one handle is stored and the count is 3. A caller can pass null interfaces to learn the
    // count first.
    while (taken < kMaxInterfaces) {
        const io_object_t service = IOIteratorNext(iterator);
        if (service == IO_OBJECT_NULL) break;
        // Registry entries keep their handle for the whole process, so the handle stays a valid name of the
        // controller after this reference goes.
        if (interfaces != nullptr && taken < capacity) interfaces[taken] = HandleOf<IEEE1394InterfaceObject>(service);
        IOObjectRelease(service);
        ++taken;
    }
    IOObjectRelease(iterator);
    *count = taken;
    return kIOReturnSuccess;
}

IOReturn C1394::GetInterfaceConfigGeneration(UInt32* generation) {
    if (generation != nullptr) *generation = 0;
    return kIOReturnSuccess;
}

IOReturn C1394::SetInterfaceConfigChangedNotify(void (*)(void*), void*) { return kIOReturnSuccess; }

IOReturn C1394::ClearInterfaceConfigChangedNotify(void (*)(void*), void*) { return kIOReturnSuccess; }

}  // namespace tarnasync
