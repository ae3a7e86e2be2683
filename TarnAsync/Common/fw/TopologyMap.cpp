#include "TopologyMap.h"

#include "MacErrors.h"

namespace tarnasync {

namespace {

// IEEE 1394 self-ID packets: physical id in bits 29-24; bit 23 clear for packet 0, set for the extended packets.
// Port fields are two bits wide; 3 means the port leads to a child.
constexpr UInt32 physicalIdOf(UInt32 quadlet) { return (quadlet >> 24) & 0x3F; }
constexpr bool isExtended(UInt32 quadlet) { return (quadlet & 0x0080'0000) != 0; }
constexpr UInt32 kChildPort = 3;

// Port fields, by the bit of each field's low end: packet 0 has 3 (bits 7-6 .. 3-2), packet 1 has 8 (bits 17-16
// .. 3-2), packet 2 has 5 (bits 17-16 .. 9-8).
constexpr UInt32 kPacket0Ports[] = {6, 4, 2};
constexpr UInt32 kPacket1Ports[] = {16, 14, 12, 10, 8, 6, 4, 2};
constexpr UInt32 kPacket2Ports[] = {16, 14, 12, 10, 8};

template <std::size_t N>
UInt32 childPorts(UInt32 quadlet, const UInt32 (&shifts)[N]) {
    UInt32 children = 0;
    for (UInt32 shift : shifts) children += ((quadlet >> shift) & 3) == kChildPort ? 1u : 0u;
    return children;
}

}  // namespace

IOReturn BuildTopologyMap(const UInt32* quadlets, std::size_t count, TopologyMap& map) {
    map.nodeCount = 0;
    if (count > TopologyMap::kMaxSelfIDQuadlets) return kIOReturnInternalError;
    for (UInt32 n = 0; n < count && n < TopologyMap::kMaxNodes; ++n) {
        TopologyNode& node = map.nodes[n];
        node = TopologyNode{TopologyMap::kNoParent, 0, {0, 0, 0}};
        bool havePacket0 = false;
        UInt32 extended = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const UInt32 quadlet = quadlets[i];
            if (physicalIdOf(quadlet) != n) continue;
            if (!isExtended(quadlet)) {
                // A second packet 0 for the same id counts again, so the count no longer matches the nodes.
                havePacket0 = true;
                extended = 0;
                ++map.nodeCount;
                node.selfID[0] = quadlet;
                node.childPorts += childPorts(quadlet, kPacket0Ports);
            } else if (havePacket0 && extended == 0) {
                extended = 1;
                node.selfID[1] = quadlet;
                node.childPorts += childPorts(quadlet, kPacket1Ports);
            } else if (havePacket0 && extended == 1) {
                extended = 2;
                node.selfID[2] = quadlet;
                node.childPorts += childPorts(quadlet, kPacket2Ports);
            }
        }
        if (!havePacket0) break;
        // Children have smaller physical ids than their parent; the nearest nodes without a parent are its own.
        UInt32 given = 0;
        for (UInt32 child = n; child-- > 0 && given < node.childPorts;) {
            if (map.nodes[child].parent != TopologyMap::kNoParent) continue;
            map.nodes[child].parent = static_cast<UInt16>(n);
            ++given;
        }
    }
    return kIOReturnSuccess;
}

}  // namespace tarnasync
