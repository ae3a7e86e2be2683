#include "ReportNames.h"

#include <cstdio>

#include "Characters.h"

namespace demo {

namespace {

// The escape of a code point a terminal does not draw as itself on the line, or empty for one it does: the C0 and
// C1 controls and DEL, and the line and paragraph separators.
std::string escapeOf(char32_t c) {
    switch (c) {
        case U'\t':
            return "\\t";
        case U'\n':
            return "\\n";
        case U'\r':
            return "\\r";
        default:
            break;
    }
    char text[12] = {};
    if (c < 0x20 || c == 0x7F) {
        std::snprintf(text, sizeof text, "\\x%02x", static_cast<unsigned>(c));
    } else if ((c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
        std::snprintf(text, sizeof text, "\\u%04x", static_cast<unsigned>(c));
    }
    return text;
}

// Each code point of the name, escaped where it must be; `quoted` also escapes the quote and the backslash.
std::string escaped(const std::string& name, bool quoted, bool* changed) {
    std::string text;
    for (std::size_t at = 0; at < name.size();) {
        std::size_t length = 1;
        const char32_t c = platform::DecodeUTF8(name, at, length);
        if (length == 1 && static_cast<unsigned char>(name[at]) >= 0x80) {
            // A byte that begins no UTF-8 character: its value, not the character a terminal would guess.
            char byte[8] = {};
            std::snprintf(byte, sizeof byte, "\\x%02x", static_cast<unsigned>(static_cast<unsigned char>(name[at])));
            text += byte;
            *changed = true;
        } else if (const std::string escape = escapeOf(c); !escape.empty()) {
            text += escape;
            *changed = true;
        } else if (quoted && (c == U'"' || c == U'\\')) {
            text += '\\';
            text += static_cast<char>(c);
        } else {
            text.append(name, at, length);
        }
        at += length;
    }
    return text;
}

}  // namespace

std::string quotedInReport(const std::string& name) {
    bool changed = false;
    return "\"" + escaped(name, true, &changed) + "\"";
}

std::string nameInReport(const std::string& name) {
    bool changed = false;
    escaped(name, false, &changed);
    if (!changed && !name.empty() && name.front() != ' ' && name.back() != ' ') return name;
    return quotedInReport(name);
}

}  // namespace demo
