// The bus of a controller of this process's own simulated network: every call goes to the network while it is
// the active one; once it is gone the bus answers kIOReturnNoDevice.
#include <algorithm>
#include <mutex>

#include "FireWireBus.h"
#include "IOObjectTable.h"
#include "fwsim/bus/Bus.h"
#include "fwsim/network/ComputerModel.h"

namespace iokitsim {

namespace {

// Holds the network's serial and a controller index instead of a pointer, and looks the controller
// up again on each call. A bus kept after its network was replaced therefore finds nothing, rather
// than reaching into freed memory or into the new network.
class LocalFireWireBus : public FireWireBus, public std::enable_shared_from_this<LocalFireWireBus> {
public:
    LocalFireWireBus(UInt64 networkSerial, std::size_t controller) : m_serial(networkSerial), m_index(controller) {}

    // Null once another network is active, since the serials then differ, or when the index is out
    // of range: index 1 on a network with one controller gives null. Callers test for null before
    // touching the bus.
    fwsim::Controller* controller() const {
        fwsim::Network* net = activeNetwork();
        if (net == nullptr || net->serial() != m_serial || m_index >= net->controllerCount()) return nullptr;
        return &net->controller(m_index);
    }

    UInt64 openScope() const override { return m_serial; }
    bool reachable() const override { return controller() != nullptr; }

    // The last parameter, which asks for a fresh look, is ignored because the state is read
    // straight from the bus each time. A GUID with no node on the bus is still a success, with
    // nodeId left unset.
    IOReturn view(UInt64 guid, BusView& out, bool) override {
        fwsim::Controller* c = controller();
        if (c == nullptr) return kIOReturnNoDevice;
        fwsim::Bus& bus = c->bus();
        // Held for the whole snapshot, so the generation, node ids and reset time all belong to
        // the same bus state.
        std::lock_guard lock(bus.mutex());
        // The resets that are due by now have happened, whether or not a transaction went out since.
        bus.runDueEvents();
        fwsim::Node& computer = c->computerNode();
        out = BusView{};
        out.generation = bus.generation();
        out.localNodeId = computer.nodeId();
        if (const std::optional<UInt8> irm = bus.resourceManagerId()) out.resourceManagerId = fwsim::nodeIdOf(*irm);
        if (fwsim::Node* node = bus.nodeByGuid(guid)) {
            out.nodeId = node->nodeId();
            out.speed = static_cast<IOFWSpeed>(bus.pathSpeed(computer.physicalId(), node->physicalId()));
        }
        // A separate lookup from the one above, so the flag can be filled in even when that one
        // found no node and left the node id and speed at their defaults.
        if (fwsim::Node* known = bus.anyNodeByGuid(guid)) out.heldByOtherClient = known->heldByOtherClient();
        out.resetTimeUs = bus.lastResetUs();
        out.resetStatus = bus.resetStatus();
        return kIOReturnSuccess;
    }

    // A handle that is no longer live, or a network that is gone, gives kIOReturnNoDevice; a live
    // entry for which this controller has no GUID gives kIOReturnBadArgument. The guid is written
    // only on success.
    IOReturn guidOf(io_object_t device, UInt64& guid) override {
        const fwsim::EntryId entry = liveEntry(device);
        fwsim::Controller* c = controller();
        if (entry == fwsim::kNoEntry || c == nullptr) return kIOReturnNoDevice;
        const std::optional<UInt64> found = c->guidOf(entry);
        if (!found) return kIOReturnBadArgument;
        guid = *found;
        return kIOReturnSuccess;
    }

    // The return value says only whether the transaction could be issued; how it ended is in the
    // response. The request is taken by value because address fills in its source and destination.
    IOReturn execute(const Destination& to, fwsim::Request request, fwsim::Response& response) override {
        fwsim::Controller* c = controller();
        if (c == nullptr) return kIOReturnNoDevice;
        std::lock_guard lock(c->bus().mutex());
        if (const IOReturn addressed = address(*c, to, request); addressed != kIOReturnSuccess) return addressed;
        response = c->bus().execute(request);
        return kIOReturnSuccess;
    }

    // Addresses the request at once, so a command to a node that has left fails here and creates
    // no pending transaction. The id the bus returns is what Pending later completes or cancels.
    IOReturn submit(const Destination& to, fwsim::Request request,
                    std::unique_ptr<PendingTransaction>& pending) override {
        fwsim::Controller* c = controller();
        if (c == nullptr) return kIOReturnNoDevice;
        std::lock_guard lock(c->bus().mutex());
        if (const IOReturn addressed = address(*c, to, request); addressed != kIOReturnSuccess) return addressed;
        pending = std::make_unique<Pending>(shared_from_this(), to, c->bus().submit(request));
        return kIOReturnSuccess;
    }

    IOReturn reset() override {
        fwsim::Controller* c = controller();
        if (c == nullptr) return kIOReturnNoDevice;
        c->bus().reset();
        return kIOReturnSuccess;
    }

    // Returns 0 and registers nothing when the network is gone. The bus's reset report is dropped,
    // as the callback takes no arguments.
    std::size_t watchResets(std::function<void()> onReset) override {
        fwsim::Controller* c = controller();
        if (c == nullptr) return 0;
        return c->bus().addResetObserver([onReset = std::move(onReset)](const fwsim::ResetReport&) { onReset(); });
    }

    void unwatchResets(std::size_t id) override {
        if (fwsim::Controller* c = controller()) c->bus().removeResetObserver(id);
    }

    IOReturn mapSpace(UInt32 length, UInt8* store, SpaceWriteListener listener, SpaceMapping& out) override {
        fwsim::Controller* c = controller();
        if (c == nullptr) return kIOReturnNoDevice;
        std::lock_guard lock(c->bus().mutex());
        // The sink must exist before the call that yields its offset, so it starts at offset 0 and
        // gets the real one below.
        auto sink = std::make_shared<Sink>(std::move(listener), &c->computerNode());
        out.offset = c->computer().mapPseudoSpace(length, store, sink);
        sink->offset = out.offset;  // under the lock: nothing can have written into it yet
        return kIOReturnSuccess;
    }

    // Only the offset identifies a mapping here; mapSpace leaves the number and listener fields
    // unset.
    void unmapSpace(const SpaceMapping& mapping) override {
        if (fwsim::Controller* c = controller()) c->computer().unmapPseudoSpace(mapping.offset);
    }

private:
    // Fills the request's source and destination: a node-relative one goes to where the node is now.
    static IOReturn address(fwsim::Controller& c, const Destination& to, fwsim::Request& request) {
        fwsim::Bus& bus = c.bus();
        // Read anew each time because a bus reset can give the computer another node id.
        request.source = c.computerNode().nodeId();
        if (!to.toNode) {
            request.destination = to.nodeId;
            return kIOReturnSuccess;
        }
        // Resets already due must run before the lookup, or the destination could be a node id
        // from before the reset. The lock is left to the caller: execute and submit hold the bus
        // mutex here.
        bus.runDueEvents();
        fwsim::Node* node = bus.nodeByGuid(to.guid);
        if (node == nullptr) return kIOReturnNoDevice;
        request.destination = node->nodeId();
        return kIOReturnSuccess;
    }

    // Keeps the bus object alive through a shared pointer, but not the network, so run and
    // withdraw each look the controller up again.
    class Pending : public PendingTransaction {
    public:
        Pending(std::shared_ptr<LocalFireWireBus> bus, Destination to, UInt64 id)
            : m_bus(std::move(bus)), m_to(to), m_id(id) {}

        std::optional<fwsim::Response> run() override {
            fwsim::Controller* c = m_bus->controller();
            if (c == nullptr) return std::nullopt;
            // A node-relative command follows its node to the node id it has now.
            return c->bus().complete(m_id, [&](fwsim::Request& request) { address(*c, m_to, request); });
        }

        // With the network gone there is nothing left to cancel, so that counts as withdrawn;
        // otherwise the bus decides.
        bool withdraw() override {
            fwsim::Controller* c = m_bus->controller();
            return c == nullptr || c->bus().cancel(m_id);
        }

    private:
        std::shared_ptr<LocalFireWireBus> m_bus;
        Destination m_to;
        UInt64 m_id;
    };

    // What the computer's node calls after bytes landed in a space's store.
    struct Sink : fwsim::PseudoSpaceSink {
        Sink(SpaceWriteListener l, fwsim::Node* c) : listener(std::move(l)), computer(c) {}
        void written(fwsim::NodeId source, UInt64 address, UInt32 length) override {
            // Keeps the unsigned subtraction below from wrapping. With offset 0x1000, a write at
            // 0x1010 is reported at 0x10, and one at 0x0FF0 is ignored.
            if (address < offset) return;
            listener(source, static_cast<UInt32>(address - offset), length, computer->nodeId());
        }
        SpaceWriteListener listener;
        fwsim::Node* computer;
        UInt64 offset = 0;
    };

    UInt64 m_serial;
    std::size_t m_index;
};

}  // namespace

// Must hand out a shared pointer, since submit calls shared_from_this. Only the serial is taken
// from the network, so the bus does not keep it alive.
std::shared_ptr<FireWireBus> localFireWireBus(fwsim::Network& network, std::size_t controller) {
    return std::make_shared<LocalFireWireBus>(network.serial(), controller);
}

}  // namespace iokitsim
