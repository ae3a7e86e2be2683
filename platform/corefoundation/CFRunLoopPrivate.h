// Internal to the CoreFoundation stand-in: what the post sources need of the run loop beyond the public calls.
// Not for system code.
#pragma once

#include "CFRunLoop.h"

namespace cfsim {

// Takes back a signal that turned out to have nothing behind it, so the loop does not count an empty perform as
// a handled source.
void clearRunLoopSourceSignal(CFRunLoopSourceRef source);

}  // namespace cfsim
