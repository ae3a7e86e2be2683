// The isochronous channels and bandwidth each client of the daemon took at a bus's resource manager, and what it
// took them for, so that a client that goes away gives back at once what nothing will stream on, and leaves what
// a device streams on. A client takes and gives back resources by compare-and-swap at the registers
// BANDWIDTH_AVAILABLE and CHANNELS_AVAILABLE_HI/LO; every swap that happened is noted against the client, in the
// bus generation it happened in. A reset puts the registers back to their initial values, so what was noted in an
// earlier generation is held by nobody.
//
// A resource taken is a claim, settled by what the client programs next: a write or lock at another node's
// registers (a device told to transmit on it, as every transporter does right after it allocates) makes it a
// device's stream; a call of a kernel service (the stream device making the computer's own streams) makes it the
// computer's. When the client goes, the resource manager knows no programs and what devices stream on stays taken,
// for the next program to read back from the device and change; the computer's streams end with the process that
// opened them (the daemon closes its user clients), so what they took goes back, and so does a claim the client
// never settled (a program killed between allocating and starting): nothing streams on it.
#pragma once

#include <array>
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
    // A call the client made of a kernel service: it settles the client's open claims as the computer's.
    void noteKernelCall(UInt32 client);
    // Gives back at each bus's resource manager, in its present generation, what the client holds for the
    // computer's streams and for claims it never settled, leaves what devices stream on, and forgets the client;
    // says what it gave back and left, for the daemon's log ("" when nothing). Under the network's lock.
    std::string giveBack(UInt32 client);

private:
    // What a resource was taken for: not settled yet, a device's stream, the computer's own streams.
    enum Use : std::size_t { kOpen, kDevice, kComputer, kUseCount };
    struct Claims {
        UInt64 channels = 0;   // bit n: channel n
        UInt32 bandwidth = 0;  // allocation units
    };
    // What a client holds on a controller's bus in one generation.
    struct Holding {
        UInt32 generation = 0;
        std::array<Claims, kUseCount> by{};
        Use lastAct = kOpen;  // what the client programmed last: bandwidth it gives back was held for that first
    };

    Holding& current(UInt32 client, std::size_t controller, UInt32 generation);
    // The client's open claims on every bus become `use`.
    void settle(UInt32 client, Use use);

    Network& m_network;
    std::map<std::pair<UInt32, std::size_t>, Holding> m_holdings;
};

}  // namespace fwsim::daemon
