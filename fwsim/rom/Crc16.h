// The CRC-16 of IEEE 1212 that covers the bus-info block and each directory and leaf of a configuration ROM.
#pragma once

#include <cstddef>

#include "MacTypes.h"

namespace fwsim {

UInt16 crc16Ieee1212(const UInt32* quadlets, std::size_t count);

}  // namespace fwsim
