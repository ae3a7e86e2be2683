// Statuses of the generic transporter beyond those of the platform.
#pragma once

#include "MacTypes.h"

namespace ksvhal {

// A block transfer moved another byte count than asked (read, write).
constexpr OSStatus kReadCountError = -19;
constexpr OSStatus kWriteCountError = -20;
// The device's register map is out of range: a space that passes the end of the node's 48-bit address space,
// a block too short for its registers, an area or name whose offset points outside the block that was read.
constexpr OSStatus kBadRegisterMap = -50;

}  // namespace ksvhal
