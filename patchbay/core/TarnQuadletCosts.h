// What one quadlet of an isochronous stream takes of the bus, in IEEE 1394 bandwidth allocation units, at each
// speed: an allocation unit is the time of one quadlet at S1600, so a quadlet sent at a speed (Mbit/s) takes
// 1600 / speed units. The transporters charge their streams by the same table.
#pragma once

#include <cstdint>

struct TarnQuadletCost {
    std::uint32_t speed;  // Mbit/s
    std::uint32_t units;
};

inline constexpr TarnQuadletCost kTarnQuadletCosts[] = {{100, 16}, {200, 8}, {400, 4}, {800, 2}, {1600, 1}};

// A speed not in the table is charged as the slowest one, so that no stream is given less time than it takes.
inline constexpr std::uint32_t kTarnUnknownSpeedQuadletUnits = 16;

constexpr std::uint32_t TarnQuadletUnits(std::uint32_t speed) {
    for (const TarnQuadletCost& cost : kTarnQuadletCosts) {
        if (cost.speed == speed) return cost.units;
    }
    return kTarnUnknownSpeedQuadletUnits;
}
