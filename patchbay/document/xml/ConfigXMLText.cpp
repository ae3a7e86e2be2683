/*
 * Prepares model text for XML and brings CFString text back into the model's fixed buffers. On the
 * way out, control characters become spaces first, then TarnXMLEscape or TarnXMLCDATA delivers its
 * result piecewise through two callbacks that append to one string.
 */
#include "ConfigXMLText.h"

#include <string_view>

#include "TarnXMLEscape.h"

namespace {

// XML 1.0 allows no control characters but tab, line feed and carriage return, not even as references; a
// space keeps the file readable.
char Printable(char c) {
    // Where char is signed, UTF-8 bytes from 0x80 up are negative; compared without the cast they
    // would fall below 0x20 and turn into spaces.
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') ? ' ' : c;
}

// The model text, the characters XML cannot carry made spaces.
std::string XMLTextOf(const char* model) {
    std::string text = model != nullptr ? model : "";
    for (char& c : text) c = Printable(c);
    return text;
}

// The callback holds a reference to out, so it must not outlive that string.
auto AppendRunTo(std::string& out) {
    return [&out](const char* run, std::size_t count) { out.append(run, count); };
}

auto AppendTextTo(std::string& out) {
    return [&out](std::string_view text) { out.append(text); };
}

}  // namespace

std::string ConfigAttrText(const char* model) {
    const std::string text = XMLTextOf(model);
    std::string out;
    TarnXMLEscape(text.data(), text.size(), TarnXMLPlace::Attribute, AppendRunTo(out), AppendTextTo(out));
    return out;
}

std::string ConfigCDATAText(const char* model) {
    const std::string text = XMLTextOf(model);
    std::string out;
    TarnXMLCDATA(text.data(), text.size(), AppendRunTo(out), AppendTextTo(out));
    return out;
}

void ConfigTextFromString(CFStringRef text, char (&out)[256]) {
    CFIndex used = 0;
    if (text != nullptr) {
        // Stops before a character that no longer fits: 254 ASCII bytes followed by a two-byte
        // letter give used = 254.
        CFStringGetBytes(text, CFRangeMake(0, CFStringGetLength(text)), kCFStringEncodingUTF8, 0, false,
                         reinterpret_cast<UInt8*>(out), sizeof out - 1, &used);
    }
    out[used] = '\0';
}

CFStringRef StrToLower(CFStringRef text) {
    if (text == nullptr) return nullptr;
    CFMutableStringRef lower = CFStringCreateMutableCopy(nullptr, 0, text);
    if (lower != nullptr) CFStringLowercase(lower, nullptr);
    return lower;
}
