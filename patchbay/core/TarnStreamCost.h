// What a device's output streams take of the bus, in IEEE 1394 allocation units, as the transporters allocate them:
// each stream its overhead and, every cycle, the quadlets of its largest packet at the units a quadlet takes at the
// speed the streams run at (a CIP packet, IEC 61883-6: its data blocks of one quadlet for each sequence the stream
// carries, and the quadlets around them).
#pragma once

#include <cstdint>

#include "TarnBundleTables.h"

class CTarnNodeList;

// 0 when none of the device's outputs is connected, or its plug-in allocates no bandwidth for its streams. A device
// sends every stream its outputs are on, with all their sequences; the computer sends, on each stream its connected
// outputs are on, the sequences they need there.
std::uint32_t TarnStreamCost(const CTarnNodeList& list, const TarnRoutaLimits& limits, std::uint32_t perQuadlet);
