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
// Units carry no name, channels do: a stream's units go with its channel. A client that gives back a channel
// another holder holds (a client's, or the devices') takes the units of the stream on it over from that holder,
// whichever of the two give-backs came first; units given back beyond that were another's, who still counts
// them, and are set against it when they meet in the devices' holding.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fwsim/bus/DeviceModel.h"
#include "fwsim/bus/Irm.h"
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
    // What a holder holds on a controller's bus in one generation.
    struct Holding {
        UInt32 generation = 0;
        UInt64 channels = 0;  // bit n: channel n
        // Allocation units taken, less those given back, with the units of the streams on channels it gave back
        // for other holders and without those of its own channels others gave back. Below 0 where it gave back
        // more: units of another, whose holding still counts them.
        SInt64 bandwidth = 0;
    };
    // The units each channel's stream recorded when devices last showed it running with units, in a generation:
    // the units its channel's holder holds for it.
    struct Streams {
        UInt32 generation = 0;
        std::array<UInt32, IsochResourceManager::kChannelCount> units{};
    };
    // What settling the devices' holding did at the resource manager, and what of the departing client's stays.
    struct Settled {
        UInt64 channelsGiven = 0;
        UInt32 unitsGiven = 0;
        UInt32 unitsTaken = 0;
        Holding left;
    };
    // The holder of what departed clients left to the devices that stream on it (the daemon numbers its clients
    // from 1).
    static constexpr UInt32 kLeftToDevices = 0;

    Holding& current(UInt32 holder, std::size_t controller, UInt32 generation);
    Streams& streams(std::size_t controller, UInt32 generation);
    // Notes the channels a client took and gave back by one swap on a controller's bus.
    void noteChannels(UInt32 client, std::size_t controller, UInt32 generation, UInt64 taken, UInt64 freed);
    // Records the units of the streams devices send on a controller's bus now.
    void see(std::size_t controller, UInt32 generation);
    // Of what a holding holds on a bus, what stays taken: the one rule, with its reason, in the .cpp.
    static Holding whatStays(const Holding& held, const std::vector<Transmission>& sent);
    // Adds what a departing client held on a controller's bus to the devices' holding and decides, by that rule,
    // what becomes of it all: gives back at the resource manager what goes, takes back the units of what stays
    // that the bus no longer counts taken, and keeps what stays, with what could be neither given nor taken back.
    Settled settle(std::size_t controller, const Holding& departing);

    Network& m_network;
    std::map<std::pair<UInt32, std::size_t>, Holding> m_holdings;
    std::map<std::size_t, Streams> m_streams;
};

}  // namespace fwsim::daemon
