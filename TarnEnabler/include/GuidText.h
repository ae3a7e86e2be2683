// A device's GUID as the programs write it for a person beside the device's name, where two devices read alike,
// and as the connection manager's preferences keep it: lower-case hexadecimal without prefix or leading zeros
// ("4c7e1500000a0d42").
#pragma once

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <string>

#include "MacTypes.h"

inline std::string guidText(UInt64 guid) {
    char text[17];
    std::snprintf(text, sizeof text, "%" PRIx64, static_cast<std::uint64_t>(guid));
    return text;
}
