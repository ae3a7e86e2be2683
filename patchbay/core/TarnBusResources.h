// The isochronous resource manager's free bandwidth on the first bus of the computer's first FireWire interface, read
// through the wrapper's FireWire objects, which are made for one reading and closed and deleted however it ends.
// Nothing when a step of the reading fails.
#pragma once

#include <cstdint>
#include <optional>

// BANDWIDTH_AVAILABLE: the allocation units still free.
std::optional<std::uint32_t> TarnReadBandwidthAvailable();
