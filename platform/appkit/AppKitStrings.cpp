/*
 * Copies text between CoreFoundation strings and std::string as UTF-8, so neither result depends
 * on its source.
 */
#include "AppKitStrings.h"

#include <vector>

namespace appkit {

std::optional<std::string> stringOf(CFTypeRef object) {
    if (object == nullptr || CFGetTypeID(object) != CFStringGetTypeID()) return std::nullopt;
    auto string = static_cast<CFStringRef>(object);
    const CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1;
    std::vector<char> buffer(static_cast<std::size_t>(size));
    if (!CFStringGetCString(string, buffer.data(), size, kCFStringEncodingUTF8)) return std::nullopt;
    return std::string(buffer.data());
}

CFStringRef createCFString(const std::string& text) {
    return CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
}

}  // namespace appkit
