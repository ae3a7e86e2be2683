// The enabler's "none" markers: values of 32-bit fields that stand for no value at all. The enabler, the
// transporter plug-ins and their clients compare against these names, never against the bare number.
// Markers that belong to an enumeration stay with it: kPlugTypeVoid, kDataTypeNone and kInvalidPlugID in
// ITarnPlug.h, kAbsentConfigROMValue (a field the configuration ROM did not carry) in UConfigROM.h.
#pragma once

#include "MacTypes.h"

namespace VelmorTarn {

// No isochronous channel: a stream or plug without one, a channel not read, or none free to take.
inline constexpr UInt32 kNoIsochChannel = 0xFFFFFFFF;

// No bus generation: nothing has been claimed, allocated or read in any generation yet, or the object keeps
// none. Every real generation differs from it, so a comparison with the bus's current one always fails.
inline constexpr UInt32 kNoGeneration = 0xFFFFFFFF;

// No isochronous stream id, sequence or sub-sequence number: none given (the computer assigns one), none
// found, or none kept.
inline constexpr UInt32 kNoStreamNumber = 0xFFFFFFFF;

}  // namespace VelmorTarn
