// CFPropertyList stand-in: XML property lists ("plist" version 1.0) with dict, array, string, integer, real,
// true, false and data (Base64). Dates are not supported.
#pragma once

#include "CFBase.h"
#include "CFData.h"
#include "CFStream.h"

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

enum CFPropertyListFormat : CFIndex {
    kCFPropertyListOpenStepFormat = 1,
    kCFPropertyListXMLFormat_v1_0 = 100,
    kCFPropertyListBinaryFormat_v1_0 = 200,
};

// Reads an XML property list from an open stream: streamLength bytes, or to the end of the stream when it is 0.
// format (when not null) receives kCFPropertyListXMLFormat_v1_0, the only format read. Failures as
// CFPropertyListCreateFromXMLData, and a stream that is not open or holds more than 16 MB.
CFPropertyListRef CFPropertyListCreateFromStream(CFAllocatorRef allocator, CFReadStreamRef stream,
                                                 CFIndex streamLength, CFOptionFlags mutabilityOption,
                                                 CFPropertyListFormat* format, CFStringRef* errorString);
