// Internal to the CoreFoundation stand-in: limits of the property-list reader and writer.
#pragma once

namespace cfsim {

// Property lists of this system nest a few levels; the bound keeps a hostile document from exhausting the stack.
constexpr int kMaxPropertyListDepth = 128;

}  // namespace cfsim
