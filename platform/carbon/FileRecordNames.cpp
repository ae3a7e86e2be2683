#include "FileRecordNames.h"

#include <cstdio>
#include <cstdlib>

#include "CFString.h"

namespace carbon_files {

namespace {

// The longest name a record holds, and the longest short name given in its place (the Mac's).
constexpr CFIndex kMaxRecordNameBytes = 63;
constexpr std::size_t kShortNameBytes = 31;
// An extension kept in a short name: a dot and at most four characters.
constexpr std::size_t kMaxExtensionBytes = 5;
constexpr char kIdMark = '#';

// A character kept as it is in a short name: printable ASCII, which every record holds, but the Mac's separator.
bool Plain(char c) { return c >= 0x20 && c <= 0x7E && c != ':'; }

std::string ExtensionOf(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || name.size() - dot > kMaxExtensionBytes) return {};
    for (std::size_t i = dot; i < name.size(); ++i) {
        if (!Plain(name[i]) || name[i] == kIdMark) return {};
    }
    return name.substr(dot);
}

}  // namespace

bool RecordHoldsName(const std::string& name) {
    if (name.find(':') != std::string::npos) return false;
    CFStringRef text = CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingUTF8);
    if (text == nullptr) return false;
    Str255 pascal{};
    const bool held = CFStringGetPascalString(text, pascal, kMaxRecordNameBytes + 1, kCFStringEncodingMacRoman);
    CFRelease(text);
    return held;
}

std::string ShortRecordName(const std::string& name, UInt32 id) {
    char mark[16];
    std::snprintf(mark, sizeof mark, "%c%X", kIdMark, static_cast<unsigned>(id));
    const std::string extension = ExtensionOf(name);
    const std::size_t room = kShortNameBytes - std::string(mark).size() - extension.size();
    std::string head;
    for (char c : name) {
        if (head.size() == room || !Plain(c)) break;
        head += c;
    }
    return head + mark + extension;
}

std::optional<UInt32> IdOfShortRecordName(const std::string& recordName) {
    const std::size_t mark = recordName.rfind(kIdMark);
    if (mark == std::string::npos || recordName.size() > kShortNameBytes) return std::nullopt;
    const std::string rest = recordName.substr(mark + 1);
    const std::size_t dot = rest.find('.');
    const std::string digits = rest.substr(0, dot);
    if (digits.empty() || digits.size() > 8 || digits.find_first_not_of("0123456789ABCDEF") != std::string::npos)
        return std::nullopt;
    return static_cast<UInt32>(std::strtoul(digits.c_str(), nullptr, 16));
}

}  // namespace carbon_files
