// The vendor and model id pair that identifies a device's plug-ins: for a transporter, the values of the unit
// directory keys 0x38 and 0x39 of the device's configuration ROM.
#pragma once

#include "MacTypes.h"

struct TransporterModelID {
    UInt32 vendorID;
    UInt32 modelID;
};
