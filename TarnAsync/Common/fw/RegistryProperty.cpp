/*
 * Copies single properties out of I/O Registry entries into plain C++ values. Each function holds
 * the property in a PropertyRef and checks its Core Foundation type before casting, and the
 * destructor drops the reference on whichever path returns. No state outlives a call.
 */
#include "RegistryProperty.h"

#include "CFData.h"
#include "CFNumber.h"
#include "CFString.h"
#include "IOKitLib.h"

namespace tarnasync {

namespace {

// Owns the one reference a Create call handed out.
class PropertyRef {
public:
    PropertyRef(io_object_t object, CFStringRef key)
        : m_value(IORegistryEntryCreateCFProperty(object, key, nullptr, 0)) {}
    ~PropertyRef() {
        if (m_value != nullptr) CFRelease(m_value);
    }
    PropertyRef(const PropertyRef&) = delete;
    PropertyRef& operator=(const PropertyRef&) = delete;
    CFTypeRef get() const { return m_value; }
    bool is(CFTypeID type) const { return m_value != nullptr && CFGetTypeID(m_value) == type; }

private:
    CFTypeRef m_value;
};

}  // namespace

std::optional<SInt64> NumberProperty(io_object_t object, CFStringRef key) {
    const PropertyRef value(object, key);
    SInt64 number = 0;
    if (!value.is(CFNumberGetTypeID())) return std::nullopt;
    // CFNumberGetValue also fails when the conversion would lose something: a floating-point 1.5
    // gives nullopt here, not 1.
    if (!CFNumberGetValue(static_cast<CFNumberRef>(value.get()), kCFNumberSInt64Type, &number)) return std::nullopt;
    return number;
}

std::optional<std::vector<UInt8>> DataProperty(io_object_t object, CFStringRef key) {
    const PropertyRef value(object, key);
    if (!value.is(CFDataGetTypeID())) return std::nullopt;
    const auto data = static_cast<CFDataRef>(value.get());
    const CFIndex length = CFDataGetLength(data);
    const UInt8* bytes = CFDataGetBytePtr(data);
    // A property that is present but empty gives an empty vector, distinct from the nullopt of a
    // missing one.
    if (length <= 0 || bytes == nullptr) return std::vector<UInt8>{};
    // The bytes belong to the CFData, which is released with `value`, so they must be copied out.
    return std::vector<UInt8>(bytes, bytes + length);
}

bool StringPropertyEquals(io_object_t object, CFStringRef key, CFStringRef expected) {
    const PropertyRef value(object, key);
    return value.is(CFStringGetTypeID()) &&
           CFStringCompare(static_cast<CFStringRef>(value.get()), expected, 0) == kCFCompareEqualTo;
}

}  // namespace tarnasync
