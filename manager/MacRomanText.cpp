/*
 * Converts property-list values to bounded Mac Roman text and reads leading decimal numbers from
 * text.
 */
#include "MacRomanText.h"

#include <cstdlib>
#include <vector>

#include "CFString.h"

std::optional<std::string> macRomanText(CFTypeRef object, std::size_t bufferSize) {
    if (object == nullptr || CFGetTypeID(object) != CFStringGetTypeID()) return std::nullopt;
    std::vector<char> buffer(bufferSize);
    // The terminator counts towards bufferSize; a longer or unconvertible string gives nullopt,
    // not a cut text.
    if (!CFStringGetCString(static_cast<CFStringRef>(object), buffer.data(), static_cast<CFIndex>(bufferSize),
                            kCFStringEncodingMacRoman))
        return std::nullopt;
    return std::string(buffer.data());
}

unsigned long decimalValue(const std::string& text) { return std::strtoul(text.c_str(), nullptr, 10); }
