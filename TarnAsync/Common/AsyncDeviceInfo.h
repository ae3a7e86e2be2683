// What the library learns of an asynchronous device (a node that offers asynchronous ports) and keeps while the
// device is known: the part handed to a device object, and the rest the root object keeps for its device list.
#pragma once

#include "MacTypes.h"

namespace tarnasync {

class C1394Device;

// Every field that is not known yet holds all ones.
inline constexpr UInt32 kUnknown32 = 0xFFFFFFFF;
inline constexpr UInt64 kUnknown64 = 0xFFFF'FFFF'FFFF'FFFFull;

// The part of a device record that a device object gets.
struct _TARN_ASYNC_DEVICE_INFO {
    C1394Device* device;  // owned by the root object's device lists
    UInt64 guid;
    UInt64 featureTableAddress;
    UInt32 maxBlockReadBytes;  // 0 until set
    UInt32 portFeatureIndex;   // the port entry's index in the feature table
    UInt32 featureValues[3];   // the port entry's three values
};

// The nickname as a device entry reports it.
struct TarnAsyncNickname {
    UInt16 width;
    UInt16 characterSet;  // the leaf quadlet's upper 16 bits, width bits included
    UInt16 language;
    UInt16 length;
    UInt8 text[256];  // the text's bytes, zero after them
};

// Sets the part to unknown: zero, then the GUID, addresses, index and values all ones. Nothing for null.
void InitializeTARNAsyncDeviceInfo(_TARN_ASYNC_DEVICE_INFO* info);

}  // namespace tarnasync
