// The bus topology as the controller's self-ID packets describe it: per node its self-ID packets, how many of its
// ports lead to a child, and its parent.
#pragma once

#include <cstddef>

#include "MacTypes.h"

namespace tarnasync {

struct TopologyNode {
    UInt16 parent;       // kNoParent for the root, or before it is known
    UInt32 childPorts;   // ports connected to a child
    UInt32 selfID[3];    // packet 0 and the extended packets 1 and 2; 0 when absent
};

struct TopologyMap {
    static constexpr UInt32 kUnknownGeneration = 0xFFFF'FFFF;
    static constexpr UInt16 kNoParent = 0xFFFF;
    static constexpr UInt32 kMaxNodes = 63;
    // A full bus sends at most 63 x 3 packets; a longer list is not a self-ID list.
    static constexpr std::size_t kMaxSelfIDQuadlets = 189;

    UInt32 generation;
    UInt32 nodeCount;
    TopologyNode nodes[kMaxNodes];
};

// Fills the map's nodes and count from self-ID quadlets in host order (the generation is the caller's). Nodes are
// taken from 0 upwards while each has a packet 0 (every packet 0 counts, so a repeated one spoils the count); a
// child is any earlier node without a parent yet, nearest first.
// 0, or kIOReturnInternalError when the list holds kMaxSelfIDQuadlets + 1 quadlets or more.
IOReturn BuildTopologyMap(const UInt32* quadlets, std::size_t count, TopologyMap& map);

}  // namespace tarnasync
