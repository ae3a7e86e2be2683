// The devices of the bus container as the core lists them for the matcher: one row per device, the computer's own
// streaming driver as a row with model id 0 and nothing else filled in.
#pragma once

#include <vector>

#include "DeviceInfo.h"

class CTarnCMBusContainer;

// Throws as the enabler throws when a device goes away mid-listing.
std::vector<DeviceInfo> listDevices(CTarnCMBusContainer& container);
