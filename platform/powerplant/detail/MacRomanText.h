// Text between the framework's Mac Roman bytes and Qt, through the platform's one conversion
// (TarnCFStringText.h), which the panes use for CFStrings and UTF-8.
#pragma once

#include <string>

#include <QString>

namespace detail {

QString FromMacRoman(const std::string& bytes);
// One byte for each UTF-16 unit, so that the two stay in step: a unit Mac Roman has no byte for (half a surrogate
// pair among them) becomes '?'.
std::string ToMacRoman(const QString& text);

}  // namespace detail
