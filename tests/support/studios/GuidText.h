// A GUID as the programs print it: 16 lower-case hexadecimal digits ("4c7e15f0000b0101").
#pragma once

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

namespace tarn_test::studios {

inline std::string guidText(std::uint64_t guid) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, guid);
    return text;
}

}  // namespace tarn_test::studios
