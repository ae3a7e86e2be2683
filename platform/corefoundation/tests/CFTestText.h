// Text helpers shared by the CoreFoundation tests: bytes to and from CFData, strings as UTF-8.
#pragma once

#include <string>

#include "CFData.h"
#include "CFString.h"

inline CFDataRef dataOf(const std::string& text) {
    return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(text.data()), static_cast<CFIndex>(text.size()));
}

inline std::string textOf(CFDataRef data) {
    return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                       static_cast<std::size_t>(CFDataGetLength(data)));
}

inline std::string textOf(CFStringRef s) {
    if (s == nullptr) return "<null>";
    char buffer[4096];
    return CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8) ? buffer : "<unconvertible>";
}
