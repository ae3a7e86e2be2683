// Internal to the CoreFoundation stand-in: the UUID object and text conversions.
#pragma once

#include <optional>
#include <string>

#include "CFRuntime.h"
#include "CFUUID.h"

struct __CFUUID : cfsim::CFObject {
    static constexpr CFTypeID kTypeID = cfsim::kUUIDTypeID;
    explicit __CFUUID(const CFUUIDBytes& b) : bytes(b) {}
    CFTypeID typeID() const override { return kTypeID; }
    bool equals(const CFObject& other) const override { return bytes == static_cast<const __CFUUID&>(other).bytes; }
    const CFUUIDBytes bytes;
};

namespace cfsim {

std::optional<CFUUIDBytes> parseUUID(const std::string& text);
std::string formatUUID(const CFUUIDBytes& bytes);

}  // namespace cfsim
