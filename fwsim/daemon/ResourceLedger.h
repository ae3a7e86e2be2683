// The isochronous channels and bandwidth each client of the daemon took at a bus's resource manager, so that
// what a client that goes away held is given back at once, as the Linux FireWire core gives back the resources
// of a file that is closed. A client takes and gives back resources by compare-and-swap at the registers
// BANDWIDTH_AVAILABLE and CHANNELS_AVAILABLE_HI/LO; every swap that happened is noted against the client, in
// the bus generation it happened in. A reset puts the registers back to their initial values, so what was noted
// in an earlier generation is held by nobody.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>

#include "fwsim/bus/Transaction.h"
#include "fwsim/network/Network.h"

namespace fwsim::daemon {

class ResourceLedger {
public:
    explicit ResourceLedger(Network& network) : m_network(network) {}

    // A transaction a client ran on a controller's bus, with the node id it went to, and its answer. Call under
    // the network's lock, right after the transaction, so the bus's generation is the one it ran in.
    void note(UInt32 client, std::size_t controller, const Request& request, const Response& response);
    // Gives back at each bus's resource manager what the client holds in the bus's present generation, and
    // forgets the client; what it gave back, for the daemon's log ("" when nothing). Under the network's lock.
    std::string giveBack(UInt32 client);

    // What a client holds on a controller's bus in its present generation.
    struct Holding {
        UInt32 generation = 0;
        UInt64 channels = 0;  // bit n: channel n
        UInt32 bandwidth = 0;  // allocation units
    };
    Holding holding(UInt32 client, std::size_t controller) const;

private:
    Holding& current(UInt32 client, std::size_t controller, UInt32 generation);

    Network& m_network;
    std::map<std::pair<UInt32, std::size_t>, Holding> m_holdings;
};

}  // namespace fwsim::daemon
