// Opaque handles of the FireWire layer. An interface object and a bus object hold the IORegistry object of a
// FireWire controller as their value.
#pragma once

#include <cstdint>

#include "IOKitTypes.h"

namespace tarnasync {

using IEEE1394InterfaceObject = struct OpaqueIEEE1394InterfaceObject*;
using IEEE1394BusObject = struct OpaqueIEEE1394BusObject*;

template <class Handle>
Handle HandleOf(io_object_t object) {
    return reinterpret_cast<Handle>(static_cast<std::uintptr_t>(object));
}

template <class Handle>
io_object_t IOObjectOf(Handle handle) {
    return static_cast<io_object_t>(reinterpret_cast<std::uintptr_t>(handle));
}

}  // namespace tarnasync
