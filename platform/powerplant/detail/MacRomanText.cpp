#include "detail/MacRomanText.h"

#include "TarnCFStringBytes.h"

namespace detail {

QString FromMacRoman(const std::string& bytes) {
    if (bytes.find('\0') == std::string::npos) {
        if (CFStringRef s = CFStringCreateWithCString(nullptr, bytes.c_str(), kCFStringEncodingMacRoman)) {
            const std::string utf8 = UTF8Of(s);
            CFRelease(s);
            return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
        }
    }
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string ToMacRoman(const QString& text) {
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    for (const QChar c : text) {
        // A unit at a time, so that each takes one byte, half a surrogate pair among them.
        const std::string one = c.unicode() == 0 ? std::string("?") : MacRomanOfUTF8(QString(c).toStdString());
        out += one.size() == 1 ? one : std::string("?");
    }
    return out;
}

std::string UTF8Of(CFStringRef text) { return TarnCFStringBytes(text, kCFStringEncodingUTF8, 0); }

std::string MacRomanOf(CFStringRef text) { return TarnCFStringBytes(text, kCFStringEncodingMacRoman, '?'); }

std::string MacRomanOfUTF8(const std::string& utf8) {
    CFStringRef s = CreateCFString(utf8);
    std::string out = MacRomanOf(s);
    CFRelease(s);
    return out;
}

std::string UTF8OfMacRoman(const std::string& bytes) {
    CFStringRef s = CFStringCreateWithCString(nullptr, bytes.c_str(), kCFStringEncodingMacRoman);
    std::string out = UTF8Of(s);
    if (s != nullptr) CFRelease(s);
    return out;
}

CFStringRef CreateCFString(const std::string& utf8) {
    if (CFStringRef s = CFStringCreateWithCString(nullptr, utf8.c_str(), kCFStringEncodingUTF8)) return s;
    return CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
}

}  // namespace detail
