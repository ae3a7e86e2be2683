/*
 * Gives object text only when it is a string that fits the buffer.
 */
#include "ObjectText.h"

#include <cstdlib>

#include "CFString.h"
#include "TarnCFStringText.h"

std::optional<std::string> objectText(CFTypeRef object, std::size_t bufferSize) {
    if (object == nullptr || CFGetTypeID(object) != CFStringGetTypeID()) return std::nullopt;
    std::string text = TarnUTF8Of(static_cast<CFStringRef>(object));
    // With the default 255, 254 bytes pass and 255 are refused, not cut.
    if (text.size() + 1 > bufferSize) return std::nullopt;
    return text;
}

unsigned long decimalValue(const std::string& text) { return std::strtoul(text.c_str(), nullptr, 10); }
