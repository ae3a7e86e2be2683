#include "detail/MacRomanText.h"

#include "CFString.h"

namespace detail {

namespace {

// Converts a NUL-free C string between encodings; false when a character has no place in the target.
bool convert(const std::string& in, CFStringEncoding from, CFStringEncoding to, std::string& out) {
    CFStringRef s = CFStringCreateWithCString(nullptr, in.c_str(), from);
    if (s == nullptr) {
        return false;
    }
    const CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(s), to) + 1;
    std::string buffer(static_cast<std::size_t>(size), '\0');
    const bool ok = CFStringGetCString(s, buffer.data(), size, to) != 0;
    CFRelease(s);
    if (ok) {
        out = buffer.c_str();
    }
    return ok;
}

}  // namespace

QString FromMacRoman(const std::string& bytes) {
    std::string utf8;
    if (bytes.find('\0') == std::string::npos && convert(bytes, kCFStringEncodingMacRoman, kCFStringEncodingUTF8, utf8)) {
        return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    }
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string ToMacRoman(const QString& text) {
    std::string out;
    for (const QChar c : text) {
        std::string one;
        if (c.unicode() != 0 && convert(QString(c).toStdString(), kCFStringEncodingUTF8, kCFStringEncodingMacRoman, one) &&
            one.size() == 1) {
            out += one;
        } else {
            out += '?';
        }
    }
    return out;
}

}  // namespace detail
