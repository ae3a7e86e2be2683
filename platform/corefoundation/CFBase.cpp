/*
 * Implements reference counting and equality for objects derived from CFObject. Immortal objects
 * skip counting altogether.
 */
#include "CFBase.h"

#include "CFRuntime.h"

CFTypeRef CFRetain(CFTypeRef ref) {
    if (ref != nullptr && !cfsim::object(ref)->immortal) cfsim::object(ref)->retainCount.fetch_add(1);
    return ref;
}

void CFRelease(CFTypeRef ref) {
    if (ref == nullptr) return;
    cfsim::CFObject* obj = cfsim::object(ref);
    if (obj->immortal) return;
    // fetch_sub returns the count before the subtraction, so 1 means the last reference has just
    // gone.
    if (obj->retainCount.fetch_sub(1) == 1) delete obj;
}

CFIndex CFGetRetainCount(CFTypeRef ref) { return ref == nullptr ? 0 : cfsim::object(ref)->retainCount.load(); }

CFTypeID CFGetTypeID(CFTypeRef ref) { return ref == nullptr ? cfsim::kUnknownTypeID : cfsim::object(ref)->typeID(); }

Boolean CFEqual(CFTypeRef a, CFTypeRef b) {
    if (a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    const cfsim::CFObject* x = cfsim::object(a);
    const cfsim::CFObject* y = cfsim::object(b);
    // The type check must come first, because equals overrides may downcast unchecked.
    return x->typeID() == y->typeID() && x->equals(*y);
}
