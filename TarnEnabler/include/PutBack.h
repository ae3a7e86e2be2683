// Putting the network back after a load that failed once it had disconnected it. Every program that disconnects
// the network for a load keeps the network as it was first (ItCMS::getConfiguration) and, should the load fail,
// hands that text here: one rule, whichever program loaded.
#pragma once

#include <string>
#include <vector>

#include "ApplicableConfiguration.h"
#include "LeftSending.h"
#include "MacTypes.h"
#include "NetworkSending.h"

namespace VelmorTarn {

class ItCMS;

// A device of the kept network that was not put back, as the kept text names it, and why, as a clause a person
// can read ("it is no longer on the bus", "it does not answer", "it cannot run at 48 kHz", "it does not follow the
// word clock it was given", ...).
struct DeviceNotPutBack {
    ConfigurationDevice device;
    std::string why;
    bool operator==(const DeviceNotPutBack&) const = default;
};

struct PutBack {
    // NothingHeld: the kept network had no connections, and nothing was loaded. Whole: every device of it is as it
    // was. WithoutSome: every device still on the bus and answering is, placeholders stand in for the others.
    // Failed: the last attempt failed, and the network is as a failed restore leaves it (disconnected).
    enum class Outcome { NothingHeld, Whole, WithoutSome, Failed };
    Outcome outcome = Outcome::NothingHeld;
    // WithoutSome: the devices of the kept network that are no longer on the bus, that do not answer, that cannot
    // run at its rate now, or whose own answer failed the put-back (placeholders stood in for them), in the kept
    // text's order.
    std::vector<DeviceNotPutBack> notPutBack;
    // Failed: the code the last attempt's restore raised (ETarnCode); 1021 for a kept text that is not a
    // configuration.
    long failure = 0;
    // Whatever the outcome: the devices other programs had left sending before the load (as the caller read them)
    // that do not send now, by GUID in the bus managers' order. The load's disconnection stopped them, and the
    // put-back gives back this service's connections alone: what they sent is the other programs' to connect again.
    std::vector<UInt64> othersStopped;
    // Whatever the outcome: what every device on the bus said of its output once the put-back had ended, each asked
    // once, so that a caller tells what the network holds from the devices and needs not ask them again.
    NetworkSending sending{};
};

// The network as it is, kept before a load disconnects it (ItCMS::getConfiguration), read again once after the
// bus changes pending on this thread are heard where a bus reset overtook the first reading; empty where it cannot
// be read, which a put-back of it then fails on. Never throws.
std::string keepNetwork(ItCMS& service);

// Puts back a network kept with ItCMS::getConfiguration before a load disconnected it: every device still on the
// bus as the kept text has it, placeholders standing in for those that left while it is restored (the bus managers
// let them go afterwards: the network holds no such devices). A fault while it runs costs that device at most: after
// a bus reset (a cable plugged in, a device that left or came back) it tries again in the new bus generation with
// the devices on the bus then; after a failure with the bus as it was, it tries again without the devices that do
// not answer or that the failure names (set aside: left as they are, placeholders standing in for them), a few
// times at most. A kept network without connections is left as the failed load left it (loading it again would make
// every device a clock master of its own). Never throws: what fails is a Failed put-back. `leftSending`, read
// before the load disconnected anything, gives othersStopped.
PutBack putNetworkBack(ItCMS& service, const std::string& kept, const LeftSending& leftSending = {});

}  // namespace VelmorTarn
