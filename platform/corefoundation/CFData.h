// CFData stand-in: an immutable byte buffer.
#pragma once

#include "CFBase.h"

using CFDataRef = const struct __CFData*;

CFTypeID CFDataGetTypeID();
CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length);
CFIndex CFDataGetLength(CFDataRef data);
// Null for an empty buffer.
const UInt8* CFDataGetBytePtr(CFDataRef data);
// Copies the bytes of the range, which must lie inside the data (nothing is copied otherwise).
void CFDataGetBytes(CFDataRef data, CFRange range, UInt8* buffer);
