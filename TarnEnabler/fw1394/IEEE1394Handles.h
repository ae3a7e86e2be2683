// The opaque handles of controllers, buses and nodes carry a registry object reference in a pointer; these
// convert between the two. Nothing ever dereferences a handle.
#pragma once

#include <cstdint>

#include "IEEE1394Objects.h"
#include "IOKitTypes.h"

namespace fw1394 {

template <class Handle>
Handle* HandleOf(io_object_t object) {
    return reinterpret_cast<Handle*>(static_cast<std::uintptr_t>(object));
}

template <class Handle>
io_object_t IOObjectOf(const Handle* handle) {
    return static_cast<io_object_t>(reinterpret_cast<std::uintptr_t>(handle));
}

}  // namespace fw1394
