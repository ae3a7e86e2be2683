/*
 * Makes 16-byte identifiers in three ways (from given bytes, from random ones or from text) and
 * turns them back into bytes or text. Constant UUIDs come from a shared table that holds one
 * object for each value, while the Create calls return a new object each time. The table and the
 * random generator are shared by all threads, each under its own mutex. Text passes through
 * parseUUID and formatUUID, which work on plain std::string.
 */
#include "CFUUID.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>

#include "CFStringInternal.h"
#include "CFUUIDInternal.h"
#include "TarnCFStringText.h"

namespace {

using Key = std::array<UInt8, 16>;

// The map needs an ordering for its keys; std::array supplies one, while CFUUIDBytes defines only
// equality.
Key keyOf(const CFUUIDBytes& bytes) {
    Key key;
    std::memcpy(key.data(), &bytes, key.size());
    return key;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

namespace cfsim {

// Checks the length before anything else, which is what keeps the indexing below in bounds. Braces
// count only as a pair around exactly 36 characters.
std::optional<CFUUIDBytes> parseUUID(const std::string& input) {
    std::string text = input;
    if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
    // Groups of 8, 4, 4, 4 and 12 hex digits joined by dashes.
    if (text.size() != 36) return std::nullopt;
    UInt8 raw[16];
    std::size_t out = 0;
    for (std::size_t i = 0; i < text.size();) {
        // These are the dash positions. Every group has an even number of digits, so a pair never
        // straddles a dash: after the dash at 8, pairs start at 9 and 11, then comes 13. The last
        // pair is at 34 and 35, and the 32 digits fill raw exactly.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        const int hi = hexValue(text[i]);
        const int lo = hexValue(text[i + 1]);
        // A dash or brace in a digit's place also ends here, as hexValue gives -1 for it.
        if (hi < 0 || lo < 0) return std::nullopt;
        // "A7" gives 10 << 4 | 7, which is 167.
        raw[out++] = static_cast<UInt8>(hi << 4 | lo);
        i += 2;
    }
    CFUUIDBytes bytes;
    std::memcpy(&bytes, raw, sizeof bytes);
    return bytes;
}

std::string formatUUID(const CFUUIDBytes& bytes) {
    const auto* b = reinterpret_cast<const UInt8*>(&bytes);
    // 32 digits, 4 dashes and the NUL.
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

}  // namespace cfsim

CFTypeID CFUUIDGetTypeID() { return cfsim::kUUIDTypeID; }

CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef, UInt8 byte0, UInt8 byte1, UInt8 byte2, UInt8 byte3,
                                         UInt8 byte4, UInt8 byte5, UInt8 byte6, UInt8 byte7, UInt8 byte8,
                                         UInt8 byte9, UInt8 byte10, UInt8 byte11, UInt8 byte12, UInt8 byte13,
                                         UInt8 byte14, UInt8 byte15) {
    // Constant UUIDs are made during static initialisation of libraries and bundles and used until the process
    // ends, so the table is built on first use and never destroyed.
    struct Constants {
        std::mutex mutex;
        std::map<Key, __CFUUID*> byBytes;
    };
    static Constants* table = new Constants;
    const CFUUIDBytes bytes{byte0, byte1, byte2,  byte3,  byte4,  byte5,  byte6,  byte7,
                            byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15};
    // Held from the lookup through the insertion, so two threads asking for the same bytes cannot
    // each make an object and break equality by pointer.
    std::lock_guard<std::mutex> lock(table->mutex);
    auto it = table->byBytes.find(keyOf(bytes));
    if (it != table->byBytes.end()) return it->second;
    auto* uuid = new __CFUUID(bytes);
    // Set before the object is handed out, so a caller's CFRelease cannot free what the table
    // still points to.
    uuid->immortal = true;
    table->byBytes.emplace(keyOf(bytes), uuid);
    return uuid;
}

// A new object on each call, even for bytes already in the constant table, so compare the result
// with CFUUIDEqual and not by pointer.
CFUUIDRef CFUUIDCreateFromUUIDBytes(CFAllocatorRef, CFUUIDBytes bytes) { return new __CFUUID(bytes); }

CFUUIDRef CFUUIDCreate(CFAllocatorRef) {
    // One generator for the process, seeded from the system's entropy source; callers on several threads share it.
    static std::mutex mutex;
    static std::mt19937_64 generator{std::random_device{}()};
    UInt8 raw[16];
    {
        // Each draw changes the generator's state, so both 8-byte draws are made under the lock;
        // the rest works on local bytes.
        std::lock_guard<std::mutex> lock(mutex);
        for (std::size_t i = 0; i < sizeof raw; i += 8) {
            const std::uint64_t word = generator();
            std::memcpy(raw + i, &word, 8);
        }
    }
    // RFC 4122: version 4 (random) in the high nibble of byte 6, variant 10xx in the top bits of byte 8.
    raw[6] = static_cast<UInt8>((raw[6] & 0x0F) | 0x40);
    // Keeps the low six bits: D2 becomes 92.
    raw[8] = static_cast<UInt8>((raw[8] & 0x3F) | 0x80);
    CFUUIDBytes bytes;
    std::memcpy(&bytes, raw, sizeof bytes);
    return new __CFUUID(bytes);
}

CFUUIDRef CFUUIDCreateFromString(CFAllocatorRef, CFStringRef text) {
    if (cfsim::as<__CFString>(text) == nullptr) return nullptr;
    std::optional<CFUUIDBytes> bytes = cfsim::parseUUID(TarnUTF8Of(text));
    return bytes ? new __CFUUID(*bytes) : nullptr;
}

CFStringRef CFUUIDCreateString(CFAllocatorRef, CFUUIDRef uuid) {
    const __CFUUID* u = cfsim::as<__CFUUID>(uuid);
    if (u == nullptr) return nullptr;
    return cfsim::createString(QString::fromStdString(cfsim::formatUUID(u->bytes)));
}

CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid) {
    const __CFUUID* u = cfsim::as<__CFUUID>(uuid);
    // Null gives sixteen zero bytes, the same answer as for a UUID whose bytes are all zero.
    return u == nullptr ? CFUUIDBytes{} : u->bytes;
}

Boolean CFUUIDEqual(CFUUIDRef a, CFUUIDRef b) {
    const __CFUUID* x = cfsim::as<__CFUUID>(a);
    const __CFUUID* y = cfsim::as<__CFUUID>(b);
    // Null equals nothing here, not even another null.
    return x != nullptr && y != nullptr && x->bytes == y->bytes;
}
