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

constexpr CFAllocatorRef kCFAllocatorDefault = nullptr;

struct CFRange {
    CFIndex location;
    CFIndex length;
};
inline CFRange CFRangeMake(CFIndex location, CFIndex length) { return CFRange{location, length}; }

CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);
CFIndex CFGetRetainCount(CFTypeRef object);
