/*
 * Copies the 16 bytes as they lie in memory in both directions, without swapping any field, so a
 * round trip is exact.
 */
#include "V_GUID.h"

#include <cstring>

namespace tarnasync {

V_GUID V_GUID::FromBytes(const CFUUIDBytes& bytes) {
    V_GUID id(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    std::memcpy(static_cast<void*>(&id), &bytes, sizeof id);
    return id;
}

CFUUIDBytes V_GUID::Bytes() const {
    CFUUIDBytes bytes;
    std::memcpy(&bytes, this, sizeof bytes);
    return bytes;
}

}  // namespace tarnasync
