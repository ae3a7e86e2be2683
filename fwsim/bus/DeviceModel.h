// The behaviour of one simulated node: its configuration ROM and its registers. A model is installed once on its
// node, maps register ranges in the node's address space, and hears about every bus reset while it is on the bus.
// A model that sends isochronous streams says which, as its registers show them, and what its running output holds.
#pragma once

#include <string>
#include <vector>

#include "MacTypes.h"

namespace fwsim {

class Bus;
class Node;

// An isochronous stream a node sends: the channel it talks on, and the bandwidth units its own registers record
// for it (what the program that started it allocated, and what the next program that stops it gives back).
struct Transmission {
    UInt8 channel = 0;
    UInt32 units = 0;
    bool operator==(const Transmission&) const = default;
};

class DeviceModel {
public:
    virtual ~DeviceModel() = default;
    // The model's name as scenarios write it ("testnode", "computer", ...).
    virtual std::string kind() const = 0;
    // Builds the node's configuration ROM and maps its registers. The node and the bus outlive the model.
    virtual void install(Node& node, Bus& bus) = 0;
    // A bus reset has given every node its new id (the model's node is on the bus).
    virtual void busReset(UInt32 generation) { (void)generation; }
    // The streams the node sends now, read from its registers under the network's lock; none by default.
    virtual std::vector<Transmission> transmitting() const { return {}; }
    // What the node's running output holds as its registers record it, under the network's lock: for each stream,
    // the channel a program that finds it running reads back (and holds, where the resource manager shows it
    // taken) and the bandwidth units that program gives back when it stops it. By default the streams it sends.
    virtual std::vector<Transmission> holding() const { return transmitting(); }
};

}  // namespace fwsim
