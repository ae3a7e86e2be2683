// The seeds the studios' tests run: the fixed list below, chosen so that together its studios meet every kind of
// device, both positions of the ZK16's mode switch, a slow device first, in the middle and last on a chain, another
// bus client and two interfaces (SeedCoverage.h checks it); or those TARN_STUDIO_SEEDS names, to run more by hand
// ("1-200", "7,12,40", "3,10-20").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarn_test::studios {

// The fixed list.
std::vector<std::uint64_t> fixedSeeds();
// The seeds a text names; std::invalid_argument naming what it cannot read.
std::vector<std::uint64_t> parseSeeds(const std::string& text);
// TARN_STUDIO_SEEDS's seeds when it is set and not empty, else the fixed list (or the seeds given, for a suite that
// runs seeds of its own). A variable that cannot be read gives no seeds and says why on standard error, so that a
// run by hand does not pass on nothing.
std::vector<std::uint64_t> studioSeeds();
std::vector<std::uint64_t> studioSeeds(const std::vector<std::uint64_t>& byDefault);

}  // namespace tarn_test::studios
