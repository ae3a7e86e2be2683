// The vendor and model id pair that identifies a device's plug-ins: for a transporter, the values of the unit
// directory keys 0x38 and 0x39 of the device's configuration ROM.
#pragma once

#include "MacTypes.h"

struct TransporterModelID {
    UInt32 vendorID;
    UInt32 modelID;
};

// The model id that several models of one vendor carry, told apart only by their model names (name string 2): a
// restore lets such a device stand in only for one of the same model name, and the menu application gives them
// no entry of their own.
inline constexpr UInt32 kModelIDSharedByModels = 0x10000F;
