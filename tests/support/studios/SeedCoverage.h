// What the studios of a list of seeds meet together: each kind of device (DeviceKinds.h), a device slower than the
// computer first, in the middle and last on a chain, a device that slows others, another bus client (one that leaves
// the bus tight among them), two interfaces, and the names a person gives beyond ASCII and beyond Mac Roman (a
// device's, a computer stream's). The fixed seeds (StudioSeeds.h) must meet all of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarn_test::studios {

// What none of the seeds' studios has, each as a short text ("kind zk8", "a slow device last").
std::vector<std::string> unmetBySeeds(const std::vector<std::uint64_t>& seeds);
// What a seed's studio has of the same list.
std::vector<std::string> metBySeed(std::uint64_t seed);

}  // namespace tarn_test::studios
