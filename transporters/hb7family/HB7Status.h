// The statuses the HB7 family produces itself; bus statuses pass through unchanged.
#pragma once

#include "MacErrors.h"

namespace hb7 {

constexpr OSStatus kNotSupported = unimpErr;           // -4
constexpr OSStatus kNotUnderControl = kTarnDeviceNotOurs;  // -17
constexpr OSStatus kBadState = kTarnBadState;          // -18: the FIFO bookkeeping or the device state refuses
constexpr OSStatus kShortRead = readErr;               // -19: a read moved another byte count than asked
constexpr OSStatus kShortWrite = writErr;              // -20: the same for a write
constexpr OSStatus kParamError = paramErr;             // -50
constexpr OSStatus kNoMemory = memFullErr;             // -108

// "None" for channels, sequence numbers, FIFOs and data types.
constexpr UInt32 kNone = 0xFFFFFFFF;

}  // namespace hb7
