// The simulated network falling silent as a program meets it when the network's daemon stops answering and is given
// up: from a chosen transaction on, the computer reaches no node (the transaction itself times out), its
// controller goes, and every entry the program watches is terminated, as the IOKit stand-in's link terminates
// them. The devices are not touched: they go on sending what they were last told, as the test reads off the bus.
//
//   net().faults().add(silentFrom(net(), 12));  // the 12th transaction is the last the program sends
#pragma once

#include <memory>

#include "MacErrors.h"
#include "fwsim/bus/Faults.h"
#include "fwsim/testing/SimNetwork.h"

namespace tarn_test {

// The network goes silent now: what the program watches is terminated, and it reaches nothing from here on.
inline void fallSilent(fwsim::SimNetwork& net) {
    fwsim::Controller& controller = net.controller();
    fwsim::Registry& registry = net.network().registry();
    registry.postMessage(controller.entry(), kIOMessageServiceIsTerminated);
    for (fwsim::Node* node : net.bus().nodes()) {
        if (const fwsim::EntryId entry = controller.entryOf(node->guid()); entry != fwsim::kNoEntry)
            registry.postMessage(entry, kIOMessageServiceIsTerminated);
    }
    net.network().deactivate();
}

// A rule that lets the first `index` transactions of the computer through (counting from 0) and makes the network
// fall silent at the next one, which times out.
inline fwsim::FaultRule silentFrom(fwsim::SimNetwork& net, unsigned index) {
    auto seen = std::make_shared<unsigned>(0);
    return fwsim::FaultRule::timeout().onlyWhile([&net, seen, index] {
        if ((*seen)++ < index) return false;
        fallSilent(net);
        return true;
    });
}

}  // namespace tarn_test
