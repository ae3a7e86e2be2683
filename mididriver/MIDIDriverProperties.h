// The CoreMIDI properties the driver keeps on its devices and endpoints, besides CoreMIDI's own.
#pragma once

#include "CFString.h"

// On the device: the kernel device's 64-bit GUID in two 32-bit integers, and its type number.
#define k1394GUIDHighProperty CFSTR("1394GUIDHighProperty")
#define k1394GUIDLowProperty CFSTR("1394GUIDLowProperty")
#define kUserClientTypeProperty CFSTR("UserClientType")
// On the source or destination of an entity: the plug's reference number.
#define k1394RefNumberProperty CFSTR("1394RefNumberProperty")
