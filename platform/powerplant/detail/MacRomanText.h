// Text between the framework (Mac Roman bytes), Unicode strings (CFString, UTF-8) and Qt, through the
// CoreFoundation stand-in.
#pragma once

#include <string>

#include <QString>

#include "CFString.h"

namespace detail {

QString FromMacRoman(const std::string& bytes);
// One byte for each UTF-16 unit: characters Mac Roman has no byte for become '?'.
std::string ToMacRoman(const QString& text);

// Unicode text kept as UTF-8 (null and text that is not UTF-8: empty), its Mac Roman form, and the Mac Roman text
// of the framework as UTF-8.
std::string UTF8Of(CFStringRef text);
std::string MacRomanOf(CFStringRef text);
std::string MacRomanOfUTF8(const std::string& utf8);
std::string UTF8OfMacRoman(const std::string& bytes);
// A new string of UTF-8 text (the caller releases it); an empty one for text that is not UTF-8.
CFStringRef CreateCFString(const std::string& utf8);

}  // namespace detail
