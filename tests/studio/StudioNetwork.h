// What the simulator daemon's network holds, as a device sees it, read by a client of the daemon of its own: the
// bus's resets and generation, the isochronous resource manager's registers (bandwidth and channels) and every
// node's plug control registers. Two looks that are equal mean that nothing on the network changed between them:
// no stream was made or taken down, no resource taken or given back, no bus reset.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace studiotest {

struct NetworkSnapshot {
    std::uint64_t resets = 0;
    std::uint32_t generation = 0;
    // By node GUID: the status and quadlets of its resource-manager registers and of its plug registers.
    std::map<std::uint64_t, std::vector<std::uint32_t>> registers;

    // Reads the daemon behind the socket; throws std::runtime_error when it does not answer.
    static NetworkSnapshot of(const std::string& socket);
    bool operator==(const NetworkSnapshot& other) const = default;
    // What differs from `before`, one line each, for a failure's message.
    std::string changesSince(const NetworkSnapshot& before) const;
    // The isochronous resource manager's registers (BANDWIDTH_AVAILABLE, CHANNELS_AVAILABLE_HI and _LO), as the node
    // that answers them has them; empty when no node did.
    std::vector<std::uint32_t> resources() const;
};

// The isochronous resource manager's registers (BANDWIDTH_AVAILABLE, CHANNELS_AVAILABLE_HI and _LO) read as a
// device reads them, a quadlet each from the node the bus names its resource manager (a node whose registers answer
// no block read, as a KSV's, included); throws std::runtime_error when the daemon does not answer or the node
// refuses a read.
std::vector<std::uint32_t> resourceRegisters(const std::string& socket);

// The bytes of a node's address space as the node answers a block read of them (the node named by its GUID, wherever
// it is on the bus); throws std::runtime_error when the daemon does not answer or the node refuses the read.
std::vector<std::uint8_t> deviceBytes(const std::string& socket, std::uint64_t guid, std::uint64_t offset,
                                      std::uint32_t length);

}  // namespace studiotest
