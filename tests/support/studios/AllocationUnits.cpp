#include "AllocationUnits.h"

#include <stdexcept>
#include <string>

namespace tarn_test::studios {

namespace {

// The fastest speed IEEE 1394 defines: one of its quadlets is one allocation unit.
constexpr int kS1600 = 1600;
// The slowest: every faster speed doubles the one before.
constexpr int kS100 = 100;

bool isBusSpeed(int speed) {
    for (int known = kS100; known <= kS1600; known *= 2) {
        if (speed == known) return true;
    }
    return false;
}

}  // namespace

int unitsPerQuadlet(int speed) {
    if (!isBusSpeed(speed)) throw std::invalid_argument("no IEEE 1394 bus speed: " + std::to_string(speed));
    return kS1600 / speed;
}

int allocationUnits(int speed, int overhead, int sequences, int blocks) {
    return overhead + (sequences * blocks + kPacketQuadletsAroundData) * unitsPerQuadlet(speed);
}

}  // namespace tarn_test::studios
