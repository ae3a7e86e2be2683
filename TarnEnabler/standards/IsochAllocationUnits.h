// What one quadlet of an isochronous stream takes of the bus at each IEEE 1394 speed, in bandwidth allocation
// units: an allocation unit is the time of one quadlet at S1600, so a quadlet sent at a speed (Mbit/s) takes
// 1600 / speed units. The one table of it: the enabler's bandwidth arithmetic (CMetaTransporter::SpeedToDataRate,
// by which the transporters charge their streams) and the patchbay's bandwidth estimate, which links nothing of the
// enabler, both read it.
#pragma once

#include <cstdint>

namespace ieee1394 {

struct QuadletCost {
    std::uint32_t speed;  // Mbit/s
    std::uint32_t units;
};

// From the slowest speed to the fastest.
inline constexpr QuadletCost kQuadletCosts[] = {{100, 16}, {200, 8}, {400, 4}, {800, 2}, {1600, 1}};

// The allocation units of a quadlet at the speed. A speed not in the table is charged as the slowest one, so that no
// stream is given less time than it takes.
constexpr std::uint32_t QuadletUnits(std::uint32_t speed) {
    for (const QuadletCost& cost : kQuadletCosts) {
        if (cost.speed == speed) return cost.units;
    }
    return kQuadletCosts[0].units;
}

}  // namespace ieee1394
