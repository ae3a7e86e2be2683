// The isochronous channels and bandwidth each client of the daemon holds at a bus's resource manager, so that when
// a client goes away the bus keeps taken exactly what devices' running streams hold, and gets the rest back at once. A
// client takes and gives back resources by compare-and-swap at the registers BANDWIDTH_AVAILABLE and
// CHANNELS_AVAILABLE_HI/LO; every swap that happened is noted against the client, in the bus generation it
// happened in. A reset puts the registers back to their initial values, so what was noted in an earlier
// generation is held by nobody.
//
// Nothing a client does while it is there decides what becomes of its resources: that is decided when it goes,
// from the bus as it is then, as the devices' registers record what their running output holds (the rule and its
// reason are in ResourceLedger.cpp, `whatStays`). What stays is the devices' from then on, held in the ledger as by
// a client that never goes, and decided again by the same rule whenever a client goes: a stream stopped meanwhile
// gives its units back, and a kept stream keeps its units, which the daemon takes back by compare-and-swap where
// they were given back while the device still streams.
//
// Units carry no name, channels and streams do. A holder holds, for the stream on each channel, the units it set
// that stream running with, never the figure the device shows at the moment: units a stream shows first after a
// client's write (a start, or a resize that keeps the channel) are that client's, and what other holders held for
// that stream becomes its own, given back by its swaps or still to be. A client that gives back a channel takes
// over the units every holder held for the stream on it, whichever of the two give-backs came first. Units given
// back beyond that were another's, who still counts them (the bus reads them free meanwhile: its resource manager
// cannot refuse a swap), and are set against them when they meet in the devices' holding.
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
    // streams on, leaves what devices stream on (taking back the units held for their streams that the bus no
    // longer counts taken), forgets the client, and decides again what earlier clients left to the devices; says
    // what it gave back, took and left, for the daemon's log ("" when nothing). Under the network's lock.
    std::string giveBack(UInt32 client);

private:
    // Units per channel (index n: channel n).
    using ChannelUnits = std::array<UInt32, IsochResourceManager::kChannelCount>;
    // What a holder holds on a controller's bus in one generation.
    struct Holding {
        UInt32 generation = 0;
        UInt64 channels = 0;  // bit n: channel n
        // The units it holds for the stream on each channel.
        ChannelUnits streams{};
        // Allocation units taken, less those given back, that it holds for no stream. Below 0 where it gave back
        // more: units of another, whose holding still counts them.
        SInt64 own = 0;

        // Everything it holds: its own units and those it holds for streams.
        SInt64 units() const;
        bool holdsNothing() const;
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
    // Every holding on a controller's bus in a generation, the devices' included.
    std::vector<Holding*> holdingsOn(std::size_t controller, UInt32 generation);
    // The units every holder on a controller's bus holds for a channel's stream move to `to`, as units of its own.
    void takeOver(Holding& to, std::size_t controller, UInt8 channel);
    // Notes the channels a client took and gave back by one swap on a controller's bus.
    void noteChannels(UInt32 client, std::size_t controller, UInt32 generation, UInt64 taken, UInt64 freed);
    // Looks at the streams devices send on a controller's bus after a client's write.
    void see(UInt32 client, std::size_t controller, UInt32 generation);
    // Of what a holding holds on a bus, what stays taken: the one rule, with its reason, in the .cpp.
    static Holding whatStays(const Holding& held, const std::vector<Transmission>& sent);
    // Adds what a departing client held on a controller's bus to the devices' holding and decides, by that rule,
    // what becomes of it all: gives back at the resource manager what goes, takes back the units of what stays
    // that the bus no longer counts taken, and keeps what stays, with what could be neither given nor taken back.
    Settled settle(std::size_t controller, const Holding& departing);

    Network& m_network;
    std::map<std::pair<UInt32, std::size_t>, Holding> m_holdings;
    // The units each channel's stream showed on a controller's bus at the last look (0: none runs there, or it
    // records no units), whatever the generation: a reset stops no device's stream.
    std::map<std::size_t, ChannelUnits> m_sent;
};

}  // namespace fwsim::daemon
