// Statuses of the library's FireWire layer beyond the platform's own.
#pragma once

#include "MacErrors.h"

namespace tarnasync {

// IOFireWireFamily's bus-reset status (kIOFireWireBusReset on the Mac). The bus object answers it while a reset is
// being processed and for a generation that is no longer current; the platform's transactions answer their own
// bus-reset status when a reset overtakes them.
constexpr IOReturn kBusResetStatus = static_cast<IOReturn>(0xE0008020);
// A BROADCAST_CHANNEL value without its valid bit (bit 31).
constexpr IOReturn kBroadcastChannelInvalid = -201;
// A configuration ROM that breaks its own rules (a short block, a bus-info block of another length or name, a
// root directory without capabilities or vendor, a node-unique-id leaf too short, a position outside the ROM).
constexpr IOReturn kMalformedConfigROM = -206;

}  // namespace tarnasync
