#include "ConfigXMLText.h"

#include <cstring>
#include <vector>

namespace {

std::string MacRomanToUTF8(const char* macRoman) {
    if (macRoman == nullptr || *macRoman == '\0') return {};
    CFStringRef string = CFStringCreateWithCString(nullptr, macRoman, kCFStringEncodingMacRoman);
    if (string == nullptr) return {};
    std::vector<char> buffer(
        static_cast<std::size_t>(CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8)) +
        1);
    const bool ok =
        CFStringGetCString(string, buffer.data(), static_cast<CFIndex>(buffer.size()), kCFStringEncodingUTF8);
    CFRelease(string);
    return ok ? std::string(buffer.data()) : std::string();
}

// XML 1.0 allows no control characters but tab, line feed and carriage return, not even as references; a
// space keeps the file readable.
char Printable(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') ? ' ' : c;
}

}  // namespace

std::string ConfigAttrText(const char* macRoman) {
    std::string out;
    for (char c : MacRomanToUTF8(macRoman)) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            // Line ends in an attribute value are normalised to spaces by every reader unless written as
            // references.
            case '\n': out += "&#10;"; break;
            case '\r': out += "&#13;"; break;
            case '\t': out += "&#9;"; break;
            default: out += Printable(c);
        }
    }
    return out;
}

std::string ConfigCDATAText(const char* macRoman) {
    std::string out;
    for (char c : MacRomanToUTF8(macRoman)) {
        out += Printable(c);
        // Ends this section after "]]" and opens another before the ">".
        if (c == '>' && out.size() >= 3 && out.compare(out.size() - 3, 3, "]]>") == 0) {
            out.replace(out.size() - 1, 1, "]]><![CDATA[>");
        }
    }
    return out;
}

void ConfigTextFromString(CFStringRef text, char (&out)[256]) {
    out[0] = '\0';
    if (text == nullptr) return;
    const CFIndex length = CFStringGetLength(text);
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    if (!CFStringGetCString(text, buffer.data(), static_cast<CFIndex>(buffer.size()), kCFStringEncodingMacRoman)) {
        // Some character has no Mac Roman byte: go through UTF-8 and mark each such character.
        std::vector<char> utf8(
            static_cast<std::size_t>(CFStringGetMaximumSizeForEncoding(length, kCFStringEncodingUTF8)) + 1);
        if (!CFStringGetCString(text, utf8.data(), static_cast<CFIndex>(utf8.size()), kCFStringEncodingUTF8)) return;
        std::string roman;
        for (std::size_t i = 0; utf8[i] != '\0';) {
            std::size_t n = 1;
            const auto lead = static_cast<unsigned char>(utf8[i]);
            if (lead >= 0xF0) n = 4;
            else if (lead >= 0xE0) n = 3;
            else if (lead >= 0xC0) n = 2;
            const std::string one(utf8.data() + i, n);
            CFStringRef character = CFStringCreateWithCString(nullptr, one.c_str(), kCFStringEncodingUTF8);
            char byte[8] = {};
            if (character != nullptr && CFStringGetCString(character, byte, sizeof byte, kCFStringEncodingMacRoman)) {
                roman += byte;
            } else {
                roman += '?';
            }
            if (character != nullptr) CFRelease(character);
            i += n;
        }
        buffer.assign(roman.begin(), roman.end());
        buffer.push_back('\0');
    }
    std::strncpy(out, buffer.data(), sizeof out - 1);
    out[sizeof out - 1] = '\0';
}

CFStringRef StrToLower(CFStringRef text) {
    if (text == nullptr) return nullptr;
    CFMutableStringRef lower = CFStringCreateMutableCopy(nullptr, 0, text);
    if (lower != nullptr) CFStringLowercase(lower, nullptr);
    return lower;
}
