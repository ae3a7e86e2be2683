// The computer's FireWire interfaces as its programs tell a person of them. The service keeps one bus manager,
// over one interface's bus; the devices on any other interface are not managed: no transporter claims them and
// nothing is written to them. The programs name them once, where they list what they manage, and hear when the
// interface they manage goes away.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "MacTypes.h"

namespace VelmorTarn {

// A device on an interface no bus manager is over.
struct UnmanagedDevice {
    UInt64 guid = 0;
    // The model name its transporter would report (name string 2), else the node's model text, from its
    // configuration ROM; empty when the ROM cannot be read or names no model.
    std::string model;
};

// The interface managed is named by the GUID of the computer's own node on it, which the bus manager's computer
// device (its streaming driver) answers.

// The devices on every FireWire interface of the computer but the managed one (the computer's own nodes aside),
// interface by interface in the computer's order, each in its bus's order. Their configuration ROMs are read;
// nothing else reaches them. Empty when the computer has no other interface, cannot list its interfaces, or does
// not list the managed one among them.
std::vector<UnmanagedDevice> devicesOnOtherInterfaces(UInt64 managedComputer);

// A node of the managed interface's bus that the bus managers list no device for (one no transporter drives, an
// AP2 host board), by its physical id (the low six bits of its IEEE 1394 node id): its GUID and the model its
// configuration ROM gives, read as for a device on another interface. None where the bus has no other node at that
// id (the computer's own is not one) or the computer does not list the managed interface.
std::optional<UnmanagedDevice> nodeOfTheManagedBus(UInt64 managedComputer, unsigned physicalID);

// The registry entry of the controller of the managed interface, retained for the caller (who releases it with
// IOObjectRelease), for interest notifications: the controller is terminated when the interface goes away. 0 when
// the computer lists no such controller.
UInt32 controllerEntryOf(UInt64 managedComputer);

}  // namespace VelmorTarn
