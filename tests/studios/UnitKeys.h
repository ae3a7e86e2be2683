// The keys 0x38 and 0x39 of a node's configuration ROM (the vendor and model of the software that drives it, as
// IEEE 1212 immediate entries of a unit directory), read by the judge's own walk over the ROM's quadlets rather than
// through the programs' parser: a configuration file names a device's model by these two keys.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tarn_test::studios {

struct UnitKeys {
    std::uint32_t vendorID = 0;  // key 0x38
    std::uint32_t modelID = 0;   // key 0x39
};

// Those of the first unit directory of the root directory that holds both; none where no unit does, or where the
// ROM's lengths lead outside it.
std::optional<UnitKeys> unitKeysOf(const std::vector<std::uint32_t>& rom);

}  // namespace tarn_test::studios
