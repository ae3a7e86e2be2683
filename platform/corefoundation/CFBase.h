// Core Foundation base types of the stand-in. Objects are reference counted; CFRetain and CFRelease work on
// every CF object of this layer.
#pragma once

#include "MacTypes.h"

using CFIndex = long;
using CFTypeRef = const void*;
using CFAllocatorRef = const struct __CFAllocator*;
using CFStringRef = const struct __CFString*;  // __CFString and friends derive from cfsim::CFObject
using CFMutableStringRef = struct __CFString*;
using CFAbsoluteTime = double;
using CFTimeInterval = double;
using CFOptionFlags = unsigned long;
using CFHashCode = unsigned long;
using CFStringEncoding = UInt32;
using CFTypeID = unsigned long;
// A string, number, boolean, data, array or dictionary (the types a property list holds).
using CFPropertyListRef = CFTypeRef;

constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;

struct CFRange {
    CFIndex location;
    CFIndex length;
};
inline CFRange CFRangeMake(CFIndex location, CFIndex length) { return CFRange{location, length}; }

enum CFComparisonResult : CFIndex {
    kCFCompareLessThan = -1,
    kCFCompareEqualTo = 0,
    kCFCompareGreaterThan = 1,
};

CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);
CFIndex CFGetRetainCount(CFTypeRef object);

// The type of an object (compare with CFStringGetTypeID() and friends).
CFTypeID CFGetTypeID(CFTypeRef object);
// Value equality: same type and same contents (UUID bytes, characters, numbers, elements). Two null references
// are equal; a null and a non-null one are not.
Boolean CFEqual(CFTypeRef a, CFTypeRef b);
