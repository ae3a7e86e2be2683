// IEEE 1394 isochronous bandwidth as the judge works it out, from the standard and not from the transporters'
// arithmetic: a bandwidth allocation unit is the time one quadlet takes at S1600 (about 20.345 ns), so a quadlet at
// a slower speed takes 1600 / speed units; a cycle of 125 us holds 6144 units, of which a bus gives 100 us to
// isochronous streams after a reset (BANDWIDTH_AVAILABLE's initial 4915). A stream of IEC 61883-6 packets takes,
// every cycle, the quadlets of its largest packet at the speed it runs at, and the overhead its sender adds.
#pragma once

namespace tarn_test::studios {

// The units a cycle of 125 us holds, and those isochronous streams may take of it (100 us).
inline constexpr int kCycleUnits = 6144;
inline constexpr int kIsochronousUnits = kCycleUnits * 100 / 125;
static_assert(kIsochronousUnits == 4915, "BANDWIDTH_AVAILABLE after a bus reset");

// Quadlets of an isochronous packet around its data blocks: the isochronous packet header and its CRC (IEEE 1394),
// the two quadlets of the CIP header (IEC 61883-1), and the data CRC.
inline constexpr int kPacketHeaderQuadlets = 1;
inline constexpr int kHeaderCRCQuadlets = 1;
inline constexpr int kCIPHeaderQuadlets = 2;
inline constexpr int kDataCRCQuadlets = 1;
inline constexpr int kPacketQuadletsAroundData =
    kPacketHeaderQuadlets + kHeaderCRCQuadlets + kCIPHeaderQuadlets + kDataCRCQuadlets;

// The units one quadlet takes at a bus speed (Mbit/s: 100, 200, 400, 800 or 1600); any other speed throws
// std::invalid_argument, a judge's question no bus asks.
int unitsPerQuadlet(int speed);

// The units a stream takes: its overhead (units) and, at the speed, the quadlets of a packet that carries `blocks`
// data blocks of one quadlet for each of its `sequences` (IEC 61883-6 AM824: one quadlet per sequence and event).
int allocationUnits(int speed, int overhead, int sequences, int blocks);

}  // namespace tarn_test::studios
