// Internal to the CoreFoundation stand-in: every CF object derives from CFObject, which carries the reference
// count that CFRetain and CFRelease change. Not for system code.
#pragma once

#include <atomic>

#include "CFBase.h"

namespace cfsim {

struct CFObject {
    CFObject() = default;
    CFObject(const CFObject&) = delete;
    CFObject& operator=(const CFObject&) = delete;
    virtual ~CFObject() = default;
    std::atomic<CFIndex> retainCount{1};
};

inline CFObject* object(CFTypeRef ref) { return static_cast<CFObject*>(const_cast<void*>(ref)); }

}  // namespace cfsim
