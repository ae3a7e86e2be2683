// Text between the stand-in's std::string interface and CoreFoundation strings.
#pragma once

#include <optional>
#include <string>

#include "CFString.h"

namespace appkit {

// The UTF-8 text of a CFString; nothing for null or an object of another type.
std::optional<std::string> stringOf(CFTypeRef object);
// A new CFString (the caller releases it).
CFStringRef createCFString(const std::string& text);

}  // namespace appkit
