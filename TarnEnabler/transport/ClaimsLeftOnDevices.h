// Claims of this computer's that a device may still hold though no transporter owns them (ClaimsLeftOnDevices.cpp).
#pragma once

#include "MacTypes.h"

// A claim at that address, made in that bus generation, that the device of that GUID may still hold.
void noteClaimLeftOnDevice(UInt64 guid, UInt32 generation, UInt64 address);
// Whether the address found in the device's enabler-address register in that generation is such a claim.
bool isClaimLeftOnDevice(UInt64 guid, UInt32 generation, UInt64 address);
// The device was claimed again: nothing of this computer's is left on it unowned.
void forgetClaimsLeftOnDevice(UInt64 guid);
