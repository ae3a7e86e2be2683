// How the family turns a failing status of a step that must not fail (building a chip model, initialising the
// device) into the enabler's failure: -50 is a parameter error, 0xE00002EC a lack of device resources, anything
// else a plug-in failure. The code travels as an ETarnCode.
#pragma once

#include "MacTypes.h"

namespace hb7 {

void RaiseOnFailure(OSStatus status);

}  // namespace hb7
