// Reading the FireWire properties of registry entries: "GUID" and "FireWire Node ID" (numbers), "FireWire Self
// IDs" (a byte string).
#pragma once

#include <optional>
#include <vector>

#include "IOKitTypes.h"

namespace fw1394 {

inline constexpr const char kGUIDKey[] = "GUID";
inline constexpr const char kNodeIDKey[] = "FireWire Node ID";
inline constexpr const char kSelfIDsKey[] = "FireWire Self IDs";

// The property as a 64-bit number (the bit pattern of the number's width); empty when missing or not a number.
std::optional<UInt64> NumberProperty(io_object_t entry, const char* key);
// The property as bytes; empty when missing or not a byte string.
std::optional<std::vector<UInt8>> DataProperty(io_object_t entry, const char* key);

}  // namespace fw1394
