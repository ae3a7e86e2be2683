// What this computer keeps taken at the isochronous resource manager for the outputs of devices that may still
// transmit but no longer answer, once the device map has let them go (a device that does not take its claim is
// not driven). IEEE 1394 resources carry no holder's name: channels and units given back while a device sends on
// them go to the next client that asks, this computer's own next stream among them, and two talkers share a
// channel. So they stay taken, and after each bus reset are taken again in the new generation, until the device
// answers again (its new device object takes them over, to give them back when it stops), leaves the bus (nothing
// transmits on them any more), or another client wins them in the second a reset gives (nobody here holds them
// then).
#pragma once

#include <map>
#include <optional>
#include <set>
#include <vector>

#include "MacTypes.h"
#include "TarnSentinels.h"

class C1394Bus;

// What a device's running output holds: its streams' channels and, by the transporter's stream, their units, each
// with the bus generation it was taken in (in an earlier one a reset has given it back).
struct OutputHoldings {
    std::vector<UInt32> channels;
    UInt32 channelsGeneration = VelmorTarn::kNoGeneration;
    std::map<UInt32, UInt32> units;
    UInt32 unitsGeneration = VelmorTarn::kNoGeneration;

    bool empty() const { return channels.empty() && units.empty(); }
};

class HeldForSilentDevices {
public:
    // From now on what the device's output holds is kept here, taken again at once where a reset gave it back.
    void keep(C1394Bus& bus, UInt64 guid, OutputHoldings held);
    // After a bus reset: each device's holdings taken again in the new generation; what the resource manager
    // refuses (another client won it) is held no more. Devices no longer on the bus hold nothing any more.
    void takeAgain(C1394Bus& bus, const std::set<UInt64>& onTheBus);
    // A device answers again: what is held for it, in the current generation, for its new device object to take
    // over; none when nothing is.
    std::optional<OutputHoldings> handBack(C1394Bus& bus, UInt64 guid);
    // Another computer drives the device now: what is held for it in the current generation goes back.
    void letGo(C1394Bus& bus, UInt64 guid);

private:
    std::map<UInt64, OutputHoldings> m_held;
};

// What the holdings hold in the bus's current generation once taken again there: a reset in the middle makes
// the taking start again in the new generation (RideOutResets.h); what the resource manager refuses is dropped.
// False, with nothing of this attempt left taken, when the bus does not answer.
bool takeHoldingsAgain(C1394Bus& bus, OutputHoldings& held);
// Gives back what the holdings hold in the current generation.
void giveHoldingsBack(C1394Bus& bus, const OutputHoldings& held);
