// Fixed-width Mac type names. The original platform was ILP32: every long and unsigned long of the Mac code is
// 32 bits here, so values, statuses, registers and record fields keep their widths and sentinels.
#pragma once

#include <cstdint>

using UInt8 = std::uint8_t;
using SInt8 = std::int8_t;
using UInt16 = std::uint16_t;
using SInt16 = std::int16_t;
using UInt32 = std::uint32_t;
using SInt32 = std::int32_t;
using UInt64 = std::uint64_t;
using SInt64 = std::int64_t;

using Boolean = unsigned char;
using OSStatus = SInt32;
using OSErr = SInt16;
using IOReturn = SInt32;
using Byte = UInt8;
using Ptr = char*;
using FourCharCode = UInt32;
using OSType = FourCharCode;
using ResType = FourCharCode;

// Pascal strings: a length byte, then the characters.
using Str255 = unsigned char[256];
using Str63 = unsigned char[64];
using Str31 = unsigned char[32];
using StringPtr = unsigned char*;
using ConstStringPtr = const unsigned char*;
using ConstStr255Param = const unsigned char*;

// Relocatable memory: a pointer to the master pointer of a block.
using Handle = char**;
using StringHandle = unsigned char**;

// A 64-bit quantity as two 32-bit halves, most significant first.
struct UnsignedWide {
    UInt32 hi;
    UInt32 lo;
};
// Time as the kernel counts it (here: nanoseconds of the platform clock).
using AbsoluteTime = UnsignedWide;
using Nanoseconds = UnsignedWide;

// Failure codes that the enabler throws as a number are thrown and caught as this one type everywhere.
using ETarnCode = long;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

enum : OSStatus { noErr = 0 };
