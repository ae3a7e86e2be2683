// The statuses the HB7 family produces itself; bus statuses pass through unchanged.
#pragma once

#include "MacErrors.h"
#include "TarnSentinels.h"
#include "TarnStatus.h"

namespace hb7 {

constexpr OSStatus kNotSupported = unimpErr;           // -4
constexpr OSStatus kNotUnderControl = kTarnDeviceNotOurs;  // -17
constexpr OSStatus kBadState = kTarnBadState;          // -18: the FIFO bookkeeping or the device state refuses
constexpr OSStatus kShortRead = readErr;               // -19: a read moved another byte count than asked
constexpr OSStatus kShortWrite = writErr;              // -20: the same for a write
constexpr OSStatus kParamError = paramErr;             // -50
constexpr OSStatus kNoMemory = memFullErr;             // -108
// Channel 31 is the bus's broadcast channel: no stream and no synchronisation may use it.
constexpr OSStatus kBroadcastChannelRefused = -4168;
constexpr UInt32 kBroadcastChannel = 31;
constexpr UInt32 kHighestChannel = 63;

// No isochronous channel: the enabler's marker.
using VelmorTarn::kNoIsochChannel;

// No FIFO: none carries that channel and sequence, or none is free.
constexpr UInt32 kNoFifo = 0xFFFFFFFF;

}  // namespace hb7
