#include "Base64.h"

#include <mutex>

namespace {

// MIME keeps encoded lines at most 76 characters long (RFC 2045).
constexpr std::size_t kLineLength = 76;
constexpr UInt8 kNotInAlphabet = 0xFF;
constexpr char kPad = '=';

bool isSkippable(unsigned char c) { return c <= 0x20 || c == 0x7F; }

std::once_flag g_buildOnce;

}  // namespace

const char Base64::encodeTable[65] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
UInt8 Base64::decodeTable[256];
bool Base64::tablesBuilt = false;

void Base64::buildTables() {
    std::call_once(g_buildOnce, [] {
        for (UInt8& entry : decodeTable) entry = kNotInAlphabet;
        for (UInt8 i = 0; i < 64; ++i) decodeTable[static_cast<unsigned char>(encodeTable[i])] = i;
        tablesBuilt = true;
    });
}

void Base64::encode(const std::string& in, std::string& out) {
    std::size_t written = 0;  // data characters so far; padding is not counted
    auto put = [&](UInt32 index) {
        out.push_back(encodeTable[index & 0x3F]);
        if (++written % kLineLength == 0) out.push_back('\n');
    };
    const auto* bytes = reinterpret_cast<const unsigned char*>(in.data());
    const std::size_t size = in.size();
    std::size_t i = 0;
    for (; i + 3 <= size; i += 3) {
        const UInt32 group = (UInt32{bytes[i]} << 16) | (UInt32{bytes[i + 1]} << 8) | bytes[i + 2];
        put(group >> 18);
        put(group >> 12);
        put(group >> 6);
        put(group);
    }
    if (const std::size_t rest = size - i; rest > 0) {
        const UInt32 group = (UInt32{bytes[i]} << 16) | (rest == 2 ? UInt32{bytes[i + 1]} << 8 : 0);
        put(group >> 18);
        put(group >> 12);
        if (rest == 2) put(group >> 6);
        out.append(rest == 2 ? 1 : 2, kPad);
    }
}

void Base64::decode(const std::string& in, std::string& out) {
    buildTables();
    UInt32 group = 0;
    int count = 0;       // significant characters in the current group
    int padding = 0;     // "=" seen in the current group
    bool ended = false;  // a padded group has closed the data
    for (const char ch : in) {
        const auto c = static_cast<unsigned char>(ch);
        if (isSkippable(c)) continue;
        if (ended) throw DecodeException();  // nothing but white space may follow the padding
        if (c == kPad) {
            // Padding may only fill the third and fourth places of a group, and once begun fills the rest.
            if (count < 2) throw DecodeException();
            ++padding;
            group <<= 6;
        } else {
            const UInt8 value = decodeTable[c];
            if (value == kNotInAlphabet || padding > 0) throw DecodeException();
            group = (group << 6) | value;
        }
        if (++count < 4) continue;
        out.push_back(static_cast<char>(group >> 16));
        if (padding < 2) out.push_back(static_cast<char>(group >> 8));
        if (padding < 1) out.push_back(static_cast<char>(group));
        ended = padding > 0;
        group = 0;
        count = 0;
        padding = 0;
    }
    if (count != 0) throw DecodeException();
}
