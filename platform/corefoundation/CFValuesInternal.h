// Internal to the CoreFoundation stand-in: number, boolean and data objects.
#pragma once

#include <cstdint>
#include <vector>

#include "CFData.h"
#include "CFNumber.h"
#include "CFRuntime.h"

// A CFNumber keeps its value in both forms from construction on, and isFloat tells which is exact.
// An integer above 2^53 may be rounded in real, and a number made from a double has integer 0
// whatever its value.
struct __CFNumber : cfsim::CFObject {
    static constexpr CFTypeID kTypeID = cfsim::kNumberTypeID;
    explicit __CFNumber(std::int64_t i) : isFloat(false), integer(i), real(static_cast<double>(i)) {}
    explicit __CFNumber(double d) : isFloat(true), integer(0), real(d) {}
    CFTypeID typeID() const override { return kTypeID; }
    bool equals(const CFObject& other) const override;

    const bool isFloat;
    const std::int64_t integer;
    const double real;
};

struct __CFBoolean : cfsim::CFObject {
    static constexpr CFTypeID kTypeID = cfsim::kBooleanTypeID;
    explicit __CFBoolean(bool v) : value(v) { immortal = true; }
    CFTypeID typeID() const override { return kTypeID; }
    const bool value;
};

// An immutable block of bytes. equals() casts without a check, so the other object must already be
// known to be a __CFData; blocks of different length are unequal.
struct __CFData : cfsim::CFObject {
    static constexpr CFTypeID kTypeID = cfsim::kDataTypeID;
    explicit __CFData(std::vector<UInt8> b) : bytes(std::move(b)) {}
    CFTypeID typeID() const override { return kTypeID; }
    bool equals(const CFObject& other) const override { return bytes == static_cast<const __CFData&>(other).bytes; }
    const std::vector<UInt8> bytes;
};
