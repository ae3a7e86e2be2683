// CFString stand-in: immutable Unicode strings (UTF-16 code units, as on the Mac), made from and copied back to C
// strings in Mac Roman, ASCII or UTF-8.
#pragma once

#include "CFBase.h"

enum : CFStringEncoding {
    kCFStringEncodingMacRoman = 0,
    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingUTF8 = 0x08000100,
};

enum : CFOptionFlags {
    kCFCompareCaseInsensitive = 1,
};

constexpr CFIndex kCFNotFound = -1;

CFTypeID CFStringGetTypeID();

// Null when cStr is null, the encoding is not one of the above, or the bytes are not valid in it (UTF-8).
CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* cStr, CFStringEncoding encoding);
// The same of numBytes bytes, NUL among them a character like any other. No byte-order mark is read:
// isExternalRepresentation is not consulted.
CFStringRef CFStringCreateWithBytes(CFAllocatorRef allocator, const UInt8* bytes, CFIndex numBytes,
                                    CFStringEncoding encoding, Boolean isExternalRepresentation);
// Copies the string with a terminating NUL. False, with an empty string in a buffer of at least one byte, when
// the text does not fit or holds a character the encoding cannot represent.
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex bufferSize, CFStringEncoding encoding);
// Converts the string's characters in range (UTF-16 code units) to bytes of the encoding, whole characters only:
// as many as fit in maxBufLen bytes (all of them when buffer is null, to measure the room they take). A character
// the encoding lacks becomes lossByte, or ends the conversion when lossByte is 0. Answers how many code units were
// converted and, in usedBufLen when not null, how many bytes they took. No byte-order mark is ever written:
// isExternalRepresentation is not read.
CFIndex CFStringGetBytes(CFStringRef string, CFRange range, CFStringEncoding encoding, UInt8 lossByte,
                         Boolean isExternalRepresentation, UInt8* buffer, CFIndex maxBufLen, CFIndex* usedBufLen);
// Number of UTF-16 code units.
CFIndex CFStringGetLength(CFStringRef string);
// Bytes (without the NUL) that length code units can need in the encoding; kCFNotFound for an unknown one.
CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
// Orders by UTF-16 code units; kCFCompareCaseInsensitive folds case first.
CFComparisonResult CFStringCompare(CFStringRef a, CFStringRef b, CFOptionFlags options);

// Pascal strings (a length byte, then the bytes). Null as CFStringCreateWithCString for a null string.
CFStringRef CFStringCreateWithPascalString(CFAllocatorRef allocator, ConstStr255Param pStr, CFStringEncoding encoding);
// Copies the string with its length byte; bufferSize counts that byte, and a Pascal string holds at most 255
// bytes. False, with an empty string in a buffer of at least one byte, as CFStringGetCString.
Boolean CFStringGetPascalString(CFStringRef string, StringPtr buffer, CFIndex bufferSize, CFStringEncoding encoding);

// Mutable strings: a copy that CFStringLowercase can change. maxLength 0 means no limit; a longer limit is not
// enforced.
using CFLocaleRef = const struct __CFLocale*;
CFMutableStringRef CFStringCreateMutableCopy(CFAllocatorRef allocator, CFIndex maxLength, CFStringRef string);
// Lower-cases every character by the Unicode rules; the locale is not consulted (null is the only one here).
void CFStringLowercase(CFMutableStringRef string, CFLocaleRef locale);

// CFSTR("text") gives a constant string: the same text always gives the same object, which is never freed.
// The literal is UTF-8.
CFStringRef TarnCFStringMakeConstant(const char* utf8);
#define CFSTR(literal) TarnCFStringMakeConstant("" literal "")
