// The isochronous channels and bandwidth each client of the daemon holds at a bus's resource manager, so that when
// a client goes away the bus keeps taken exactly what devices still stream on, and gets the rest back at once. A
// client takes and gives back resources by compare-and-swap at the registers BANDWIDTH_AVAILABLE and
// CHANNELS_AVAILABLE_HI/LO; every swap that happened is noted against the client, in the bus generation it
// happened in. A reset puts the registers back to their initial values, so what was noted in an earlier
// generation is held by nobody.
//
// Nothing a client does while it is there decides what becomes of its resources: that is decided when it goes,
// from the bus as it is then (the rule and its reason are in ResourceLedger.cpp, `whatStays`). A channel that
// stays keeps the bandwidth its stream records: the daemon takes back by compare-and-swap what of it the client
// no longer held.
//
// A resource given back is nobody's any more, whoever gives it back: a channel leaves every holding; units a
// client gives back beyond what it holds were another client's, and that many fewer are given back when the
// clients that still hold units go.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fwsim/bus/DeviceModel.h"
#include "fwsim/bus/Transaction.h"
#include "fwsim/network/Network.h"

namespace fwsim::daemon {

class ResourceLedger {
public:
    explicit ResourceLedger(Network& network) : m_network(network) {}

    // A transaction a client ran on a controller's bus, with the node id it went to, and its answer. Call under
    // the network's lock, right after the transaction, so the bus's generation is the one it ran in.
    void note(UInt32 client, std::size_t controller, const Request& request, const Response& response);
    // Gives back at each bus's resource manager, in its present generation, what the client holds that no device
    // streams on, leaves what devices stream on (taking back the units their streams record that the client no
    // longer held), and forgets the client; says what it gave back, took and left, for the daemon's log ("" when
    // nothing). Under the network's lock.
    std::string giveBack(UInt32 client);

private:
    // What a client holds on a controller's bus in one generation.
    struct Holding {
        UInt32 generation = 0;
        UInt64 channels = 0;   // bit n: channel n
        UInt32 bandwidth = 0;  // allocation units
    };

    Holding& current(UInt32 client, std::size_t controller, UInt32 generation);
    // The units on a controller's bus that a client gave back for others in that generation, which those others
    // still count as theirs.
    UInt32& givenBackForOthers(UInt32 client, std::size_t controller, UInt32 generation);
    // Of the units a departing client would give back on a controller's bus, those others gave back for it
    // already; they are no longer counted as given back for others.
    UInt32 givenBackAlready(UInt32 client, std::size_t controller, UInt32 generation, UInt32 units);
    // The units the clients but `except` hold on a controller's bus in that generation.
    UInt32 heldBy(std::size_t controller, UInt32 generation, UInt32 except) const;
    // Of what a departing client holds on a bus, what stays taken: the one rule, with its reason, in the .cpp.
    static Holding whatStays(const Holding& held, const std::vector<Transmission>& sent);

    Network& m_network;
    std::map<std::pair<UInt32, std::size_t>, Holding> m_holdings;
    // By client and controller: the units it gave back for others (`bandwidth`) in a generation.
    std::map<std::pair<UInt32, std::size_t>, Holding> m_forOthers;
};

}  // namespace fwsim::daemon
