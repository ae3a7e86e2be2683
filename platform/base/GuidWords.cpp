/*
 * Formats into a fixed buffer: "GUID ", sixteen digits and the ending null take 22 of 24 bytes.
 */
#include "GuidWords.h"

#include <cinttypes>
#include <cstdio>

namespace platform {

std::string GuidWords(std::uint64_t guid) {
    char text[24];
    std::snprintf(text, sizeof text, "GUID %016" PRIx64, guid);
    return text;
}

}  // namespace platform
