// The colours cables are drawn in: three shades of a slate drop shadow, darkest first, and the colour of a cable
// whose node is disabled. QuickDraw components (an 8-bit value c is c * 257).
#pragma once

#include "QuickDrawTypes.h"

namespace cablecolours {

inline constexpr RGBColor kShadow1 = {0x5B5B, 0x6767, 0x6B6B};  // darkest
inline constexpr RGBColor kShadow2 = {0x6565, 0x7272, 0x7777};
inline constexpr RGBColor kShadow4 = {0x6F6F, 0x7D7D, 0x8383};
inline constexpr RGBColor kShadow3 = {0x7979, 0x8888, 0x8F8F};  // lightest
inline constexpr RGBColor kDisableCable = {0x4D4D, 0x6464, 0x6E6E};

}  // namespace cablecolours
