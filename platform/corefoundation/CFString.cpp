#include "CFString.h"

#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include "CFStringInternal.h"
#include "MacRomanTable.h"
#include "TarnCFStringBytes.h"

namespace {

bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
std::optional<QString> decodeUtf8(const unsigned char* p, std::size_t n) {
    QString out;
    out.reserve(static_cast<qsizetype>(n));
    std::size_t i = 0;
    while (i < n) {
        const unsigned char lead = p[i];
        int extra = 0;
        char32_t c = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, c = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, c = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, c = lead & 0x07, minimum = 0x10000;
        } else {
            return std::nullopt;
        }
        if (i + static_cast<std::size_t>(extra) >= n && extra > 0) return std::nullopt;  // cut short
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = p[i + static_cast<std::size_t>(k)];
            if ((next & 0xC0) != 0x80) return std::nullopt;
            c = (c << 6) | (next & 0x3F);
        }
        if (c < minimum || c > 0x10FFFF || isSurrogate(c)) return std::nullopt;
        out.append(QString::fromUcs4(&c, 1));
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

// UTF-16 to UTF-8; false on a lone surrogate.
bool encodeUtf8(const QString& text, std::string& out) {
    out.clear();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= n || !text.at(i + 1).isLowSurrogate()) return false;
            c = QChar::surrogateToUcs4(static_cast<char16_t>(c), text.at(i + 1).unicode());
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return true;
}

QString decodeMacRoman(const unsigned char* p, std::size_t n) {
    QString out;
    out.resize(static_cast<qsizetype>(n));
    for (std::size_t i = 0; i < n; ++i)
        out[static_cast<qsizetype>(i)] = QChar(p[i] < 0x80 ? char16_t(p[i]) : cfsim::kMacRomanHighHalf[p[i] - 0x80]);
    return out;
}

// The Mac Roman byte of one character; -1 when Mac Roman lacks it.
int macRomanByte(char32_t c) {
    if (c < 0x80) return static_cast<int>(c);
    for (int i = 0; i < 128; ++i)
        if (cfsim::kMacRomanHighHalf[i] == c) return 0x80 + i;
    return -1;
}

bool encodeMacRoman(const QString& text, std::string& out) {
    out.clear();
    for (QChar ch : text) {
        const int byte = macRomanByte(ch.unicode());
        if (byte < 0) return false;
        out += static_cast<char>(byte);
    }
    return true;
}

bool encode(const QString& text, CFStringEncoding encoding, std::string& out) {
    switch (encoding) {
    case kCFStringEncodingUTF8:
        return encodeUtf8(text, out);
    case kCFStringEncodingMacRoman:
        return encodeMacRoman(text, out);
    case kCFStringEncodingASCII:
        for (QChar ch : text)
            if (ch.unicode() >= 0x80) return false;
        out = text.toStdString();
        return true;
    default:
        return false;
    }
}

}  // namespace

namespace cfsim {

CFStringRef createString(const QString& text) { return new __CFString(text); }

QString text(CFStringRef string) {
    const __CFString* s = as<__CFString>(string);
    return s == nullptr ? QString() : s->text;
}

std::string utf8(CFStringRef string) {
    std::string out;
    if (!encodeUtf8(text(string), out)) out = text(string).toStdString();
    return out;
}

}  // namespace cfsim

CFTypeID CFStringGetTypeID() { return cfsim::kStringTypeID; }

CFStringRef CFStringCreateWithCString(CFAllocatorRef, const char* cStr, CFStringEncoding encoding) {
    if (cStr == nullptr) return nullptr;
    const auto* bytes = reinterpret_cast<const unsigned char*>(cStr);
    const std::size_t n = std::strlen(cStr);
    switch (encoding) {
    case kCFStringEncodingUTF8: {
        std::optional<QString> text = decodeUtf8(bytes, n);
        return text ? cfsim::createString(*text) : nullptr;
    }
    case kCFStringEncodingMacRoman:
        return cfsim::createString(decodeMacRoman(bytes, n));
    case kCFStringEncodingASCII:
        for (std::size_t i = 0; i < n; ++i)
            if (bytes[i] >= 0x80) return nullptr;
        return cfsim::createString(QString::fromLatin1(cStr, static_cast<qsizetype>(n)));
    default:
        return nullptr;
    }
}

Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding) {
    if (buffer == nullptr || bufferSize <= 0) return false;
    buffer[0] = '\0';
    const __CFString* s = cfsim::as<__CFString>(string);
    if (s == nullptr) return false;
    std::string out;
    if (!encode(s->text, encoding, out)) return false;
    if (static_cast<CFIndex>(out.size()) + 1 > bufferSize) return false;
    std::memcpy(buffer, out.c_str(), out.size() + 1);
    return true;
}

CFIndex CFStringGetBytes(CFStringRef string, CFRange range, CFStringEncoding encoding, UInt8 lossByte, Boolean,
                         UInt8* buffer, CFIndex maxBufLen, CFIndex* usedBufLen) {
    if (usedBufLen != nullptr) *usedBufLen = 0;
    const QString text = cfsim::text(string);
    if (range.location < 0 || range.length < 0 || range.location + range.length > text.size()) return 0;
    CFIndex converted = 0;
    CFIndex used = 0;
    while (converted < range.length) {
        const qsizetype at = static_cast<qsizetype>(range.location + converted);
        // One character: a surrogate pair is converted whole or not at all.
        const qsizetype units =
            text.at(at).isHighSurrogate() && converted + 1 < range.length && text.at(at + 1).isLowSurrogate() ? 2 : 1;
        std::string bytes;
        if (!encode(text.mid(at, units), encoding, bytes)) {
            if (lossByte == 0) break;
            bytes.assign(1, static_cast<char>(lossByte));
        }
        if (buffer != nullptr) {
            if (used + static_cast<CFIndex>(bytes.size()) > maxBufLen) break;
            std::memcpy(buffer + used, bytes.data(), bytes.size());
        }
        used += static_cast<CFIndex>(bytes.size());
        converted += units;
    }
    if (usedBufLen != nullptr) *usedBufLen = used;
    return converted;
}

std::string TarnCFStringBytes(CFStringRef string, CFStringEncoding encoding, UInt8 lossByte) {
    if (string == nullptr) return {};
    const CFRange all = CFRangeMake(0, CFStringGetLength(string));
    CFIndex size = 0;
    CFStringGetBytes(string, all, encoding, lossByte, false, nullptr, 0, &size);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    CFStringGetBytes(string, all, encoding, lossByte, false, reinterpret_cast<UInt8*>(bytes.data()), size, &size);
    bytes.resize(static_cast<std::size_t>(size));
    return bytes;
}

CFIndex CFStringGetLength(CFStringRef string) {
    const __CFString* s = cfsim::as<__CFString>(string);
    return s == nullptr ? 0 : static_cast<CFIndex>(s->text.size());
}

CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding) {
    switch (encoding) {
    case kCFStringEncodingMacRoman:
    case kCFStringEncodingASCII:
        return length;
    case kCFStringEncodingUTF8:
        // One UTF-16 unit takes at most 3 bytes; a surrogate pair (two units) takes 4.
        return length * 3;
    default:
        return kCFNotFound;
    }
}

CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFOptionFlags options) {
    const Qt::CaseSensitivity cs = (options & kCFCompareCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const int r = QString::compare(cfsim::text(a), cfsim::text(b), cs);
    return r < 0 ? kCFCompareLessThan : (r > 0 ? kCFCompareGreaterThan : kCFCompareEqualTo);
}

CFStringRef CFStringCreateWithPascalString(CFAllocatorRef allocator, ConstStr255Param pStr, CFStringEncoding encoding) {
    if (pStr == nullptr) return nullptr;
    const std::string bytes(reinterpret_cast<const char*>(pStr + 1), pStr[0]);
    if (bytes.find('\0') != std::string::npos) return nullptr;  // C strings cannot carry it
    return CFStringCreateWithCString(allocator, bytes.c_str(), encoding);
}

Boolean CFStringGetPascalString(CFStringRef string, StringPtr buffer, CFIndex bufferSize, CFStringEncoding encoding) {
    constexpr CFIndex kMaxPascalLength = 255;
    if (buffer == nullptr || bufferSize <= 0) return false;
    buffer[0] = 0;
    const __CFString* s = cfsim::as<__CFString>(string);
    std::string out;
    if (s == nullptr || !encode(s->text, encoding, out)) return false;
    const CFIndex length = static_cast<CFIndex>(out.size());
    if (length > kMaxPascalLength || length + 1 > bufferSize) return false;
    buffer[0] = static_cast<unsigned char>(length);
    std::memcpy(buffer + 1, out.data(), out.size());
    return true;
}

CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef, CFIndex, CFStringRef string) {
    return new __CFString(cfsim::text(string));
}

void CFStringLowercase(CFMutableStringRef string, CFLocaleRef) {
    if (__CFString* s = cfsim::as<__CFString>(string); s != nullptr && !s->immortal) s->text = s->text.toLower();
}

CFStringRef TarnCFStringMakeConstant(const char* utf8) {
    // Literals are used from static initialisers until the process ends: the table is never destroyed.
    struct Constants {
        std::mutex mutex;
        std::map<std::string, __CFString*> byText;
    };
    static Constants* table = new Constants;
    const std::string key = utf8 == nullptr ? std::string() : std::string(utf8);
    std::lock_guard<std::mutex> lock(table->mutex);
    auto it = table->byText.find(key);
    if (it != table->byText.end()) return it->second;
    auto* s = new __CFString(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
    s->immortal = true;
    table->byText.emplace(key, s);
    return s;
}
