#include "ConfigXMLText.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "TarnXMLEscape.h"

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

// The model text in UTF-8, the characters XML cannot carry made spaces.
std::string XMLTextOf(const char* macRoman) {
    std::string text = MacRomanToUTF8(macRoman);
    for (char& c : text) c = Printable(c);
    return text;
}

auto AppendRunTo(std::string& out) {
    return [&out](const char* run, std::size_t count) { out.append(run, count); };
}

auto AppendTextTo(std::string& out) {
    return [&out](std::string_view text) { out.append(text); };
}

}  // namespace

std::string ConfigAttrText(const char* macRoman) {
    const std::string text = XMLTextOf(macRoman);
    std::string out;
    TarnXMLEscape(text.data(), text.size(), TarnXMLPlace::Attribute, AppendRunTo(out), AppendTextTo(out));
    return out;
}

std::string ConfigCDATAText(const char* macRoman) {
    const std::string text = XMLTextOf(macRoman);
    std::string out;
    TarnXMLCDATA(text.data(), text.size(), AppendRunTo(out), AppendTextTo(out));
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
