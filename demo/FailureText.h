// Failures as people read them: the code and what it means, from the enabler's own failure texts (codes
// 1002-1022) or, for a status of no class of the enabler's, its name and the cause every program says it by
// (TarnWrap/appsupport/StatusCauses.h).
#pragma once

#include <string>

namespace VelmorTarn {
class ITarnDevice;
}

namespace demo {

// "code 1021 (File operation failed.)", "code 0xE00002E6 (kIOReturnNoSpace: No device of the studio ...)". The
// device named by the two device failures (1020, 1022) is the one the service reported, or unknown when it is null; a
// device the bus had no room for (1005) or one that cannot run at the configuration's rate (1018) is named, as the
// report names devices, when the service reported one.
std::string describeFailure(long code, VelmorTarn::ITarnDevice* offendingDevice);

}  // namespace demo
