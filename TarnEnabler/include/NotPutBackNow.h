// Why a device of the kept network was not put back, in words that stay true while a person reads them. The
// put-back says of a device that had left the bus that "it is no longer on the bus"; a device that reboots is off
// the bus for a moment only, and is back by the time a program tells of it, or soon after. Every program says it
// the one way below.
#pragma once

#include <string>
#include <vector>

#include "PutBack.h"

namespace VelmorTarn {

class ITarnBusManager;

// The clause for a device the put-back left out: for one that had left the bus, "it had left the bus when the
// network was put back", and where the bus managers list it again by now, unconnected, ", and is back without its
// connections" after it; any other cause as the put-back gave it. Never throws.
std::string notPutBackWhyNow(const std::vector<ITarnBusManager*>& busManagers, const DeviceNotPutBack& left);

}  // namespace VelmorTarn
