// A bus of the simulator daemon's network, through the process's link. A transaction is one request and one
// answer on the socket: a node-relative one names its node by GUID and the daemon sends it wherever the node is.
// The look at the bus that the getters and a command's submit need is the link's, which each reset event renews
// (RemoteLink::busView), so it costs no request.
#include "FireWireBus.h"
#include "IOObjectTable.h"
#include "RemoteLink.h"
#include "fwsim/daemon/TransactionWire.h"

namespace iokitsim {

namespace {

using fwsim::daemon::SimClient;

class RemoteFireWireBus : public FireWireBus, public std::enable_shared_from_this<RemoteFireWireBus> {
public:
    RemoteFireWireBus(RemoteLink& link, UInt32 controller) : m_link(link), m_controller(controller) {}

    // Opens held by the devices of the daemon's network, apart from those of any network of this process.
    UInt64 openScope() const override { return ~UInt64{0}; }

    bool reachable() const override { return m_link.connected(); }

    IOReturn view(UInt64 guid, BusView& out, bool fresh) override {
        return m_link.busView(
            m_controller,
            [&](const fwsim::wire::BusView& bus) {
                out = BusView{};
                out.generation = bus.generation;
                out.localNodeId = bus.localNodeId;
                if (bus.resourceManagerId != fwsim::wire::kNoNode) out.resourceManagerId = bus.resourceManagerId;
                for (const fwsim::wire::NodeView& node : bus.nodes) {
                    if (node.guid != guid) continue;
                    if (node.nodeId != fwsim::wire::kNoNode) out.nodeId = node.nodeId;
                    out.speed = static_cast<IOFWSpeed>(node.speed);
                    out.heldByOtherClient = node.heldByOtherClient;
                }
                out.resetTimeUs = bus.resetTimeUs;
                out.resetStatus = bus.resetStatus;
            },
            fresh);
    }

    IOReturn guidOf(io_object_t device, UInt64& guid) override {
        const fwsim::EntryId entry = ObjectTable::instance().entryOf(device);
        if (entry == fwsim::kNoEntry) return kIOReturnNoDevice;
        fwsim::wire::FireWireTargetReply target;
        const IOReturn status = m_link.call([&](SimClient& client) { target = client.fireWireTarget(entry); });
        if (status != kIOReturnSuccess) return status;
        if (!target.found) return kIOReturnNoDevice;
        if (!target.hasNode || target.controller != m_controller) return kIOReturnBadArgument;
        guid = target.guid;
        return kIOReturnSuccess;
    }

    IOReturn execute(const Destination& to, fwsim::Request request, fwsim::Response& response) override {
        // No node takes a block beyond max_rec 14, and the message could not carry it.
        if (request.data.size() > fwsim::wire::kMaxBlockBytes || request.length > fwsim::wire::kMaxBlockBytes) {
            response = fwsim::Response::failure(kIOFireWireTypeError);
            return kIOReturnSuccess;
        }
        fwsim::wire::TransactionRequest out = fwsim::wire::toWire(request, m_controller);
        out.toNode = to.toNode;
        out.guid = to.guid;
        out.destination = to.toNode ? fwsim::wire::kNoNode : to.nodeId;
        fwsim::wire::TransactionReply reply;
        const IOReturn status = m_link.call([&](SimClient& client) { reply = client.transaction(out); });
        if (status != kIOReturnSuccess) return status;
        // The daemon answers a node-relative transaction to a node that left with kIOReturnNoDevice, as a bus of
        // this process does before the transaction.
        if (to.toNode && reply.status == kIOReturnNoDevice) return kIOReturnNoDevice;
        response = fwsim::wire::fromWire(std::move(reply));
        return kIOReturnSuccess;
    }

    IOReturn submit(const Destination& to, fwsim::Request request,
                    std::unique_ptr<PendingTransaction>& pending) override {
        if (to.toNode) {
            BusView now;
            if (const IOReturn status = view(to.guid, now, false); status != kIOReturnSuccess) return status;
            if (!now.nodeId) return kIOReturnNoDevice;
        }
        pending = std::make_unique<Pending>(shared_from_this(), to, std::move(request));
        return kIOReturnSuccess;
    }

    IOReturn reset() override {
        return m_link.call([&](SimClient& client) { client.resetBus(m_controller); });
    }

    std::size_t watchResets(std::function<void()> onReset) override {
        return m_link.addResetListener(
            [controller = m_controller, onReset = std::move(onReset)](const fwsim::wire::ResetEvent& event) {
                if (event.controller == controller) onReset();
            });
    }

    void unwatchResets(std::size_t id) override {
        m_link.removeListener(id);
    }

    IOReturn mapSpace(UInt32 length, UInt8* store, SpaceWriteListener listener, SpaceMapping& out) override {
        fwsim::wire::PseudoSpaceMappedReply mapped;
        const IOReturn status =
            m_link.call([&](SimClient& client) { mapped = client.mapPseudoSpace(length, m_controller); });
        if (status != kIOReturnSuccess) return status;
        if (mapped.status != kIOReturnSuccess) return mapped.status;
        out.number = mapped.space;
        out.offset = mapped.offset;
        // What nodes write lands in the store before the listener runs, as on a bus of this process.
        out.listener = m_link.addSpaceWriteListener(
            mapped.space, [store, length, nodeId = mapped.nodeId,
                           listener = std::move(listener)](const fwsim::wire::PseudoSpaceWriteEvent& write) {
                if (UInt64{write.at} + write.bytes.size() > length) return;
                std::copy(write.bytes.begin(), write.bytes.end(), store + write.at);
                listener(write.source, write.at, static_cast<UInt32>(write.bytes.size()), nodeId);
            });
        return kIOReturnSuccess;
    }

    void unmapSpace(const SpaceMapping& mapping) override {
        m_link.removeListener(mapping.listener);
        m_link.call([&](SimClient& client) { client.unmapPseudoSpace(mapping.number); });
    }

private:
    // Held in the command until its completion runs; then it goes out with the generation it carries, so a reset
    // in between fails a fail-on-reset command there as on the bus.
    class Pending : public PendingTransaction {
    public:
        Pending(std::shared_ptr<RemoteFireWireBus> bus, Destination to, fwsim::Request request)
            : m_bus(std::move(bus)), m_to(to), m_request(std::move(request)) {}

        std::optional<fwsim::Response> run() override {
            fwsim::Response response;
            const IOReturn status = m_bus->execute(m_to, m_request, response);
            if (status != kIOReturnSuccess) return fwsim::Response::failure(status);
            return response;
        }

        bool withdraw() override { return true; }

    private:
        std::shared_ptr<RemoteFireWireBus> m_bus;
        Destination m_to;
        fwsim::Request m_request;
    };

    RemoteLink& m_link;
    UInt32 m_controller;
};

}  // namespace

std::shared_ptr<FireWireBus> remoteFireWireBus(RemoteLink& link, UInt32 controller) {
    return std::make_shared<RemoteFireWireBus>(link, controller);
}

}  // namespace iokitsim
