// What the patchbay reads itself on the first bus of the computer's first FireWire interface: the isochronous
// resource manager's free bandwidth, and a node's GUID from its configuration ROM (for a node no plug-in drives,
// which the wrapper's device lists leave out). Read through the wrapper's FireWire objects, which are made for one
// reading and closed and deleted however it ends. Nothing when a step of the reading fails.
#pragma once

#include <cstdint>
#include <optional>

// BANDWIDTH_AVAILABLE: the allocation units still free.
std::optional<std::uint32_t> TarnReadBandwidthAvailable();

// The GUID of the node of that physical id on the local bus: its bus-information block's two last quadlets
// (IEEE 1212).
std::optional<std::uint64_t> TarnReadNodeGuid(unsigned physicalID);
