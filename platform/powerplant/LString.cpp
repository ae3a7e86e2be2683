/*
 * Builds, compares and searches strings held as a length byte and characters. Assign and Append
 * keep the first byte equal to the number of characters. CompareTo and Find hand the bare
 * characters and their lengths to a comparison function, so one search serves both exact and
 * case-blind matching.
 */
#include "LString.h"

#include <algorithm>
#include <cstring>


namespace {

// Case folding of the ASCII letters; the accented letters of Mac Roman compare as they are.
UInt8 fold(UInt8 c) {
    if (c >= 'a' && c <= 'z') {
        return static_cast<UInt8>(c - 'a' + 'A');
    }
    return c;
}

}  // namespace

SInt16 LString::CompareBytes(const void* a, const void* b, UInt8 lengthA, UInt8 lengthB) {
    const int common = std::memcmp(a, b, std::min(lengthA, lengthB));
    if (common != 0) {
        return common < 0 ? -1 : 1;
    }
    // When the common part is equal the shorter text sorts first: "ab" before "abc".
    return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
}

SInt16 LString::CompareIgnoringCase(const void* a, const void* b, UInt8 lengthA, UInt8 lengthB) {
    const auto* pa = static_cast<const UInt8*>(a);
    const auto* pb = static_cast<const UInt8*>(b);
    for (UInt8 i = 0; i < std::min(lengthA, lengthB); ++i) {
        const UInt8 ca = fold(pa[i]);
        const UInt8 cb = fold(pb[i]);
        // Folding is to capitals, so '_' (0x5F) sorts after all letters here, but before the small
        // ones in CompareBytes.
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    return lengthA == lengthB ? 0 : (lengthA < lengthB ? -1 : 1);
}

LString::LString(ConstStr255Param text) {
    mString[0] = 0;
    if (text != nullptr) {
        Assign(text + 1, text[0]);
    }
}

LString::LString(const char* text) {
    mString[0] = 0;
    if (text != nullptr) {
        Assign(text, static_cast<UInt8>(std::min<std::size_t>(std::strlen(text), 255)));
    }
}

LString& LString::Assign(const void* bytes, UInt8 length) {
    // memmove allows the source to lie within this same string.
    std::memmove(mString + 1, bytes, length);
    mString[0] = length;
    return *this;
}

LString& LString::Append(const void* bytes, UInt8 length) {
    // Takes only what fits: with 250 characters held, 10 more are cut to 5.
    const UInt8 n = static_cast<UInt8>(std::min<int>(length, 255 - mString[0]));
    std::memmove(mString + 1 + mString[0], bytes, n);
    mString[0] = static_cast<UInt8>(mString[0] + n);
    return *this;
}

SInt16 LString::CompareTo(ConstStr255Param other, CompareFunc compare) const {
    return compare(mString + 1, other + 1, mString[0], other[0]);
}

SInt16 LString::CompareTo(const LString& other, CompareFunc compare) const {
    return CompareTo(other.ConstTextPtr(), compare);
}

UInt8 LString::Find(ConstStr255Param pattern, UInt8 startPos, CompareFunc compare) const {
    return Find(pattern + 1, pattern[0], startPos, compare);
}

UInt8 LString::Find(const void* pattern, UInt8 length, UInt8 startPos, CompareFunc compare) const {
    if (startPos < 1 || length == 0) {
        return 0;
    }
    // Position 1 is mString[1], so positions index the array directly. An int does not wrap at 255
    // as a UInt8 would, so the loop ends.
    for (int at = startPos; at + length - 1 <= mString[0]; ++at) {
        if (compare(mString + at, pattern, length, length) == 0) {
            return static_cast<UInt8>(at);
        }
    }
    return 0;
}
