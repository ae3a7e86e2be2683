// A device's GUID as the connection manager's preferences keep it ("RestoreGUID") and as the enabler's messages to
// the patchbay quote it, which the patchbay reads back: lower-case hexadecimal without prefix or leading zeros
// ("4c7e1500000a0d42"). What a program says to a person writes a GUID as platform::GuidWords does.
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
