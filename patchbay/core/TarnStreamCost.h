// What a device's output streams take of the bus, in IEEE 1394 allocation units, as the transporters allocate them:
// each stream its overhead and, every cycle, the quadlets of its largest packet at the units a quadlet takes at the
// speed the streams run at (a CIP packet, IEC 61883-6: its data blocks of one quadlet for each sequence the stream
// carries, and the quadlets around them).
#pragma once

#include <cstdint>

#include "TarnBundleTables.h"

class CTarnNodeList;

// 0 when none of the device's outputs is connected. A device sends every stream its outputs are on, with all their
// sequences, each charged as its model's transporter charges a stream (the "TarnRouta" list's charge of the model:
// the VTR08's overhead, the test devices' plug-in that allocates nothing); the computer sends, on each stream its
// connected outputs are on, the sequences they need there.
std::uint32_t TarnStreamCost(const CTarnNodeList& list, const TarnRoutaLimits& limits, std::uint32_t perQuadlet);
// What a device's output streams take while it sends them, its outputs connected or not (a program that went may
// have left them running): every stream its outputs are on, whole; 0 for the computer's.
std::uint32_t TarnSentCost(const CTarnNodeList& list, const TarnRoutaLimits& limits, std::uint32_t perQuadlet);
