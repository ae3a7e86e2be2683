// The behaviour of one simulated node: its configuration ROM and its registers. A model is installed once on its
// node, maps register ranges in the node's address space, and hears about every bus reset while it is on the bus.
#pragma once

#include <string>

#include "MacTypes.h"

namespace fwsim {

class Bus;
class Node;

class DeviceModel {
public:
    virtual ~DeviceModel() = default;
    // The model's name as scenarios write it ("testnode", "computer", ...).
    virtual std::string kind() const = 0;
    // Builds the node's configuration ROM and maps its registers. The node and the bus outlive the model.
    virtual void install(Node& node, Bus& bus) = 0;
    // A bus reset has given every node its new id (the model's node is on the bus).
    virtual void busReset(UInt32 generation) { (void)generation; }
};

}  // namespace fwsim
