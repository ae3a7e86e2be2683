/*
 * Implements the array calls on top of a list of values and a table of callbacks kept in each
 * array. Values enter through CFArrayAppendValue, which CFArrayCreate also uses for its initial
 * contents, so the retain there is matched by the release in the destructor. Lookups hand out the
 * stored pointer without retaining it.
 */
#include "CFArray.h"

#include "CFCollectionsInternal.h"

namespace {

const void* retainValue(CFAllocatorRef, const void* value) { return CFRetain(value); }
void releaseValue(CFAllocatorRef, const void* value) { CFRelease(value); }

}  // namespace

const CFArrayCallBacks kCFTypeArrayCallBacks = {0, retainValue, releaseValue, nullptr, CFEqual};

__CFArray::~__CFArray() {
    if (callBacks.release != nullptr)
        for (const void* v : values) callBacks.release(nullptr, v);
}

// The cast is unchecked: CFEqual compares the type IDs before it calls this. Elements are compared
// in order with this array's own equal callback, or by address when it has none.
bool __CFArray::equals(const CFObject& other) const {
    const auto& o = static_cast<const __CFArray&>(other);
    if (values.size() != o.values.size()) return false;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const bool same = callBacks.equal != nullptr ? callBacks.equal(values[i], o.values[i]) != 0
                                                     : values[i] == o.values[i];
        if (!same) return false;
    }
    return true;
}

CFTypeID CFArrayGetTypeID() { return cfsim::kArrayTypeID; }

CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const void** values, CFIndex numValues,
                         const CFArrayCallBacks* callBacks) {
    CFMutableArrayRef array = CFArrayCreateMutable(allocator, numValues, callBacks);
    for (CFIndex i = 0; values != nullptr && i < numValues; ++i) CFArrayAppendValue(array, values[i]);
    return array;
}

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex, const CFArrayCallBacks* callBacks) {
    return new __CFArray(callBacks);
}

CFIndex CFArrayGetCount(CFArrayRef array) {
    const __CFArray* a = cfsim::as<__CFArray>(array);
    return a == nullptr ? 0 : static_cast<CFIndex>(a->values.size());
}

const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index) {
    const __CFArray* a = cfsim::as<__CFArray>(array);
    // The sign is tested before the cast to std::size_t, which would turn -1 into a huge index.
    if (a == nullptr || index < 0 || index >= static_cast<CFIndex>(a->values.size())) return nullptr;
    return a->values[static_cast<std::size_t>(index)];
}

void CFArrayAppendValue(CFMutableArrayRef array, const void* value) {
    __CFArray* a = cfsim::as<__CFArray>(array);
    if (a == nullptr) return;
    // What the retain callback returns is what gets stored, and later released.
    a->values.push_back(a->callBacks.retain != nullptr ? a->callBacks.retain(nullptr, value) : value);
}
