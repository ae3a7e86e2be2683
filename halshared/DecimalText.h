// Decimal property texts as the plug-ins read them: base 10, 32 bits, 0 for a text that is not a whole number
// or does not fit.
#pragma once

#include <string>

#include "MacTypes.h"

namespace halshared::detail {

SInt32 decimalValue(const std::string& text);

}  // namespace halshared::detail
