// The patch the demo makes on the studio by hand, as a user would in the menu application: the first device's
// audio to the second device and to the computer, the computer's audio to the second device, and the second
// device following the first one's word clock.
#pragma once

#include <vector>

namespace VelmorTarn {
class ITarnBusManager;
class ITarnDevice;
}  // namespace VelmorTarn

namespace demo {

// The devices of the bus other than the computer, in the bus manager's order.
std::vector<VelmorTarn::ITarnDevice*> studioDevices(VelmorTarn::ITarnBusManager& busManager);
// Needs two devices; failures come as the enabler's codes.
void patchStudio(VelmorTarn::ITarnBusManager& busManager);

}  // namespace demo
