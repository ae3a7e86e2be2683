// What the probe programs share: they include the IOKit stand-in alone.
#pragma once

#include "CFNumber.h"
#include "CFString.h"
#include "IOKitLib.h"

// The entry's "GUID" property, or 0 when it has none.
inline unsigned long long guidOf(io_object_t entry) {
    CFTypeRef value = IORegistryEntryCreateCFProperty(entry, CFSTR("GUID"), nullptr, 0);
    SInt64 guid = 0;
    if (value != nullptr) {
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &guid);
        CFRelease(value);
    }
    return static_cast<unsigned long long>(guid);
}
