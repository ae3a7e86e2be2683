#include "CFString.h"

#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include <QStringView>

#include "CFStringInternal.h"
#include "MacRomanTable.h"

namespace {

bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

void appendCharacter(QString& out, char32_t c) {
    if (c < 0x10000) {
        out.append(QChar(static_cast<char16_t>(c)));
    } else {
        out.append(QChar(QChar::highSurrogate(c)));
        out.append(QChar(QChar::lowSurrogate(c)));
    }
}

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
        appendCharacter(out, c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

QString decodeMacRoman(const unsigned char* p, std::size_t n) {
    QString out;
    out.resize(static_cast<qsizetype>(n));
    for (std::size_t i = 0; i < n; ++i)
        out[static_cast<qsizetype>(i)] = QChar(p[i] < 0x80 ? char16_t(p[i]) : cfsim::kMacRomanHighHalf[p[i] - 0x80]);
    return out;
}

// The character that starts at `at` and how many units it takes: a surrogate pair whole when both its units lie
// in the text, else the unit as it is (a lone surrogate, which no encoding has).
char32_t characterAt(QStringView text, qsizetype at, qsizetype& units) {
    const char16_t unit = text[at].unicode();
    units = 1;
    if (QChar::isHighSurrogate(unit) && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(unit, text[at + 1].unicode());
    }
    return unit;
}

// The Mac Roman byte of one character; -1 when Mac Roman lacks it.
int macRomanByte(char32_t c) {
    if (c < 0x80) return static_cast<int>(c);
    for (int i = 0; i < 128; ++i)
        if (cfsim::kMacRomanHighHalf[i] == c) return 0x80 + i;
    return -1;
}

// The bytes of one character in the encoding, and how many; 0 when the encoding lacks it.
int encodeCharacter(char32_t c, CFStringEncoding encoding, char (&out)[4]) {
    switch (encoding) {
    case kCFStringEncodingUTF8:
        if (isSurrogate(c)) return 0;
        if (c < 0x80) {
            out[0] = static_cast<char>(c);
            return 1;
        }
        if (c < 0x800) {
            out[0] = static_cast<char>(0xC0 | (c >> 6));
            out[1] = static_cast<char>(0x80 | (c & 0x3F));
            return 2;
        }
        if (c < 0x10000) {
            out[0] = static_cast<char>(0xE0 | (c >> 12));
            out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out[2] = static_cast<char>(0x80 | (c & 0x3F));
            return 3;
        }
        out[0] = static_cast<char>(0xF0 | (c >> 18));
        out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[3] = static_cast<char>(0x80 | (c & 0x3F));
        return 4;
    case kCFStringEncodingMacRoman: {
        const int byte = macRomanByte(c);
        if (byte < 0) return 0;
        out[0] = static_cast<char>(byte);
        return 1;
    }
    case kCFStringEncodingASCII:
        if (c >= 0x80) return 0;
        out[0] = static_cast<char>(c);
        return 1;
    default:
        return 0;
    }
}

// Each character of the text in the encoding, its bytes handed to `put` in order: true when every one was, false
// at the first the encoding lacks or `put` has no room for. ASCII is the same byte in each encoding here.
template <typename Put>
bool encodeWhole(QStringView text, CFStringEncoding encoding, Put&& put) {
    const bool asciiAsItIs = encoding == kCFStringEncodingUTF8 || encoding == kCFStringEncodingMacRoman ||
                             encoding == kCFStringEncodingASCII;
    qsizetype units = 1;
    for (qsizetype at = 0; at < text.size(); at += units) {
        char bytes[4];
        int count = 1;
        units = 1;
        if (const char16_t unit = text[at].unicode(); unit < 0x80 && asciiAsItIs) {
            bytes[0] = static_cast<char>(unit);
        } else if ((count = encodeCharacter(characterAt(text, at, units), encoding, bytes)) == 0) {
            return false;
        }
        if (!put(bytes, static_cast<std::size_t>(count))) return false;
    }
    return true;
}

// The whole text in the encoding; false when it holds a character the encoding lacks.
bool encode(QStringView text, CFStringEncoding encoding, std::string& out) {
    out.clear();
    out.reserve(static_cast<std::size_t>(text.size()));
    return encodeWhole(text, encoding, [&out](const char* bytes, std::size_t count) {
        out.append(bytes, count);
        return true;
    });
}

// The text cut character by character: each character's bytes (the loss byte for one the encoding lacks, or the
// end with none) handed to `put` until it has no room for them. Answers the units converted.
template <typename Put>
qsizetype cutCharacters(QStringView text, CFStringEncoding encoding, UInt8 lossByte, Put&& put) {
    qsizetype at = 0;
    qsizetype units = 0;
    for (; at < text.size(); at += units) {
        char bytes[4];
        int count = encodeCharacter(characterAt(text, at, units), encoding, bytes);
        if (count == 0) {
            if (lossByte == 0) break;
            bytes[0] = static_cast<char>(lossByte);
            count = 1;
        }
        if (!put(bytes, static_cast<std::size_t>(count))) break;
    }
    return at;
}

QStringView textOf(CFStringRef string) {
    const __CFString* s = cfsim::as<__CFString>(string);
    return s == nullptr ? QStringView() : QStringView(s->text);
}

}  // namespace

namespace cfsim {

CFStringRef createString(const QString& text) { return new __CFString(text); }

QString text(CFStringRef string) {
    const __CFString* s = as<__CFString>(string);
    return s == nullptr ? QString() : s->text;
}

std::string bytesOf(CFStringRef string, CFStringEncoding encoding, UInt8 lossByte) {
    const QStringView text = textOf(string);
    std::string bytes;
    if (encode(text, encoding, bytes)) return bytes;
    bytes.clear();
    cutCharacters(text, encoding, lossByte, [&](const char* run, std::size_t count) {
        bytes.append(run, count);
        return true;
    });
    return bytes;
}

}  // namespace cfsim

CFTypeID CFStringGetTypeID() { return cfsim::kStringTypeID; }

CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* cStr, CFStringEncoding encoding) {
    if (cStr == nullptr) return nullptr;
    return CFStringCreateWithBytes(allocator, reinterpret_cast<const UInt8*>(cStr),
                                   static_cast<CFIndex>(std::strlen(cStr)), encoding, false);
}

CFStringRef CFStringCreateWithBytes(CFAllocatorRef, const UInt8* bytes, CFIndex numBytes, CFStringEncoding encoding,
                                    Boolean) {
    if (numBytes < 0 || (bytes == nullptr && numBytes > 0)) return nullptr;
    const auto n = static_cast<std::size_t>(numBytes);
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
        return cfsim::createString(QString::fromLatin1(reinterpret_cast<const char*>(bytes), numBytes));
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
    if (!encode(QStringView(s->text), encoding, out)) return false;
    if (static_cast<CFIndex>(out.size()) + 1 > bufferSize) return false;
    std::memcpy(buffer, out.c_str(), out.size() + 1);
    return true;
}

CFIndex CFStringGetBytes(CFStringRef string, CFRange range, CFStringEncoding encoding, UInt8 lossByte, Boolean,
                         UInt8* buffer, CFIndex maxBufLen, CFIndex* usedBufLen) {
    if (usedBufLen != nullptr) *usedBufLen = 0;
    const QStringView text = textOf(string);
    if (range.location < 0 || range.length < 0 || range.location + range.length > text.size()) return 0;
    const QStringView part = text.sliced(static_cast<qsizetype>(range.location), static_cast<qsizetype>(range.length));
    // A text the encoding holds whole and the room takes (or that is only measured) converts in one step.
    CFIndex used = 0;
    auto putInRoom = [&](const char* bytes, std::size_t count) {
        if (buffer != nullptr) {
            if (used + static_cast<CFIndex>(count) > maxBufLen) return false;
            std::memcpy(buffer + used, bytes, count);
        }
        used += static_cast<CFIndex>(count);
        return true;
    };
    if (encodeWhole(part, encoding, putInRoom)) {
        if (usedBufLen != nullptr) *usedBufLen = used;
        return range.length;
    }
    // Any other is cut character by character: as many whole characters as fit.
    used = 0;
    const qsizetype converted = cutCharacters(part, encoding, lossByte, putInRoom);
    if (usedBufLen != nullptr) *usedBufLen = used;
    return static_cast<CFIndex>(converted);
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
    if (s == nullptr || !encode(QStringView(s->text), encoding, out)) return false;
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
