// What every device on the network says of its output, read once: whether it sends, whether it is stopped, or that
// it does not answer. Whether a device sends is known from the device alone (deviceSaysRunning: the register that
// says it, one read for each output port of a KSV, one of the TX control for the others), so a program that must
// know it before a load (what the load will stop, what it gives back, which device would fail it by not answering)
// reads the network once and passes the reading on.
#pragma once

#include <optional>
#include <vector>

#include "MacTypes.h"

namespace VelmorTarn {

class ITarnBusManager;

enum class DeviceSays {
    Sends,    // its output sends
    Stopped,  // its output does not send
    Silent,   // it did not answer (the read failed, or the device cannot be driven now)
};

struct DeviceSaid {
    UInt64 guid = 0;
    DeviceSays says = DeviceSays::Silent;
    bool operator==(const DeviceSaid&) const = default;
};

class NetworkSending {
public:
    // Nothing read.
    NetworkSending() = default;

    // Every device of the bus managers (the computer's own stream device and placeholders aside), each asked once,
    // in the bus managers' order. Never throws: a device that throws while it is asked did not answer.
    static NetworkSending read(const std::vector<ITarnBusManager*>& busManagers);
    // The same, read again where a device did not answer while the bus changed unheard, once the change is heard
    // (BusChanges.h): a device that left is no longer read, and one that the bus reset kept from answering is asked
    // again once it is claimed in the new generation, so that only a device that does not answer is said to be
    // silent. At most three readings; never throws.
    static NetworkSending readAsTheBusIs(const std::vector<ITarnBusManager*>& busManagers);

    const std::vector<DeviceSaid>& devices() const { return m_devices; }
    // What the reading has of that device: nothing where it was not read.
    std::optional<DeviceSays> of(UInt64 guid) const;
    // The devices that did not answer, by GUID, in the reading's order.
    std::vector<UInt64> silent() const;

private:
    std::vector<DeviceSaid> m_devices;
};

}  // namespace VelmorTarn
