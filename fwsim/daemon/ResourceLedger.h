// The isochronous channels and bandwidth each client of the daemon holds at a bus's resource manager, so that when
// a client goes away the bus keeps taken exactly what devices still stream on, and gets the rest back at once. A
// client takes and gives back resources by compare-and-swap at the registers BANDWIDTH_AVAILABLE and
// CHANNELS_AVAILABLE_HI/LO; every swap that happened is noted against the client, in the bus generation it
// happened in. A reset puts the registers back to their initial values, so what was noted in an earlier
// generation is held by nobody.
//
// Nothing a client does while it is there decides what becomes of its resources: that is decided when it goes,
// from the bus as it is then (the rule and its reason are in ResourceLedger.cpp, `whatStays`). What stays is the
// devices' from then on, held in the ledger as by a client that never goes, and decided again by the same rule
// whenever a client goes: a stream stopped meanwhile gives its units back, and a kept channel keeps its units,
// which the daemon takes back by compare-and-swap where they were given back while the device still streams.
//
// A resource given back is nobody's any more, whoever gives it back: a channel leaves every holding; units a
// client gives back beyond what it holds were another's (a client's or the devices'), and that many fewer count
// as held when the next holder is settled.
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
    // streams on, leaves what devices stream on (taking back the units their streams record that the bus no
    // longer counts taken), forgets the client, and decides again what earlier clients left to the devices; says
    // what it gave back, took and left, for the daemon's log ("" when nothing). Under the network's lock.
    std::string giveBack(UInt32 client);

private:
    // What a client holds on a controller's bus in one generation.
    struct Holding {
        UInt32 generation = 0;
        UInt64 channels = 0;   // bit n: channel n
        UInt32 bandwidth = 0;  // allocation units
    };
    // What settling a holding did at the resource manager, and what of it stays.
    struct Settled {
        UInt64 channelsGiven = 0;
        UInt32 unitsGiven = 0;
        UInt32 unitsTaken = 0;
        Holding left;
    };
    // The holder of what departed clients left to the devices that stream on it (the daemon numbers its clients
    // from 1).
    static constexpr UInt32 kLeftToDevices = 0;

    Holding& current(UInt32 client, std::size_t controller, UInt32 generation);
    // The units on a controller's bus that a client gave back for others in that generation, which those others
    // still count as theirs.
    UInt32& givenBackForOthers(UInt32 client, std::size_t controller, UInt32 generation);
    // Of the units a holder being settled holds on a controller's bus, those others gave back for it already;
    // they are no longer counted as given back for others.
    UInt32 givenBackAlready(UInt32 holder, std::size_t controller, UInt32 generation, UInt32 units);
    // The units the holders but `except` (the devices' holding included) hold on a controller's bus in that
    // generation.
    UInt32 heldBy(std::size_t controller, UInt32 generation, UInt32 except) const;
    // Of what a departing client holds on a bus, what stays taken: the one rule, with its reason, in the .cpp.
    static Holding whatStays(const Holding& held, const std::vector<Transmission>& sent);
    // Decides, by that rule, what becomes of a holder's holding on a controller's bus: gives back at the resource
    // manager what goes, takes back the units of what stays that the bus no longer counts taken, and hands what
    // stays to the devices' holding.
    Settled settle(UInt32 holder, std::size_t controller);

    Network& m_network;
    std::map<std::pair<UInt32, std::size_t>, Holding> m_holdings;
    // By client and controller: the units it gave back for others (`bandwidth`) in a generation.
    std::map<std::pair<UInt32, std::size_t>, Holding> m_forOthers;
};

}  // namespace fwsim::daemon
