// Text between the framework (Mac Roman bytes) and Qt (Unicode), through the CoreFoundation stand-in.
#pragma once

#include <string>

#include <QString>

namespace detail {

QString FromMacRoman(const std::string& bytes);
// Characters Mac Roman has no byte for become '?'.
std::string ToMacRoman(const QString& text);

}  // namespace detail
