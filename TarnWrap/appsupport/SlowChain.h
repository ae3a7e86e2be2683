// Which devices of a FireWire bus are reached more slowly than they and the computer could talk, and which
// devices slow them down. The patchbay refuses such a studio and the menu application warns of it; both read the
// bus through this one judgement.
//
// The bus is taken as a daisy chain in the order of the nodes' physical ids: IEEE 1394 self-identification
// numbers a node's children before the node, so a chain whose root sits at one end is numbered along it, and the
// path between the computer and a device runs over the ids between theirs. A path is as fast as its slowest
// node, and a device's path speed from the computer is what the bus reports for it. A node slows a device only
// when it lies on that path and is slower than both ends: a slow node at the end of the chain, a slow computer or
// a device whose own link is slower than its node slows nobody.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace slow_chain {

// A device of the bus other than the computer; speeds in Mbit/s.
struct ChainDevice {
    unsigned position = 0;        // its physical id
    std::uint32_t pathSpeed = 0;  // from the computer to it, as the bus reports it
    std::uint32_t ownSpeed = 0;   // the fastest its link runs, never faster than its node
};

// Indexes into the devices given, in their order.
struct SlowDevices {
    std::vector<std::size_t> slowing;  // devices that lie between the computer and a device they slow down
    std::vector<std::size_t> slowed;   // devices reached more slowly than they and the computer could talk
    // Physical ids of nodes no listed device holds (one no plug-in drives) that slow a device down: the one such node
    // between the last listed node before the path speed falls and the listed node where it falls, whose own link
    // is faster than that, so the fall is not its own.
    std::vector<unsigned> unlistedSlowing;

    bool any() const { return !slowed.empty(); }
};

// A device is slowed when its path speed is below both its own speed and the computer's. The devices that slow
// it lie between the computer and it, where the path speed falls below that: a device whose path speed is lower
// than that of the node before it (the computer or another listed device, not a node the list leaves out, such
// as one no plug-in drives) runs at that speed itself.
//
// Which node the computer is, the devices do not say: it is a node no listed device holds, at most one past the
// last of them, and one from which the path speeds given could have been measured. A device, or a node no device
// holds, is named as slowing others only when it does so wherever among those places the computer is.
SlowDevices findSlowDevices(std::uint32_t computerSpeed, const std::vector<ChainDevice>& devices);

}  // namespace slow_chain
