// The topology snapshot: the self-ID packets of one bus generation, the isochronous resource manager they name
// and the bus manager the root reports; and the self-ID tree builder that nothing starts.
#include <cstring>

#include "C1394Bus.h"
#include "C1394Interface.h"
#include "ETarnException.h"
#include "FireWireAddress.h"
#include "IEEE1394Handles.h"
#include "IsochResourceRegisters.h"
#include "RegistryProperties.h"
#include "TarnTrace.h"

using VelmorTarn::raise;

namespace {

// IEEE 1394 self-ID packet fields.
constexpr UInt32 kPhysicalIDShift = 24;
constexpr UInt32 kPhysicalIDMask = 0x3F;
constexpr UInt32 kExtendedPacketBit = 1u << 23;
constexpr UInt32 kLinkActiveBit = 1u << 22;
constexpr UInt32 kContenderBit = 1u << 11;
constexpr UInt32 kMorePacketsBit = 1u << 0;
// IEEE 1394 port status: 3 connected to a child, 2 to the parent, 1 not connected, 0 not present.
constexpr UInt32 kPortChild = 3;
constexpr UInt32 kMaxExtendedPackets = 3;
// A bus has at most 63 nodes; a longer self-ID list is not a bus's.
constexpr std::size_t kMaxSelfIDQuadlets = 63;

UInt16 physicalIDOf(UInt32 selfID) { return static_cast<UInt16>((selfID >> kPhysicalIDShift) & kPhysicalIDMask); }

}  // namespace

C1394Bus::TopologyMap::TopologyMap(C1394Interface* interface, C1394Bus* bus, C1394Device* localDevice)
    : m_interface(interface), m_localDevice(localDevice), m_bus(bus) {
    // The self-IDs must be those of one generation: read them again if a reset came in between.
    for (;;) {
        const UInt32 before = getGenerationCount();
        readSelfIDs();
        UInt16 node = 0;
        UInt32 after = 0;
        if (m_localDevice->GetNodeID(&node, &after) != noErr) raise<VelmorTarn::ETarnParamError>();
        if (after == before) {
            m_generation = after;
            break;
        }
    }

    UInt16 largest = 0;
    for (UInt32 selfID : m_selfIDs) {
        const UInt16 id = physicalIDOf(selfID);
        if (id > largest) largest = id;
        if ((selfID & kLinkActiveBit) && (selfID & kContenderBit)) m_resourceManager = id;
    }
    readBusManager(largest);
}

void C1394Bus::TopologyMap::readSelfIDs() {
    m_selfIDs.clear();
    const std::optional<std::vector<UInt8>> bytes =
        fw1394::DataProperty(fw1394::IOObjectOf(m_bus->GetBusOID()), fw1394::kSelfIDsKey);
    if (!bytes || bytes->size() % 4 != 0 || bytes->size() / 4 > kMaxSelfIDQuadlets)
        raise<VelmorTarn::ETarnParamError>();
    // The property holds the quadlets as host numbers.
    for (std::size_t at = 0; at < bytes->size(); at += 4) {
        UInt32 quadlet = 0;
        std::memcpy(&quadlet, bytes->data() + at, 4);
        if (quadlet != 0) m_selfIDs.push_back(quadlet);
    }
}

void C1394Bus::TopologyMap::readBusManager(UInt16 rootID) {
    CAutoOpener<C1394Interface> opener(m_interface);
    UInt32 value = 0;
    const UInt64 address = fw1394::BusAddress(fw1394::LocalNodeID(rootID), fw1394::kBusManagerIDOffset);
    if (m_interface->ReadQuadletAbsolute(address, m_generation, &value) != noErr)
        raise<VelmorTarn::ETarnCommsException>();
    m_busManager = static_cast<UInt16>(value);
}

UInt32 C1394Bus::TopologyMap::getGenerationCount() const {
    UInt16 node = 0;
    UInt32 generation = 0;
    if (m_localDevice->GetNodeID(&node, &generation) != noErr) raise<VelmorTarn::ETarnCommsException>();
    return generation;
}

bool C1394Bus::TopologyMap::isChangedTopologyMap() const { return getGenerationCount() != m_generation; }

// --- Self-ID tree.

void C1394Bus::TopologyMapNode::populuteChildren(Iterator& it, Iterator end) {
    if (it == end || (*it & kExtendedPacketBit)) throw TopologyMapNodeException();
    const UInt32 first = *it++;
    m_selfID = first;
    m_physicalID = physicalIDOf(first);
    TarnTrace("Node %u\n", static_cast<unsigned>(m_physicalID));

    std::vector<UInt32> ports = {(first >> 6) & 3, (first >> 4) & 3, (first >> 2) & 3};
    bool more = (first & kMorePacketsBit) != 0;
    for (UInt32 extended = 0; more; ++extended) {
        if (it == end || extended == kMaxExtendedPackets || !(*it & kExtendedPacketBit))
            throw TopologyMapNodeException();
        const UInt32 packet = *it++;
        for (int shift = 16; shift >= 2; shift -= 2) ports.push_back((packet >> shift) & 3);
        more = (packet & kMorePacketsBit) != 0;
    }
    for (UInt32 status : ports) processPort(status, it, end);
}

void C1394Bus::TopologyMapNode::processPort(UInt32 status, Iterator& it, Iterator end) {
    TarnTrace("Status %u\n", static_cast<unsigned>(status));
    if (status != kPortChild) return;
    TarnTrace("Adding child Node\n");
    m_children.emplace_back();
    m_children.back().populuteChildren(it, end);
}
