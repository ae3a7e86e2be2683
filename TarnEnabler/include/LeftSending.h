// What other programs left sending on the network: the devices whose output sends though no connection of this
// service's network leaves it. A connection outlives the program that made it, and a service that did not make it
// sees the device alone; only the device tells that it sends, so each is asked (a NetworkSending reading). Read once
// the devices are open and before anything disconnects them (a load disconnects the whole network first), it names
// what a disconnection will stop that no put-back of this service's own network gives back.
#pragma once

#include <vector>

#include "MacTypes.h"
#include "NetworkSending.h"

namespace VelmorTarn {

class ITarnBusManager;
class ITarnDevice;

class LeftSending {
public:
    // Nothing read: nothing was left sending.
    LeftSending() = default;

    // The devices of the bus managers (the computer's own aside) that the reading says send though none of their
    // outputs has a connection of this service's. A device that could not say is left out: nothing of it is claimed.
    static LeftSending of(const std::vector<ITarnBusManager*>& busManagers, const NetworkSending& reading);
    // The same from a reading of the devices now.
    static LeftSending of(const std::vector<ITarnBusManager*>& busManagers);

    bool empty() const { return m_sending.empty(); }
    // By GUID, in the bus managers' order.
    const std::vector<UInt64>& guids() const { return m_sending; }

    // Those that sent when this was read and say now that they no longer do, as the bus managers list them now, in
    // their order. A device that cannot say now, or that left, is left out: nothing of it is claimed stopped.
    std::vector<ITarnDevice*> stoppedSince(const std::vector<ITarnBusManager*>& busManagers) const;

private:
    std::vector<UInt64> m_sending;
};

}  // namespace VelmorTarn
