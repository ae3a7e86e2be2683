// CFPropertyList stand-in: XML property lists ("plist" version 1.0) with dict, array, string, integer, real,
// true, false and data (Base64). Dates are not supported.
#pragma once

#include "CFBase.h"
#include "CFData.h"

enum CFPropertyListMutabilityOptions : CFOptionFlags {
    kCFPropertyListImmutable = 0,
    kCFPropertyListMutableContainers = 1,
    kCFPropertyListMutableContainersAndLeaves = 2,
};

// Parses an XML property list. Containers are always created mutable, whatever the option. On failure returns
// null and, when errorString is not null, stores a new string describing the fault (the caller releases it).
// Truncated or malformed documents, unknown elements and nesting deeper than 128 levels are faults.
CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef allocator, CFDataRef xmlData,
                                                  CFOptionFlags mutabilityOption, CFStringRef* errorString);
// The XML text (UTF-8) of a property list; null when it holds anything but the types above, a dictionary key
// that is not a string, a string with a character XML cannot carry, or nesting deeper than 128 levels.
CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef allocator, CFPropertyListRef propertyList);
