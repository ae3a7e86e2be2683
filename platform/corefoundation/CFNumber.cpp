/*
 * Stores C numbers as either a 64-bit integer or a double and converts them back to the type a
 * caller asks for. CFNumberCreate widens its input to one of the two forms, and CFNumberGetValue
 * picks a conversion helper by the stored form and the wanted type. The helpers write a result
 * even when it is inexact and report the loss through their return value. The two booleans are
 * static objects reached through constant pointers.
 */
#include "CFNumber.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "CFValuesInternal.h"

namespace {

template <typename T>
T load(const void* p) {
    // Copied bytewise because an untyped pointer need not be aligned for T.
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T>
void store(void* p, T v) {
    std::memcpy(p, &v, sizeof v);
}

bool isFloatType(CFNumberType t) {
    return t == kCFNumberFloat32Type || t == kCFNumberFloat64Type || t == kCFNumberFloatType ||
           t == kCFNumberDoubleType;
}

// Stores an integer into an integer type T; false when it does not fit.
template <typename T>
bool storeInteger(void* p, std::int64_t v) {
    // The low bits are stored before the range check: 300 asked for as an 8-bit integer stores 44
    // and returns false.
    store<T>(p, static_cast<T>(v));
    return v >= static_cast<std::int64_t>(std::numeric_limits<T>::min()) &&
           v <= static_cast<std::int64_t>(std::numeric_limits<T>::max());
}

// Stores a double into a signed integer type T (truncated, saturated); false when it was not an exact fit.
template <typename T>
bool storeRealAsInteger(void* p, double d) {
    // The limits are tested before the cast, since casting a double outside T's range is
    // undefined. The upper bound is -lo because the largest value of a 64-bit T has no exact
    // double, while 2^63 has. For 8 bits, 300.0 stores 127 and -2.7 stores -2, both returning
    // false; NaN stores 0 and also returns false.
    constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());  // -2^(bits-1), exact in a double
    T v = 0;
    bool exact = false;
    if (std::isnan(d)) {
        v = 0;
    } else if (d < lo) {
        v = std::numeric_limits<T>::min();
    } else if (d >= -lo) {
        v = std::numeric_limits<T>::max();
    } else {
        v = static_cast<T>(d);
        exact = static_cast<double>(v) == d;
    }
    store<T>(p, v);
    return exact;
}

}  // namespace

bool __CFNumber::equals(const CFObject& other) const {
    const auto& o = static_cast<const __CFNumber&>(other);
    // Two integers are compared as integers, because 2^53 and 2^53+1 would become the same double.
    if (!isFloat && !o.isFloat) return integer == o.integer;
    return real == o.real;
}

static const __CFBoolean g_true(true);
static const __CFBoolean g_false(false);
// The addresses are constants, so these pointers are already set when static initialisers in other
// files run.
const CFBooleanRef kCFBooleanTrue = &g_true;
const CFBooleanRef kCFBooleanFalse = &g_false;

CFTypeID CFBooleanGetTypeID() { return cfsim::kBooleanTypeID; }

Boolean CFBooleanGetValue(CFBooleanRef boolean) {
    const __CFBoolean* b = cfsim::as<__CFBoolean>(boolean);
    return b != nullptr && b->value;
}

CFTypeID CFNumberGetTypeID() { return cfsim::kNumberTypeID; }

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void* valuePtr) {
    if (valuePtr == nullptr) return nullptr;
    // The type must match what valuePtr really points at, as it decides how many bytes are read.
    // Integers are widened to 64 bits with their sign, and a float becomes a double without loss.
    switch (theType) {
    case kCFNumberSInt8Type: return new __CFNumber(std::int64_t(load<std::int8_t>(valuePtr)));
    case kCFNumberCharType: return new __CFNumber(std::int64_t(load<signed char>(valuePtr)));
    case kCFNumberSInt16Type: return new __CFNumber(std::int64_t(load<std::int16_t>(valuePtr)));
    case kCFNumberShortType: return new __CFNumber(std::int64_t(load<short>(valuePtr)));
    case kCFNumberSInt32Type: return new __CFNumber(std::int64_t(load<std::int32_t>(valuePtr)));
    case kCFNumberIntType: return new __CFNumber(std::int64_t(load<int>(valuePtr)));
    case kCFNumberLongType: return new __CFNumber(std::int64_t(load<long>(valuePtr)));
    case kCFNumberCFIndexType: return new __CFNumber(std::int64_t(load<CFIndex>(valuePtr)));
    case kCFNumberSInt64Type: return new __CFNumber(std::int64_t(load<std::int64_t>(valuePtr)));
    case kCFNumberLongLongType: return new __CFNumber(std::int64_t(load<long long>(valuePtr)));
    case kCFNumberFloat32Type:
    case kCFNumberFloatType: return new __CFNumber(double(load<float>(valuePtr)));
    case kCFNumberFloat64Type:
    case kCFNumberDoubleType: return new __CFNumber(load<double>(valuePtr));
    }
    return nullptr;
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr) {
    const __CFNumber* n = cfsim::as<__CFNumber>(number);
    if (n == nullptr || valuePtr == nullptr) return false;
    if (isFloatType(theType)) {
        const double d = n->isFloat ? n->real : static_cast<double>(n->integer);
        constexpr double kTwoTo63 = 9223372036854775808.0;
        // Casting back shows whether the integer survived: 2^53+1 becomes 2^53 and so is inexact.
        // The bound comes first because the largest 64-bit integer rounds up to 2^63, which cannot
        // be cast back.
        const bool exactFromInteger =
            n->isFloat || (d < kTwoTo63 && static_cast<std::int64_t>(d) == n->integer);
        if (theType == kCFNumberFloat32Type || theType == kCFNumberFloatType) {
            const float f = static_cast<float>(d);
            store<float>(valuePtr, f);
            // NaN never equals itself, so it is let through explicitly; a double such as 0.1
            // changes when narrowed to float and returns false.
            return exactFromInteger && (static_cast<double>(f) == d || std::isnan(d));
        }
        store<double>(valuePtr, d);
        return exactFromInteger;
    }
    // The argument carries only the target type, which decltype recovers; its value is not used.
    auto put = [&](auto zero) -> bool {
        using T = decltype(zero);
        return n->isFloat ? storeRealAsInteger<T>(valuePtr, n->real) : storeInteger<T>(valuePtr, n->integer);
    };
    switch (theType) {
    case kCFNumberSInt8Type: return put(std::int8_t{});
    case kCFNumberCharType: return put(static_cast<signed char>(0));
    case kCFNumberSInt16Type: return put(std::int16_t{});
    case kCFNumberShortType: return put(short{});
    case kCFNumberSInt32Type: return put(std::int32_t{});
    case kCFNumberIntType: return put(int{});
    case kCFNumberLongType: return put(long{});
    case kCFNumberCFIndexType: return put(CFIndex{});
    case kCFNumberSInt64Type: return put(std::int64_t{});
    case kCFNumberLongLongType: return put(static_cast<long long>(0));
    // An unknown type leaves the caller's buffer untouched, unlike an inexact conversion.
    default: return false;
    }
}

Boolean CFNumberIsFloatType(CFNumberRef number) {
    const __CFNumber* n = cfsim::as<__CFNumber>(number);
    return n != nullptr && n->isFloat;
}
