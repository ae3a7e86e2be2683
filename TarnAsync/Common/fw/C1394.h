// The computer's FireWire controllers, as interface objects.
#pragma once

#include "IEEE1394Objects.h"
#include "MacTypes.h"

namespace tarnasync {

class C1394 {
public:
    // The most controllers listed.
    static constexpr UInt32 kMaxInterfaces = 8;

    C1394() = default;
    virtual ~C1394() = default;
    C1394(const C1394&) = delete;
    C1394& operator=(const C1394&) = delete;

    // The controllers in registry order, at most kMaxInterfaces; the first `capacity` go into the array and the
    // count says how many there are. 0 or an IOKit code (kIOReturnNoDevice when nothing can be matched).
    virtual IOReturn GetInterfaceOIDList(UInt32 capacity, IEEE1394InterfaceObject* interfaces, UInt32* count);
    // The set of controllers never changes here: generation 0, and nothing to be told.
    virtual IOReturn GetInterfaceConfigGeneration(UInt32* generation);
    virtual IOReturn SetInterfaceConfigChangedNotify(void (*function)(void*), void* refcon);
    virtual IOReturn ClearInterfaceConfigChangedNotify(void (*function)(void*), void* refcon);
};

}  // namespace tarnasync
