// The daemon's answer to each request: one handler per request type, picked from one table. A handler gets the
// request's record already decoded (Messages.h) and answers with exactly one message; what a client may hold is
// checked against ServerLimits.h before anything is taken.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "PlatformClock.h"
#include "fwsim/daemon/ResourceLedger.h"
#include "fwsim/daemon/ServerLimits.h"
#include "fwsim/daemon/TransactionWire.h"
#include "fwsim/daemon/detail/ServerClient.h"
#include "fwsim/kernel/AsyncReceiver.h"
#include "fwsim/kernel/StreamDevice.h"
#include "fwsim/network/ComputerModel.h"

namespace fwsim::daemon {

using wire::MessageType;

namespace {

// The studio's name as Welcome carries it: cut to the field's bound at the start of a UTF-8 character.
std::string studioNameOnTheWire(const std::string& name) {
    // When the name fits, `end` is its length and the loop below does not run. Otherwise
    // `name[end]` is the first byte left out, and the loop steps back while that byte continues a
    // character. If the bound splits an "é" (0xC3 0xA9), `name[end]` is 0xA9, which masks to 0x80,
    // so `end` moves to the 0xC3, which masks to 0xC0, and the whole character is dropped.
    std::size_t end = std::min<std::size_t>(name.size(), wire::kMaxStudioName);
    while (end < name.size() && end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    return name.substr(0, end);
}

}  // namespace

// Takes a snapshot of the bus as the controller's own computer sees it: a node's speed is that of
// the path between it and the computer. It does not run due resets itself, so a caller that wants
// them counted runs them first, as `busView` does. `resets` is passed through as given.
wire::BusView busViewOf(Controller& controller, UInt64 resets) {
    Bus& bus = controller.bus();
    Node& computer = controller.computerNode();
    wire::BusView view;
    view.generation = bus.generation();
    view.localNodeId = computer.nodeId();
    // A bus may have no resource manager at the moment; the field then keeps the record's default.
    if (const auto irm = bus.resourceManagerId()) view.resourceManagerId = nodeIdOf(*irm);
    view.resetTimeUs = bus.lastResetUs();
    view.resetStatus = bus.resetStatus();
    view.resets = resets;
    for (Node* node : bus.nodes()) {
        // Nodes beyond the message's bound are left out without an error.
        if (view.nodes.size() == wire::kMaxBusNodes) break;
        view.nodes.push_back(wire::NodeView{
            node->guid(), node->nodeId(),
            static_cast<UInt8>(bus.pathSpeed(computer.physicalId(), node->physicalId())), node->heldByOtherClient()});
    }
    return view;
}

// The handlers are static and keep nothing between requests: what lasts goes into the client
// (connections, spaces, interests) or the server (the number counters, the ledger). `controller`
// and `connection` have already sent the refusal when they return null, so a handler must then
// return without answering again.
class SimServer::Requests::Handlers {
public:
    // One request being answered: whom to answer, and the server's state it may reach.
    struct Context {
        // Server and client are held by reference, so a Context is good only while its request is
        // being answered. Callbacks that live longer, such as interests and notification ports,
        // take the client's number and a weak pointer to the sink instead.
        SimServer& server;
        Client& client;
        UInt32 id;

        Network& network() const { return server.m_network; }
        void answer(MessageType type, std::vector<UInt8> payload) const { server.send(client, type, id, std::move(payload)); }
        void refuse(IOReturn status, const std::string& text) const { server.sendError(client, id, status, text); }
        void done(IOReturn status) const { answer(MessageType::Done, wire::encode(wire::DoneReply{status})); }
        // A list that is too long is refused whole, since a shortened one would look complete to
        // the client.
        void entries(const std::vector<EntryId>& found) const {
            if (found.size() > wire::kMaxRegistryEntries)
                return refuse(kIOReturnNoSpace, "more registry entries than one answer holds");
            answer(MessageType::RegistryEntries, wire::encode(wire::RegistryEntriesReply{found}));
        }
        // The controller, or null after refusing the request.
        Controller* controller(UInt32 index) const {
            // The index comes from the client, so it is checked before the network is asked for
            // the controller.
            if (index < network().controllerCount()) return &network().controller(index);
            refuse(kIOReturnNoDevice, "there is no controller " + std::to_string(index));
            return nullptr;
        }
        // The client's open connection, or null after refusing the request.
        Connection* connection(UInt32 number) const {
            // Only this client's connections are searched, so a number that belongs to another
            // client is refused like an unknown one. The pointer returned leads into the map and
            // must not be used once the connection is erased.
            const auto found = client.connections.find(number);
            if (found != client.connections.end()) return &found->second;
            refuse(kIOReturnBadArgument, "connection " + std::to_string(number) + " is not open on this client");
            return nullptr;
        }
    };

    static void hello(const Context& c, wire::Hello in) {
        // From here on `answer` lets the client's other requests through. A second Hello is not
        // refused: it replaces the name and gets another Welcome.
        c.client.greeted = true;
        c.client.name = in.client;
        c.server.say("client " + std::to_string(c.client.id) + " (" + in.client + ", process " +
                     std::to_string(c.client.pid) + ") joined");
        c.answer(MessageType::Welcome,
                 wire::encode(wire::Welcome{static_cast<UInt32>(c.network().controllerCount()),
                                            c.server.m_options.virtualTime, c.client.id,
                                            studioNameOnTheWire(c.server.m_options.studio)}));
    }

    static void transaction(const Context& c, wire::TransactionRequest in) {
        Controller* controller = c.controller(in.controller);
        if (controller == nullptr) return;
        Bus& bus = controller->bus();
        // The resets due by now come first, so a node addressed by its GUID is found where it is now.
        bus.runDueEvents();
        // Without a local node the id is 0 here, whereas `busInfo` reports kNoNode.
        const NodeId computer = bus.localNode() != nullptr ? bus.localNode()->nodeId() : NodeId{0};
        // These two are copied first because `in` is moved into `fromWire` below and must not be
        // read after that.
        const bool toNode = in.toNode;
        const UInt64 guid = in.guid;
        Request request = wire::fromWire(std::move(in), computer);
        Response response;
        if (toNode) {
            Node* node = bus.nodeByGuid(guid);
            if (node == nullptr) {
                // An unknown GUID is answered as a failed transaction, not as a refused request.
                // Nothing goes out on the bus, and the ledger is told nothing.
                response = Response::failure(kIOReturnNoDevice);
                return c.answer(MessageType::TransactionAnswer, wire::encode(wire::toWire(response)));
            }
            // A reset can give a node another id while its GUID stays the same, so the id is
            // filled in only now, just before the transaction runs.
            request.destination = node->nodeId();
        }
        response = bus.execute(request);
        // Failed transactions are handed over too; the ledger gets the response to judge by. The
        // destination is already the real node id, also where the client gave a GUID. Nothing that
        // could reset the bus may come between `execute` and this call, or the swap would be noted
        // in the wrong generation.
        c.server.m_ledger->note(c.client.id, controller->index(), request, response);
        c.answer(MessageType::TransactionAnswer, wire::encode(wire::toWire(response)));
    }

    static void busReset(const Context& c, wire::ControllerRequest in) {
        Controller* controller = c.controller(in.controller);
        if (controller == nullptr) return;
        controller->bus().reset();
        c.done(kIOReturnSuccess);
    }

    static void busInfo(const Context& c, wire::ControllerRequest in) {
        Controller* controller = c.controller(in.controller);
        if (controller == nullptr) return;
        Bus& bus = controller->bus();
        wire::BusInfoReply out;
        out.generation = bus.generation();
        // kNoNode tells the client that the computer has no place on the bus, which an ordinary id
        // could not.
        out.localNodeId = bus.localNode() != nullptr ? bus.localNode()->nodeId() : NodeId{wire::kNoNode};
        if (const auto irm = bus.resourceManagerId()) out.resourceManagerId = nodeIdOf(*irm);
        out.selfIds = bus.selfIds();
        c.answer(MessageType::BusInfoAnswer, wire::encode(out));
    }

    static void busView(const Context& c, wire::ControllerRequest in) {
        Controller* controller = c.controller(in.controller);
        if (controller == nullptr) return;
        // The resets that are due by now have happened, whether or not a transaction went out since.
        controller->bus().runDueEvents();
        c.answer(MessageType::BusViewAnswer, wire::encode(busViewOf(*controller, c.server.m_resets)));
    }

    static void subscribe(const Context& c, wire::NoPayload) {
        c.client.subscribed = true;
        c.done(kIOReturnSuccess);
    }

    static void serviceOpen(const Context& c, wire::ServiceOpenRequest in) {
        // Checked before the service is looked up, so a client at the bound is refused whatever it
        // asks to open. With 63 connections open one more is granted; with 64 none is.
        if (c.client.connections.size() >= kMaxConnectionsPerClient) {
            return c.refuse(kIOReturnNoResources, "refused: this client already has " +
                                                      std::to_string(kMaxConnectionsPerClient) +
                                                      " user-client connections open, the most one client may hold");
        }
        std::shared_ptr<KernelService> service;
        // A non-zero entry names the service directly; 0 means that the controller and the kind of
        // service name it instead.
        if (in.entry != 0) {
            // As IOServiceOpen answers: an entry that is gone is no device; one that is there without a kernel
            // service cannot be opened.
            Registry& registry = c.network().registry();
            if (!registry.exists(in.entry)) return c.refuse(kIOReturnNoDevice, "there is no such registry entry");
            service = registry.kernelService(in.entry);
            if (!service) return c.refuse(kIOReturnUnsupported, "the entry has no kernel service");
        } else {
            Controller* controller = c.controller(in.controller);
            if (controller == nullptr) return;
            // Any kind other than StreamDevice leads to the controller's asynchronous receiver.
            service = c.network().registry().kernelService(in.service == wire::ServiceKind::StreamDevice
                                                               ? controller->streamDeviceEntry()
                                                               : controller->asyncReceiverEntry());
            if (!service) return c.refuse(kIOReturnNoDevice, "the service is not published");
        }
        Connection connection;
        // The connection shares ownership of the service, so later calls have something to
        // dispatch to even if the registry lets go of it.
        connection.service = service;
        const IOReturn status = service->newUserClient(in.type, connection.client);
        wire::ServiceOpenedReply out{status, 0};
        if (status == kIOReturnSuccess && connection.client) {
            // The counter belongs to the server, not the client, so connections of different
            // clients get different numbers. A failed open uses none up.
            out.connection = c.server.m_nextConnection++;
            c.client.connections.emplace(out.connection, std::move(connection));
        } else if (status == kIOReturnSuccess) {
            // Success without a user client would leave later calls nothing to work on, so it is
            // reported as an error. As with any status `newUserClient` returns, the failure
            // travels in the ServiceOpened answer, with connection number 0, and not as a refusal.
            out.status = kIOReturnError;
        }
        c.answer(MessageType::ServiceOpened, wire::encode(out));
    }

    static void serviceCall(const Context& c, wire::ServiceCallRequest in) {
        Connection* connection = c.connection(in.connection);
        if (connection == nullptr) return;
        KernelCall call;
        call.selector = in.selector;
        call.kind = static_cast<CallKind>(in.kind);
        call.scalarsIn = in.scalarsIn;
        call.structIn = in.structIn;
        call.scalarsOutCount = in.scalarsOutCount;
        call.structOutCapacity = in.structOutCapacity;
        detail::ConnectionMemory& memory = *connection->memory;
        // The caller's memory is on the other side of the socket, so the call works on the
        // connection's copy: what the client sent is taken in before the dispatch, and `giveBack`
        // must follow it, because the reply below sends `in.memory` back.
        memory.takeIn(in.memory);
        call.status = connection->service->dispatch(*connection->client, call, memory);
        memory.giveBack(in.memory);
        // Recorded before the cut below, so the service's record gets the outputs at full length,
        // together with the status.
        if (c.server.m_network.keepsLogs()) connection->service->record(call);
        // Never more than the caller can hold.
        if (call.scalarsOut.size() > in.scalarsOutCount) call.scalarsOut.resize(in.scalarsOutCount);
        if (call.structOut.size() > in.structOutCapacity) call.structOut.resize(in.structOutCapacity);
        c.answer(MessageType::ServiceAnswer,
                 wire::encode(wire::ServiceCallReply{call.status, call.scalarsOut, call.structOut, in.memory}));
    }

    static void serviceClose(const Context& c, wire::ServiceCloseRequest in) {
        Connection* connection = c.connection(in.connection);
        if (connection == nullptr) return;
        // The user client is closed while the connection still owns it. The erase then destroys
        // the connection, and `connection` points to nothing from there on.
        connection->client->clientClose();
        c.client.connections.erase(in.connection);
        c.done(kIOReturnSuccess);
    }

    static void servicePort(const Context& c, wire::ServicePortRequest in) {
        Connection* connection = c.connection(in.connection);
        if (connection == nullptr) return;
        // The reporter carries the client's number, the connection's number and the client's
        // reference, so a report can find its way back later without this request. It holds the
        // connection's memory only weakly, so a port the user client keeps does not keep that
        // memory alive.
        const IOReturn status = connection->client->setReferencedNotificationPort(
            in.type, in.reference,
            std::make_shared<Reporter>(c.server.m_sink, c.client.id, in.connection, in.reference, connection->memory));
        c.done(status);
    }

    static void advanceTime(const Context& c, wire::AdvanceTimeRequest in) {
        if (!c.server.m_options.virtualTime) return c.refuse(kIOReturnNotPrivileged, "the daemon runs on real time");
        // Widened before multiplying: 5,000,000 ms are 5,000,000,000 us, more than 32 bits can
        // hold.
        platform::Clock::advanceUs(UInt64{in.milliseconds} * 1000);
        // What fell due in the skipped time is run before the answer goes out, so the client finds
        // it done when it reads Done.
        c.server.runDueEvents();
        c.done(kIOReturnSuccess);
    }

    static void registryMatching(const Context& c, wire::RegistryNameQuery in) {
        c.entries(c.network().registry().matching(in.name));
    }

    static void registryClassChain(const Context& c, wire::RegistryEntryQuery in) {
        std::vector<std::string> chain = c.network().registry().classChain(in.entry);
        // Unlike a list of entries, a chain that is too long is cut at its end and still answered.
        if (chain.size() > wire::kMaxClassChain) chain.resize(wire::kMaxClassChain);
        c.answer(MessageType::RegistryTexts, wire::encode(wire::RegistryTextsReply{chain}));
    }

    static void registryParent(const Context& c, wire::RegistryEntryQuery in) {
        const EntryId up = c.network().registry().parent(in.entry, in.name);
        // An entry without a parent gives an empty list, not an error, so the client reads the
        // answer as it reads that of `registryChildren`.
        c.entries(up == kNoEntry ? std::vector<EntryId>{} : std::vector<EntryId>{up});
    }

    static void registryChildren(const Context& c, wire::RegistryEntryQuery in) {
        c.entries(c.network().registry().children(in.entry, in.name));
    }

    static void registryProperty(const Context& c, wire::RegistryEntryQuery in) {
        wire::RegistryPropertyReply out;
        if (const std::optional<Property> property = c.network().registry().property(in.entry, in.name)) {
            // A property that is too large is refused whole, never cut. One that does not exist
            // skips this block and is answered with `found` unset.
            if (property->data.size() > wire::kMaxPropertyBytes || property->text.size() > wire::kMaxPropertyBytes)
                return c.refuse(kIOReturnNoSpace, "the property is too large to send");
            out.found = true;
            out.kind = static_cast<UInt8>(property->kind);
            out.number = property->number;
            out.bits = property->bits;
            out.data = property->data;
            out.text = property->text;
        }
        c.answer(MessageType::RegistryPropertyAnswer, wire::encode(out));
    }

    static void registryInterest(const Context& c, wire::RegistryEntryQuery in) {
        Registry& registry = c.network().registry();
        if (!registry.exists(in.entry)) return c.refuse(kIOReturnNoDevice, "there is no such registry entry");
        // One stream of messages per entry and client: asking again changes nothing.
        if (c.client.interests.count(in.entry) != 0) return c.done(kIOReturnSuccess);
        // Entries terminated since hear nothing more: their interests end and no longer count.
        for (auto it = c.client.interests.begin(); it != c.client.interests.end();) {
            // The iterator moves on only for entries that still exist; for the others `erase`
            // returns the next one. The registry's side is removed first, since the handle it
            // needs is stored in the element being erased.
            if (registry.exists(it->first)) {
                ++it;
                continue;
            }
            registry.removeInterest(it->second);
            it = c.client.interests.erase(it);
        }
        // Counted after the clean-up: a client with 1024 interests, 3 of them on terminated
        // entries, is down to 1021 here and gets its new one.
        if (c.client.interests.size() >= kMaxInterestsPerClient) {
            return c.refuse(kIOReturnNoResources, "refused: this client already watches " +
                                                      std::to_string(kMaxInterestsPerClient) +
                                                      " registry entries, the most one client may watch");
        }
        // The callback stays in the registry and may run long after this request, so it captures
        // no reference to the context, the client or the server.
        const std::weak_ptr<ReportSink> sink = c.server.m_sink;
        const UInt32 clientId = c.client.id;
        c.client.interests[in.entry] = registry.addInterest(in.entry, [sink, clientId](EntryId entry, UInt32 type) {
            const std::shared_ptr<ReportSink> alive = sink.lock();
            // The sink can outlive the server, in which case its `server` is null; both cases drop
            // the event.
            if (!alive || alive->server == nullptr) return;
            alive->server->deliver(clientId, MessageType::InterestEvent,
                                   wire::encode(wire::InterestEventMessage{entry, type}));
        });
        c.done(kIOReturnSuccess);
    }

    static void pseudoSpaceMap(const Context& c, wire::PseudoSpaceMapRequest in) {
        Controller* controller = c.controller(in.controller);
        if (controller == nullptr) return;
        if (c.client.spaces.size() >= kMaxSpacesPerClient) {
            return c.refuse(kIOReturnNoResources, "refused: this client already has " +
                                                      std::to_string(kMaxSpacesPerClient) +
                                                      " pseudo address spaces, the most one client may map");
        }
        // Reaching the bound exactly is allowed: with 1,000,000 bytes mapped, a space of 48,576
        // makes 1,048,576 and is granted, while 48,577 is refused. The check comes before the
        // store is allocated, so a huge length costs no memory.
        if (c.client.spaceBytes + in.length > kMaxSpaceBytesPerClient) {
            return c.refuse(kIOReturnNoResources,
                            "refused: a space of " + std::to_string(in.length) + " bytes would take this client's " +
                                "pseudo address spaces beyond " + std::to_string(kMaxSpaceBytesPerClient) +
                                " bytes, the most one client may map");
        }
        PseudoSpace space;
        space.controller = controller;
        // The computer is given a bare pointer to these bytes below, so the vector must not be
        // resized while the space is mapped. Moving `space` into the client's map moves only the
        // shared pointer; the bytes stay where they are.
        space.store = std::make_shared<std::vector<UInt8>>(in.length);
        // Taken before mapping, because the sink must know the number its events will carry. The
        // offset is known only once the space is mapped, so it is set on the sink afterwards.
        const UInt32 number = c.server.m_nextSpace++;
        auto sink = std::make_shared<SpaceSink>(c.server.m_sink, c.client.id, number, space.store);
        space.offset = controller->computer().mapPseudoSpace(in.length, space.store->data(), sink);
        sink->setOffset(space.offset);  // under the lock: nothing can have written into it yet
        const wire::PseudoSpaceMappedReply out{kIOReturnSuccess, number, controller->computerNode().nodeId(),
                                               space.offset};
        c.client.spaces.emplace(number, std::move(space));
        // The sum grows by the length of the store, and `pseudoSpaceUnmap` takes off the store's
        // size, which is the same figure.
        c.client.spaceBytes += in.length;
        c.answer(MessageType::PseudoSpaceMapped, wire::encode(out));
    }

    static void pseudoSpaceUnmap(const Context& c, wire::PseudoSpaceUnmapRequest in) {
        const auto found = c.client.spaces.find(in.space);
        if (found == c.client.spaces.end())
            return c.refuse(kIOReturnBadArgument, "space " + std::to_string(in.space) + " is not mapped by this client");
        // Unmapped first, while the client's entry still holds the store the computer was given.
        // The size is read next, and only then is the entry erased.
        found->second.controller->computer().unmapPseudoSpace(found->second.offset);
        c.client.spaceBytes -= found->second.store->size();
        c.client.spaces.erase(found);
        c.done(kIOReturnSuccess);
    }

    static void fireWireTarget(const Context& c, wire::FireWireTargetQuery in) {
        wire::FireWireTargetReply out;
        // An entry that leads to no FireWire target is answered with `found` unset, not refused.
        if (const std::optional<Network::FireWireTarget> target = c.network().fireWireTarget(in.entry)) {
            out.found = true;
            out.controller = static_cast<UInt32>(target->controller->index());
            out.hasNode = target->nodeGuid.has_value();
            // A target without a node sends 0, so the client must look at `hasNode` before it uses
            // the GUID.
            out.guid = target->nodeGuid.value_or(0);
            out.localNode = c.network().registry().conformsTo(in.entry, "IOFireWireLocalNode");
        }
        c.answer(MessageType::FireWireTargetAnswer, wire::encode(out));
    }

    // A handler of a request's decoded record.
    template <typename Record, void (*Answer)(const Context&, Record)>
    static void decoded(const Context& c, const std::vector<UInt8>& payload) {
        // The wrapper gives handlers of different records one signature, so that they fit into one
        // table. The record is passed by value, which lets a handler move out of it, as
        // `transaction` does.
        Answer(c, wire::decode<Record>(payload));
    }

private:
    // A user client's notification port on the far side of the socket: each report goes to the client that gave
    // the port, as an AsyncReport event, while that client and this server last.
    class Reporter : public AsyncReporter {
    public:
        Reporter(std::weak_ptr<ReportSink> sink, UInt32 clientId, UInt32 connection, UInt32 reference,
                 std::weak_ptr<detail::ConnectionMemory> memory)
            : m_sink(std::move(sink)),
              m_clientId(clientId),
              m_connection(connection),
              m_reference(reference),
              m_memory(std::move(memory)) {}

        void report(UInt32 callback, UInt32 refcon, IOReturn result, const std::vector<UInt32>& args) override {
            const std::shared_ptr<ReportSink> sink = m_sink.lock();
            // A report that comes after the server is gone is dropped without a trace, as nobody
            // is left to send it.
            if (!sink || sink->server == nullptr) return;
            wire::AsyncReportEvent event{m_connection, callback, refcon, result, args, m_reference, {}};
            // Arguments beyond what the message may carry are dropped, and the report still goes
            // out.
            if (event.args.size() > wire::kMaxScalars) event.args.resize(wire::kMaxScalars);
            // What was written into the connection's memory travels with the report, so the client
            // has it when its callback runs. If the connection is already gone, the event goes
            // without memory.
            if (const auto memory = m_memory.lock()) event.memory = memory->takeWritten();
            sink->server->deliver(m_clientId, MessageType::AsyncReport, wire::encode(event));
        }

    private:
        std::weak_ptr<ReportSink> m_sink;
        UInt32 m_clientId;
        UInt32 m_connection;
        UInt32 m_reference;
        std::weak_ptr<detail::ConnectionMemory> m_memory;
    };

    // A pseudo address space of a client on the far side of the socket: what lands in it goes to that client.
    class SpaceSink : public PseudoSpaceSink {
    public:
        // The sink shares ownership of the store, so `written` can read it for as long as the sink
        // itself exists.
        SpaceSink(std::weak_ptr<ReportSink> sink, UInt32 clientId, UInt32 space, std::shared_ptr<std::vector<UInt8>> store)
            : m_sink(std::move(sink)), m_clientId(clientId), m_space(space), m_store(std::move(store)) {}

        void setOffset(UInt64 offset) { m_offset = offset; }

        // Only the place and length of a write are passed in; the bytes are read from the store,
        // so they must be there before this is called. They are copied into the event, and a later
        // write to the same place does not change it.
        void written(NodeId source, UInt64 address, UInt32 length) override {
            const std::shared_ptr<ReportSink> sink = m_sink.lock();
            if (!sink || sink->server == nullptr || address < m_offset) return;
            const UInt64 at = address - m_offset;
            // Only a write that lies wholly inside the space is reported. With the offset at
            // 0x1000 and a store of 16 bytes, 4 bytes at 0x100C give `at` 12 and end at 16, which
            // is delivered; 5 bytes would end at 17 and are dropped.
            if (at + length > m_store->size()) return;
            const auto begin = m_store->begin() + static_cast<std::ptrdiff_t>(at);
            sink->server->deliver(m_clientId, MessageType::PseudoSpaceWrite,
                                  wire::encode(wire::PseudoSpaceWriteEvent{m_space, source, static_cast<UInt32>(at),
                                                                            std::vector<UInt8>(begin, begin + length)}));
        }

    private:
        std::weak_ptr<ReportSink> m_sink;
        UInt32 m_clientId;
        UInt32 m_space;
        UInt64 m_offset = 0;
        std::shared_ptr<std::vector<UInt8>> m_store;
    };
};

void SimServer::Requests::answer(SimServer& server, Client& client, const wire::Message& request) {
    using H = Handlers;
    // Pairs a request's type with its decoding wrapper. A new request needs a row in the table
    // below, or it is refused as no request.
    struct Row {
        MessageType type;
        void (*handle)(const H::Context&, const std::vector<UInt8>& payload);
    };
    // Every request the daemon answers, with the record its payload carries; any other type is not a request.
    static constexpr Row kRequests[] = {
        {MessageType::Hello, &H::decoded<wire::Hello, &H::hello>},
        {MessageType::Transaction, &H::decoded<wire::TransactionRequest, &H::transaction>},
        {MessageType::BusReset, &H::decoded<wire::ControllerRequest, &H::busReset>},
        {MessageType::BusInfo, &H::decoded<wire::ControllerRequest, &H::busInfo>},
        {MessageType::BusView, &H::decoded<wire::ControllerRequest, &H::busView>},
        {MessageType::Subscribe, &H::decoded<wire::NoPayload, &H::subscribe>},
        {MessageType::ServiceOpen, &H::decoded<wire::ServiceOpenRequest, &H::serviceOpen>},
        {MessageType::ServiceCall, &H::decoded<wire::ServiceCallRequest, &H::serviceCall>},
        {MessageType::ServiceClose, &H::decoded<wire::ServiceCloseRequest, &H::serviceClose>},
        {MessageType::ServicePort, &H::decoded<wire::ServicePortRequest, &H::servicePort>},
        {MessageType::AdvanceTime, &H::decoded<wire::AdvanceTimeRequest, &H::advanceTime>},
        {MessageType::RegistryMatching, &H::decoded<wire::RegistryNameQuery, &H::registryMatching>},
        {MessageType::RegistryClassChain, &H::decoded<wire::RegistryEntryQuery, &H::registryClassChain>},
        {MessageType::RegistryParent, &H::decoded<wire::RegistryEntryQuery, &H::registryParent>},
        {MessageType::RegistryChildren, &H::decoded<wire::RegistryEntryQuery, &H::registryChildren>},
        {MessageType::RegistryProperty, &H::decoded<wire::RegistryEntryQuery, &H::registryProperty>},
        {MessageType::RegistryInterest, &H::decoded<wire::RegistryEntryQuery, &H::registryInterest>},
        {MessageType::PseudoSpaceMap, &H::decoded<wire::PseudoSpaceMapRequest, &H::pseudoSpaceMap>},
        {MessageType::PseudoSpaceUnmap, &H::decoded<wire::PseudoSpaceUnmapRequest, &H::pseudoSpaceUnmap>},
        {MessageType::FireWireTarget, &H::decoded<wire::FireWireTargetQuery, &H::fireWireTarget>},
    };
    const H::Context context{server, client, request.id};
    // Checked before the table is searched, so a client that has not said Hello learns nothing
    // about which types exist: each one but Hello gets the same refusal, and its payload is not
    // decoded.
    if (!client.greeted && request.type != MessageType::Hello)
        return context.refuse(kIOReturnNotOpen, "say Hello first");
    const auto found = std::find_if(std::begin(kRequests), std::end(kRequests),
                                    [&](const Row& row) { return row.type == request.type; });
    // Reached by a type that has no row, such as that of an answer or an event.
    if (found == std::end(kRequests)) {
        return context.refuse(kIOReturnUnsupported,
                              std::string("a ") + wire::messageTypeName(request.type) + " is not a request");
    }
    found->handle(context, request.payload);
}

}  // namespace fwsim::daemon
