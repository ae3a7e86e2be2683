// CFUUID stand-in: 16-byte identifiers. Constant UUIDs made from the same bytes are the same object, so they
// compare equal by pointer as on the Mac; CFEqual on two UUIDs compares bytes.
#pragma once

#include <cstring>

#include "CFBase.h"

using CFUUIDRef = const struct __CFUUID*;

struct CFUUIDBytes {
    UInt8 byte0, byte1, byte2, byte3, byte4, byte5, byte6, byte7;
    UInt8 byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15;
};

CFTypeID CFUUIDGetTypeID();

// The constant UUID with these bytes (never freed; CFRetain/CFRelease have no effect on it).
CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef allocator, UInt8 byte0, UInt8 byte1, UInt8 byte2,
                                         UInt8 byte3, UInt8 byte4, UInt8 byte5, UInt8 byte6, UInt8 byte7,
                                         UInt8 byte8, UInt8 byte9, UInt8 byte10, UInt8 byte11, UInt8 byte12,
                                         UInt8 byte13, UInt8 byte14, UInt8 byte15);
CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef allocator, CFUUIDBytes bytes);
// A new random UUID (RFC 4122 version 4, variant 1); the caller releases it.
CFUUIDRef CFUUIDCreate(CFAllocatorRef allocator);
// Parses "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (any case, optionally in braces); null when malformed.
CFUUIDRef CFUUIDCreateFromString(CFAllocatorRef allocator, CFStringRef text);
// Upper-case "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX".
CFStringRef CFUUIDCreateString(CFAllocatorRef allocator, CFUUIDRef uuid);
CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid);

// Byte equality of two UUIDs (CFEqual for UUIDs).
Boolean CFUUIDEqual(CFUUIDRef a, CFUUIDRef b);
inline bool operator==(const CFUUIDBytes& a, const CFUUIDBytes& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
