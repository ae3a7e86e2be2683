// Internal to the CoreFoundation stand-in: the Mac OS Roman character set.
#pragma once

namespace cfsim {

// Unicode of Mac Roman bytes 0x80..0xFF, indexed by byte - 0x80.
extern const char16_t kMacRomanHighHalf[128];

}  // namespace cfsim
