#include "BidiIsolation.h"

#include <string_view>

namespace platform {

namespace {

// U+2068 FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL ISOLATE in UTF-8.
constexpr std::string_view kFirstStrongIsolate = "\xE2\x81\xA8";
constexpr std::string_view kPopDirectionalIsolate = "\xE2\x81\xA9";

}  // namespace

std::string IsolatedName(const std::string& name) {
    if (name.empty()) return name;
    std::string text;
    text.reserve(name.size() + kFirstStrongIsolate.size() + kPopDirectionalIsolate.size());
    text.append(kFirstStrongIsolate).append(name).append(kPopDirectionalIsolate);
    return text;
}

std::string WithoutIsolation(const std::string& text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::string_view rest(text.data() + at, text.size() - at);
        if (rest.starts_with(kFirstStrongIsolate) || rest.starts_with(kPopDirectionalIsolate)) {
            at += kFirstStrongIsolate.size();
            continue;
        }
        plain += text[at++];
    }
    return plain;
}

}  // namespace platform
