// Internal to the IOKit stand-in: the bus behind a FireWire device interface, its commands and its pseudo address
// spaces. Two implementations: the bus of this process's own network (LocalFireWireBus.cpp) and a bus of the
// simulator daemon's network reached through the link (RemoteFireWireBus.cpp). The one a device object works on
// is chosen once, when the object is made; its commands and spaces use the same one, and none of them asks again
// where the bus is.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "IOFireWireLib.h"
#include "fwsim/bus/Transaction.h"
#include "fwsim/network/Network.h"

namespace iokitsim {

class RemoteLink;

// One look at the bus from the computer's node, and where the node with that GUID stands on it.
struct BusView {
    UInt32 generation = 0;
    UInt16 localNodeId = 0;
    std::optional<UInt16> resourceManagerId;
    std::optional<UInt16> nodeId;  // the node's, while it is on the bus
    IOFWSpeed speed = kFWSpeed100MBit;
    bool heldByOtherClient = false;
    std::uint64_t resetTimeUs = 0;  // the last reset, on the bus's clock
    IOReturn resetStatus = kIOReturnSuccess;
};

// Where a transaction goes: to a node id (absolute addressing), or to the node with a GUID wherever it is on the
// bus when the transaction runs (node-relative addressing).
struct Destination {
    bool toNode = false;
    UInt64 guid = 0;
    UInt16 nodeId = 0;
};

// A transaction submitted and not yet run: it runs when the command's completion does.
class PendingTransaction {
public:
    virtual ~PendingTransaction() = default;
    // Runs it now: its answer, or none when it was withdrawn or the bus never answers it.
    virtual std::optional<fwsim::Response> run() = 0;
    // False when the bus cannot take it back (a stalled one).
    virtual bool withdraw() = 0;
};

// Called after bytes a node wrote landed in a pseudo space's store: the writer, where in the space and how much,
// and the computer's node id as the write's destination names it.
using SpaceWriteListener = std::function<void(fwsim::NodeId source, UInt32 at, UInt32 length, UInt16 localNodeId)>;

struct SpaceMapping {
    UInt64 offset = 0;         // the space's 48-bit offset in the computer's node
    UInt32 number = 0;         // the bus's own name for it
    std::size_t listener = 0;  // what hands the writes on
};

class FireWireBus {
public:
    virtual ~FireWireBus() = default;

    // Who holds the nodes of this bus open, apart from the buses of other networks.
    virtual UInt64 openScope() const = 0;
    virtual bool reachable() const = 0;
    // How the bus stands and where the node with that GUID is. `fresh` asks the bus itself rather than what a
    // remote bus keeps from its reset events (when another client's hold of a node matters, at open).
    virtual IOReturn view(UInt64 guid, BusView& out, bool fresh = false) = 0;
    // The GUID of the node another device object stands for; kIOReturnBadArgument when it is on another bus.
    virtual IOReturn guidOf(io_object_t device, UInt64& guid) = 0;
    // Runs one transaction from the computer's node now. A status other than success means it did not reach the
    // bus (kIOReturnNoDevice: the bus or a node-relative destination is not there); the bus's own answer, errors
    // included, is in `response`.
    virtual IOReturn execute(const Destination& to, fwsim::Request request, fwsim::Response& response) = 0;
    // Holds a transaction for a command's completion. A node-relative destination must be on the bus now
    // (kIOReturnNoDevice); the transaction follows it to the node id it has when it runs.
    virtual IOReturn submit(const Destination& to, fwsim::Request request,
                            std::unique_ptr<PendingTransaction>& pending) = 0;
    virtual IOReturn reset() = 0;
    // `onReset` runs after each reset of this bus; the returned id ends it.
    virtual std::size_t watchResets(std::function<void()> onReset) = 0;
    virtual void unwatchResets(std::size_t id) = 0;
    // Maps a pseudo space whose store lies at `store` (what nodes write lands there before `listener` runs).
    virtual IOReturn mapSpace(UInt32 length, UInt8* store, SpaceWriteListener listener, SpaceMapping& out) = 0;
    virtual void unmapSpace(const SpaceMapping& mapping) = 0;
};

// The bus of a controller of this process's network, while that network is the active one.
std::shared_ptr<FireWireBus> localFireWireBus(fwsim::Network& network, std::size_t controller);
// The bus of a controller of the daemon's network, through the process's link.
std::shared_ptr<FireWireBus> remoteFireWireBus(RemoteLink& link, UInt32 controller);

}  // namespace iokitsim
