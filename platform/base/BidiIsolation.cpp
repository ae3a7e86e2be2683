#include "BidiIsolation.h"

#include <string_view>

#include <unicode/uchar.h>

#include "Characters.h"

namespace platform {

namespace {

// U+2068 FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL ISOLATE in UTF-8.
constexpr std::string_view kFirstStrongIsolate = "\xE2\x81\xA8";
constexpr std::string_view kPopDirectionalIsolate = "\xE2\x81\xA9";

// U+200E LEFT-TO-RIGHT MARK and U+200F RIGHT-TO-LEFT MARK in UTF-8.
constexpr std::string_view kLeftToRightMark = "\xE2\x80\x8E";
constexpr std::string_view kRightToLeftMark = "\xE2\x80\x8F";

bool EndsALine(char32_t c) { return c == U'\n' || c == U'\r' || c == 0x2029; }

// The mark a line starting at `at` is begun with, or nothing: its direction by Unicode's rule (the first strong letter
// outside isolates, P2 and P3 of UAX #9), where an isolate comes before that letter.
std::string_view MarkOfLine(const std::string& text, std::size_t at) {
    int depth = 0;
    bool isolateFirst = false;
    while (at < text.size()) {
        std::size_t length = 1;
        const char32_t c = DecodeUTF8(text, at, length);
        if (EndsALine(c)) break;
        at += length;
        switch (u_charDirection(static_cast<UChar32>(c))) {
            case U_FIRST_STRONG_ISOLATE:
            case U_LEFT_TO_RIGHT_ISOLATE:
            case U_RIGHT_TO_LEFT_ISOLATE:
                if (depth++ == 0) isolateFirst = true;
                break;
            case U_POP_DIRECTIONAL_ISOLATE:
                if (depth > 0) --depth;
                break;
            case U_LEFT_TO_RIGHT:
                if (depth == 0) return isolateFirst ? kLeftToRightMark : std::string_view();
                break;
            case U_RIGHT_TO_LEFT:
            case U_RIGHT_TO_LEFT_ARABIC:
                if (depth == 0) return isolateFirst ? kRightToLeftMark : std::string_view();
                break;
            default:
                break;
        }
    }
    return isolateFirst ? kLeftToRightMark : std::string_view();
}

}  // namespace

std::string WithLinesInTheirOwnDirection(const std::string& text) {
    std::string marked;
    marked.reserve(text.size());
    bool lineStarts = true;
    for (std::size_t at = 0; at < text.size();) {
        if (lineStarts) marked.append(MarkOfLine(text, at));
        std::size_t length = 1;
        lineStarts = EndsALine(DecodeUTF8(text, at, length));
        marked.append(text, at, length);
        at += length;
    }
    return marked;
}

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
