/*
 * Looks up one registry property by key and turns it into a plain C++ value, checking the Core
 * Foundation type before each cast. Both readers release the looked-up object before they return.
 */
#include "RegistryProperties.h"

#include "CFData.h"
#include "CFNumber.h"
#include "CFString.h"
#include "IOKitLib.h"

namespace fw1394 {

namespace {

// The value follows the Create rule: the caller owns it and must release it unless it is null.
CFTypeRef copyProperty(io_object_t entry, const char* key) {
    CFStringRef name = CFStringCreateWithCString(nullptr, key, kCFStringEncodingUTF8);
    CFTypeRef value = IORegistryEntryCreateCFProperty(entry, name, nullptr, 0);
    CFRelease(name);
    return value;
}

}  // namespace

std::optional<UInt64> NumberProperty(io_object_t entry, const char* key) {
    CFTypeRef value = copyProperty(entry, key);
    if (value == nullptr) return std::nullopt;
    std::optional<UInt64> result;
    if (CFGetTypeID(value) == CFNumberGetTypeID()) {
        SInt64 number = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &number);
        // Only the bit pattern counts: a stored -1 comes out as 0xFFFFFFFFFFFFFFFF.
        result = static_cast<UInt64>(number);
    }
    CFRelease(value);
    return result;
}

std::optional<std::vector<UInt8>> DataProperty(io_object_t entry, const char* key) {
    CFTypeRef value = copyProperty(entry, key);
    if (value == nullptr) return std::nullopt;
    std::optional<std::vector<UInt8>> result;
    if (CFGetTypeID(value) == CFDataGetTypeID()) {
        auto data = static_cast<CFDataRef>(value);
        const UInt8* bytes = CFDataGetBytePtr(data);
        const CFIndex length = CFDataGetLength(data);
        // Filled before the length is looked at, so an empty byte string gives an empty vector,
        // not nullopt.
        result.emplace();
        if (bytes != nullptr && length > 0) result->assign(bytes, bytes + length);
    }
    CFRelease(value);
    return result;
}

}  // namespace fw1394
