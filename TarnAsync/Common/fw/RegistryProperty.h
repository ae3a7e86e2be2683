// Reading registry properties of FireWire objects: numbers and byte strings, refusing other kinds.
#pragma once

#include <optional>
#include <vector>

#include "CFString.h"
#include "IOKitTypes.h"
#include "MacTypes.h"

namespace tarnasync {

// The number as a signed 64-bit value; nullopt when missing or not a number.
std::optional<SInt64> NumberProperty(io_object_t object, CFStringRef key);
// The bytes; nullopt when missing or not a byte string.
std::optional<std::vector<UInt8>> DataProperty(io_object_t object, CFStringRef key);
// True when the property is a string equal to `expected`.
bool StringPropertyEquals(io_object_t object, CFStringRef key, CFStringRef expected);

}  // namespace tarnasync
