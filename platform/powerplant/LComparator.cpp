/*
 * Orders two byte blocks by their common prefix, then by length.
 */
#include <cstring>

#include "TArray.h"

SInt32 LComparator::Compare(const void* a, const void* b, UInt32 sizeA, UInt32 sizeB) const {
    const int common = std::memcmp(a, b, std::min(sizeA, sizeB));
    if (common != 0) {
        return common;
    }
    // With equal prefixes the shorter block sorts first: sizes 3 and 5 give -2.
    return static_cast<SInt32>(sizeA) - static_cast<SInt32>(sizeB);
}
