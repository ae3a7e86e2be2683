// Chains of steps of which the first failing one ends the chain with its status: a failing step throws its
// status, which the chain's operation catches and returns.
#pragma once

#include "MacTypes.h"

namespace hb7 {

inline void Step(OSStatus status) {
    if (status != noErr) throw static_cast<long>(status);
}

}  // namespace hb7
