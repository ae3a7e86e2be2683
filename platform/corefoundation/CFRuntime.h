// Internal to the CoreFoundation stand-in: every CF object derives from CFObject, which carries the reference
// count that CFRetain and CFRelease change, its type and its value equality. Not for system code.
#pragma once

#include <atomic>

#include "CFBase.h"

namespace cfsim {

// Type ids returned by CFGetTypeID. Objects that do not say otherwise report kUnknownTypeID.
enum : CFTypeID {
    kUnknownTypeID = 0,
    kUUIDTypeID = 1,
    kStringTypeID,
    kURLTypeID,
    kArrayTypeID,
    kDictionaryTypeID,
    kNumberTypeID,
    kBooleanTypeID,
    kDataTypeID,
    kBundleTypeID,
    kTreeTypeID,
    kXMLNodeTypeID,
    kReadStreamTypeID,
};

struct CFObject {
    CFObject() = default;
    CFObject(const CFObject&) = delete;
    CFObject& operator=(const CFObject&) = delete;
    virtual ~CFObject() = default;

    virtual CFTypeID typeID() const { return kUnknownTypeID; }
    // Called by CFEqual only when both objects have the same type id; identity unless a type knows better.
    virtual bool equals(const CFObject& other) const { return this == &other; }

    std::atomic<CFIndex> retainCount{1};
    // Constant objects (CFSTR strings, constant UUIDs, the two booleans) live for the whole process and ignore
    // CFRetain and CFRelease.
    bool immortal = false;
};

inline CFObject* object(CFTypeRef ref) { return static_cast<CFObject*>(const_cast<void*>(ref)); }

// The object as the given CF type, or null when ref is null or of another type.
template <typename T>
T* as(CFTypeRef ref) {
    if (ref == nullptr) return nullptr;
    return object(ref)->typeID() == T::kTypeID ? static_cast<T*>(object(ref)) : nullptr;
}

}  // namespace cfsim
