// The computer's FireWire controllers.
#pragma once

#include "IEEE1394Objects.h"
#include "MacTypes.h"

class C1394 {
public:
    using ConfigChangedCallback = void (*)(void* refcon);

    // At most this many controllers are listed.
    static constexpr UInt32 kMaxInterfaces = 8;

    C1394() = default;
    virtual ~C1394() = default;
    C1394(const C1394&) = delete;
    C1394& operator=(const C1394&) = delete;

    // The controller services ("IOFireWireController") in registry order, at most kMaxInterfaces. Entry n is
    // stored only when n < capacity; *count is the number of controllers taken whatever the capacity. The
    // caller owns the registry references handed out. 0, or 0xE00002C0 when there is no controller.
    virtual OSStatus GetInterfaceOIDList(UInt32 capacity, IEEE1394InterfaceObject** list, UInt32* count);
    // The controller configuration never changes: generation 0, and the notifications do nothing.
    virtual OSStatus GetInterfaceConfigGeneration(UInt32* generation);
    virtual OSStatus SetInterfaceConfigChangedNotify(ConfigChangedCallback callback, void* refcon);
    virtual OSStatus ClearInterfaceConfigChangedNotify(ConfigChangedCallback callback, void* refcon);
};
