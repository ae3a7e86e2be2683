/*
 * Converts between std::string bytes and CF strings by way of a CFStringRef, so the decoding is
 * done by CFStringCreateWithBytes and the encoding by cfsim::bytesOf. The two byte-to-byte
 * conversions release their temporary string before returning, while TarnCFStringCreateWithText
 * leaves its string to the caller to release.
 */
#include "TarnCFStringText.h"

#include "CFStringInternal.h"

namespace {

// What an encoding cannot hold.
constexpr UInt8 kLossByte = '?';

CFStringRef createWithBytes(const std::string& bytes, CFStringEncoding encoding) {
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                                   static_cast<CFIndex>(bytes.size()), encoding, false);
}

}  // namespace

CFStringRef TarnCFStringCreateWithText(const std::string& text) {
    // UTF-8 goes first because it can fail, and that failure selects Mac Roman: the bytes 63 61 66
    // 8E are not valid UTF-8, so they become "café".
    if (CFStringRef string = createWithBytes(text, kCFStringEncodingUTF8)) return string;
    return createWithBytes(text, kCFStringEncodingMacRoman);
}

std::string TarnUTF8Of(CFStringRef string) { return cfsim::bytesOf(string, kCFStringEncodingUTF8, kLossByte); }

std::string TarnMacRomanOfString(CFStringRef string) {
    return cfsim::bytesOf(string, kCFStringEncodingMacRoman, kLossByte);
}

std::string TarnMacRomanOf(const std::string& text) {
    CFStringRef string = TarnCFStringCreateWithText(text);
    std::string macRoman = TarnMacRomanOfString(string);
    CFRelease(string);
    return macRoman;
}

std::string TarnUTF8OfMacRoman(const std::string& macRoman) {
    CFStringRef string = createWithBytes(macRoman, kCFStringEncodingMacRoman);
    std::string utf8 = TarnUTF8Of(string);
    CFRelease(string);
    return utf8;
}
