// Test helper: a Pascal string (length byte, then the bytes) of a C++ string, for the calls that take one.
#pragma once

#include <cstring>
#include <string>

#include "MacTypes.h"

struct Pascal {
    explicit Pascal(const std::string& s) {
        bytes[0] = static_cast<unsigned char>(s.size());
        std::memcpy(bytes + 1, s.data(), s.size());
    }
    Str255 bytes{};
};
