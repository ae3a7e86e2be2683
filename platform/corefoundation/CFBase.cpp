#include "CFBase.h"

#include "CFRuntime.h"

CFTypeRef CFRetain(CFTypeRef ref) {
    if (ref != nullptr) cfsim::object(ref)->retainCount.fetch_add(1);
    return ref;
}

void CFRelease(CFTypeRef ref) {
    if (ref == nullptr) return;
    cfsim::CFObject* obj = cfsim::object(ref);
    if (obj->retainCount.fetch_sub(1) == 1) delete obj;
}

CFIndex CFGetRetainCount(CFTypeRef ref) { return ref == nullptr ? 0 : cfsim::object(ref)->retainCount.load(); }
