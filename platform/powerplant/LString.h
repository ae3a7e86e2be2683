// Pascal strings: a length byte and up to 255 characters (Mac Roman), compared byte by byte or ignoring case.
#pragma once

#include <string>

#include "PPTypes.h"

class LString {
public:
    // A comparison of two texts: less than, equal to or greater than 0 as the first sorts before, with or after.
    using CompareFunc = SInt16 (*)(const void* a, const void* b, UInt8 lengthA, UInt8 lengthB);

    static SInt16 CompareBytes(const void* a, const void* b, UInt8 lengthA, UInt8 lengthB);
    static SInt16 CompareIgnoringCase(const void* a, const void* b, UInt8 lengthA, UInt8 lengthB);

    LString() { mString[0] = 0; }
    LString(ConstStr255Param text);  // NOLINT: a Pascal string converts, as the framework's does
    LString(const char* text);       // NOLINT
    LString(const LString& other) = default;
    LString& operator=(const LString& other) = default;
    virtual ~LString() = default;

    LString& Assign(const void* bytes, UInt8 length);
    LString& Append(const void* bytes, UInt8 length);
    LString& operator+=(const LString& other) { return Append(other.TextPtr(), other.Length()); }

    UInt8 Length() const { return mString[0]; }
    const unsigned char* TextPtr() const { return mString + 1; }
    StringPtr operator&() { return mString; }
    ConstStr255Param ConstTextPtr() const { return mString; }
    operator ConstStr255Param() const { return mString; }  // NOLINT
    std::string ToString() const { return std::string(reinterpret_cast<const char*>(mString + 1), mString[0]); }

    SInt16 CompareTo(ConstStr255Param other, CompareFunc compare = &CompareBytes) const;
    SInt16 CompareTo(const LString& other, CompareFunc compare = &CompareBytes) const;
    // The position (from 1) of the first occurrence of pattern at or after startPos; 0 when there is none.
    UInt8 Find(ConstStr255Param pattern, UInt8 startPos = 1, CompareFunc compare = &CompareBytes) const;
    UInt8 Find(const void* pattern, UInt8 length, UInt8 startPos = 1, CompareFunc compare = &CompareBytes) const;

protected:
    Str255 mString;
};

using LStr255 = LString;
