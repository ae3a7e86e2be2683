#include "fwsim/daemon/SimServer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "PlatformClock.h"
#include "fwsim/daemon/Messages.h"
#include "fwsim/daemon/TransactionWire.h"
#include "fwsim/kernel/AsyncReceiver.h"
#include "fwsim/kernel/KernelService.h"
#include "fwsim/kernel/StreamDevice.h"
#include "fwsim/network/ComputerModel.h"

namespace fwsim::daemon {

namespace {

constexpr std::size_t kMaxClients = 64;
// A client that lets this much of its answers pile up unread is dropped rather than let grow the daemon.
constexpr std::size_t kMaxPendingOutput = 4 * 1024 * 1024;

std::string errnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

// The caller's memory a connection's service reaches: the regions its calls brought, kept between calls, since a
// service may write into them later (a queued read that completes) and may keep the memory it was given. An
// address the kept regions do not hold whole is one the kernel cannot reach. What the service writes is marked,
// and goes back to the caller with the next answer or report.
class ConnectionMemory : public UserMemory {
public:
    // Takes in a call's regions; older copies they overlap are dropped (the caller maps each address once).
    void takeIn(const std::vector<wire::MemoryRegion>& regions) {
        for (const wire::MemoryRegion& region : regions) {
            const UInt64 end = UInt64{region.address} + region.bytes.size();
            m_kept.erase(std::remove_if(m_kept.begin(), m_kept.end(),
                                        [&](const Kept& kept) {
                                            const UInt64 keptEnd = UInt64{kept.region.address} + kept.region.bytes.size();
                                            return kept.region.address < end && region.address < keptEnd;
                                        }),
                         m_kept.end());
            m_kept.push_back(Kept{region, false});
        }
        // Regions the caller no longer sends are dropped oldest first, so a long-lived connection stays bounded.
        constexpr std::size_t kMaxKept = 4 * wire::kMaxMemoryRegions;
        if (m_kept.size() > kMaxKept) m_kept.erase(m_kept.begin(), m_kept.end() - kMaxKept);
    }

    // The call's regions as they are now; they need not come back in a report.
    void giveBack(std::vector<wire::MemoryRegion>& regions) {
        for (wire::MemoryRegion& region : regions) {
            for (Kept& kept : m_kept) {
                if (kept.region.address == region.address && kept.region.bytes.size() == region.bytes.size()) {
                    region.bytes = kept.region.bytes;
                    kept.written = false;
                }
            }
        }
    }

    // The regions written since they last went back, within the bounds of one message; the rest wait.
    std::vector<wire::MemoryRegion> takeWritten() {
        std::vector<wire::MemoryRegion> out;
        std::size_t bytes = 0;
        for (Kept& kept : m_kept) {
            if (!kept.written || out.size() == wire::kMaxMemoryRegions ||
                bytes + kept.region.bytes.size() > wire::kMaxMemoryBytes)
                continue;
            bytes += kept.region.bytes.size();
            out.push_back(kept.region);
            kept.written = false;
        }
        return out;
    }

    bool read(UInt32 address, UInt32 size, std::vector<UInt8>& out) const override {
        const std::size_t index = holding(address, size);
        if (index == kNone) return false;
        const wire::MemoryRegion& region = m_kept[index].region;
        const auto at = region.bytes.begin() + (address - region.address);
        out.assign(at, at + size);
        return true;
    }

    bool write(UInt32 address, const UInt8* data, UInt32 size) override {
        const std::size_t index = holding(address, size);
        if (index == kNone) return false;
        wire::MemoryRegion& region = m_kept[index].region;
        std::copy(data, data + size, region.bytes.begin() + (address - region.address));
        m_kept[index].written = true;
        return true;
    }

private:
    static constexpr std::size_t kNone = ~std::size_t{0};
    struct Kept {
        wire::MemoryRegion region;
        bool written = false;
    };

    std::size_t holding(UInt32 address, UInt32 size) const {
        for (std::size_t i = 0; i < m_kept.size(); ++i) {
            const wire::MemoryRegion& region = m_kept[i].region;
            if (address >= region.address && UInt64{address} + size <= UInt64{region.address} + region.bytes.size()) {
                return i;
            }
        }
        return kNone;
    }

    std::vector<Kept> m_kept;
};

// The folder must be the caller's own and closed to everyone else; it is made so when missing, never changed
// when it exists.
std::string prepareFolder(const std::string& folder) {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errnoText("cannot make the folder " + folder);
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0) return errnoText("cannot inspect the folder " + folder);
    if (!S_ISDIR(info.st_mode)) return "the socket folder " + folder + " is not a folder (or is a link)";
    if (info.st_uid != geteuid()) return "the socket folder " + folder + " belongs to another user";
    if ((info.st_mode & 077) != 0) return "the socket folder " + folder + " is open to others (it must be mode 0700)";
    return {};
}

}  // namespace

// A user client's notification port on the far side of the socket: each report goes to the client that gave
// the port, as an AsyncReport event, while that client and this server last.
class SocketReporter : public AsyncReporter {
public:
    SocketReporter(std::weak_ptr<SimServer::ReportSink> sink, UInt32 clientId, UInt32 connection, UInt32 reference,
                   std::weak_ptr<ConnectionMemory> memory)
        : m_sink(std::move(sink)),
          m_clientId(clientId),
          m_connection(connection),
          m_reference(reference),
          m_memory(std::move(memory)) {}

    void report(UInt32 callback, UInt32 refcon, IOReturn result, const std::vector<UInt32>& args) override {
        const std::shared_ptr<SimServer::ReportSink> sink = m_sink.lock();
        if (!sink || sink->server == nullptr) return;
        wire::AsyncReportEvent event{m_connection, callback, refcon, result, args, m_reference, {}};
        if (event.args.size() > wire::kMaxScalars) event.args.resize(wire::kMaxScalars);
        if (const std::shared_ptr<ConnectionMemory> memory = m_memory.lock()) event.memory = memory->takeWritten();
        sink->server->deliver(m_clientId, wire::MessageType::AsyncReport, wire::encode(event));
    }

private:
    std::weak_ptr<SimServer::ReportSink> m_sink;
    UInt32 m_clientId;
    UInt32 m_connection;
    UInt32 m_reference;
    std::weak_ptr<ConnectionMemory> m_memory;
};

// A pseudo address space of a client on the far side of the socket: what lands in it goes to that client.
class SocketSpaceSink : public PseudoSpaceSink {
public:
    SocketSpaceSink(std::weak_ptr<SimServer::ReportSink> sink, UInt32 clientId, UInt32 space,
                    std::shared_ptr<std::vector<UInt8>> store)
        : m_sink(std::move(sink)), m_clientId(clientId), m_space(space), m_store(std::move(store)) {}

    void setOffset(UInt64 offset) { m_offset = offset; }

    void written(NodeId source, UInt64 address, UInt32 length) override {
        const std::shared_ptr<SimServer::ReportSink> sink = m_sink.lock();
        if (!sink || sink->server == nullptr || address < m_offset) return;
        const UInt64 at = address - m_offset;
        if (at + length > m_store->size()) return;
        const auto begin = m_store->begin() + static_cast<std::ptrdiff_t>(at);
        sink->server->deliver(m_clientId, wire::MessageType::PseudoSpaceWrite,
                              wire::encode(wire::PseudoSpaceWriteEvent{m_space, source, static_cast<UInt32>(at),
                                                                        std::vector<UInt8>(begin, begin + length)}));
    }

private:
    std::weak_ptr<SimServer::ReportSink> m_sink;
    UInt32 m_clientId;
    UInt32 m_space;
    UInt64 m_offset = 0;
    std::shared_ptr<std::vector<UInt8>> m_store;
};

std::string defaultSocketPath() {
    if (const char* named = std::getenv(kSocketVariable); named != nullptr && *named != '\0') return named;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/') {
        return std::string(runtime) + "/tarn/simd.sock";
    }
    return "/tmp/tarn-simd-" + std::to_string(geteuid()) + "/simd.sock";
}

struct SimServer::Connection {
    std::shared_ptr<KernelService> service;
    std::unique_ptr<UserClient> client;
    std::shared_ptr<ConnectionMemory> memory = std::make_shared<ConnectionMemory>();
};

struct SimServer::PseudoSpace {
    Controller* controller = nullptr;
    UInt64 offset = 0;
    std::shared_ptr<std::vector<UInt8>> store;  // shared with the space's sink
};

struct SimServer::Client {
    int fd = -1;
    UInt32 id = 0;
    pid_t pid = 0;
    std::string name;
    bool greeted = false;
    bool subscribed = false;
    bool gone = false;
    wire::FrameDecoder decoder;
    std::vector<UInt8> output;
    std::map<UInt32, Connection> connections;
    std::vector<std::size_t> interests;  // registry interests this client asked for
    std::map<UInt32, PseudoSpace> spaces;
};

SimServer::SimServer(Network& network, ServerOptions options)
    : m_network(network), m_options(std::move(options)), m_sink(std::make_shared<ReportSink>()) {
    m_sink->server = this;
}

SimServer::~SimServer() {
    m_sink->server = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_network.mutex());
        for (auto& client : m_clients) {
            if (client->gone) continue;
            closeConnections(*client);
            for (std::size_t interest : client->interests) m_network.registry().removeInterest(interest);
            close(client->fd);
        }
        m_clients.clear();
        for (std::size_t i = 0; i < m_resetObservers.size(); ++i) {
            m_network.controller(i).bus().removeResetObserver(m_resetObservers[i]);
        }
    }
    if (m_listen >= 0) {
        close(m_listen);
        unlink(m_options.socketPath.c_str());
    }
    if (m_lock >= 0) close(m_lock);  // the lock file stays; the lock goes with the descriptor
    for (int fd : m_wake) {
        if (fd >= 0) close(fd);
    }
}

void SimServer::say(const std::string& line) const {
    if (m_options.log) m_options.log(line);
}

std::string SimServer::start() {
    const std::string& path = m_options.socketPath;
    sockaddr_un address{};
    if (path.empty() || path.front() != '/') return "the socket path must be absolute: \"" + path + "\"";
    if (path.size() >= sizeof address.sun_path) return "the socket path is too long: " + path;
    const std::string folder = path.substr(0, path.rfind('/'));
    if (folder.empty()) return "the socket may not lie in the root folder";
    if (std::string why = prepareFolder(folder); !why.empty()) return why;

    const std::string lockPath = path + ".lock";
    m_lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_lock < 0) return errnoText("cannot open the lock file " + lockPath);
    if (flock(m_lock, LOCK_EX | LOCK_NB) != 0) return "another tarn-simd already serves " + path;

    if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) return errnoText("cannot make the wake pipe");
    m_listen = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_listen < 0) return errnoText("cannot make the socket");
    // A socket left by a daemon that died is ours to replace: the lock says nobody serves it.
    unlink(path.c_str());
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (bind(m_listen, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const std::string why = errnoText("cannot bind " + path);
        close(m_listen);
        m_listen = -1;
        return why;
    }
    if (chmod(path.c_str(), 0600) != 0 || listen(m_listen, 16) != 0) return errnoText("cannot listen on " + path);

    std::lock_guard<std::recursive_mutex> lock(m_network.mutex());
    for (std::size_t i = 0; i < m_network.controllerCount(); ++i) {
        m_resetObservers.push_back(m_network.controller(i).bus().addResetObserver([this, i](const ResetReport& report) {
            for (auto& client : m_clients) {
                if (client->subscribed && !client->gone) {
                    send(*client, wire::MessageType::ResetEvent, 0,
                         wire::encode(wire::ResetEvent{static_cast<UInt32>(i), report.generation}));
                }
            }
        }));
    }
    return {};
}

void SimServer::stop() {
    const char byte = 1;
    if (m_wake[1] >= 0) {
        [[maybe_unused]] const ssize_t n = write(m_wake[1], &byte, 1);
    }
}

void SimServer::serve() {
    for (;;) {
        std::vector<pollfd> fds;
        fds.push_back({m_wake[0], POLLIN, 0});
        fds.push_back({m_listen, POLLIN, 0});
        for (auto& client : m_clients) {
            fds.push_back({client->fd, static_cast<short>(POLLIN | (client->output.empty() ? 0 : POLLOUT)), 0});
        }
        const int ready = poll(fds.data(), fds.size(), msUntilNextEvent());
        if (ready < 0 && errno != EINTR) {
            say(errnoText("poll failed"));
            return;
        }
        if (fds[0].revents != 0) return;
        if (!m_options.virtualTime) runDueEvents();
        if (ready <= 0) continue;
        // Clients that hung up go first, so that what a dead process held is given back before anyone else's
        // request of this round is served, as the kernel closes a dead process's connections at once. Each
        // client gets one read per round, so no client's later requests overtake another's hang-up.
        for (const bool hangUps : {true, false}) {
            for (std::size_t i = 0; i < m_clients.size(); ++i) {
                Client& client = *m_clients[i];
                const short events = fds[i + 2].revents;
                if (((events & (POLLHUP | POLLERR)) != 0) != hangUps) continue;
                if ((events & (POLLIN | POLLHUP | POLLERR)) != 0) readFrom(client);
                if (!client.gone && (events & POLLOUT) != 0) flush(client);
            }
        }
        if ((fds[1].revents & POLLIN) != 0) accept();
        std::erase_if(m_clients, [](const std::unique_ptr<Client>& client) { return client->gone; });
    }
}

void SimServer::runDueEvents() {
    std::lock_guard<std::recursive_mutex> lock(m_network.mutex());
    for (std::size_t i = 0; i < m_network.controllerCount(); ++i) m_network.controller(i).bus().runDueEvents();
}

// How long the daemon may sleep: in real time until the buses' next due event, with none until a client or a
// signal wakes it; on virtual time only clients move the clock, so only they can make an event due.
int SimServer::msUntilNextEvent() {
    if (m_options.virtualTime) return -1;
    std::lock_guard<std::recursive_mutex> lock(m_network.mutex());
    UInt64 next = ~UInt64{0};
    for (std::size_t i = 0; i < m_network.controllerCount(); ++i)
        next = std::min(next, m_network.controller(i).bus().events().nextDueUs());
    if (next == ~UInt64{0}) return -1;
    const UInt64 now = platform::Clock::nowUs();
    if (next <= now) return 0;
    // Rounded up, so that the wait does not end before the event is due.
    constexpr UInt64 kLongestWaitMs = std::numeric_limits<int>::max();
    return static_cast<int>(std::min((next - now + 999) / 1000, kLongestWaitMs));
}

void SimServer::accept() {
    for (;;) {
        const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;
        auto client = std::make_unique<Client>();
        client->fd = fd;
        client->id = m_nextClientId++;
        ucred peer{};
        socklen_t size = sizeof peer;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || size != sizeof peer) {
            sendError(*client, 0, kIOReturnNotPrivileged, "refused: the caller cannot be identified");
            flush(*client);
            close(fd);
            say("refused a caller that cannot be identified");
            continue;
        }
        client->pid = peer.pid;
        if (peer.uid != m_options.allowedUid) {
            sendError(*client, 0, kIOReturnNotPrivileged,
                      "refused: uid " + std::to_string(peer.uid) + " is not the daemon's user");
            flush(*client);
            close(fd);
            say("refused process " + std::to_string(peer.pid) + " of uid " + std::to_string(peer.uid));
            continue;
        }
        if (m_clients.size() >= kMaxClients) {
            sendError(*client, 0, kIOReturnNoResources, "refused: too many clients");
            flush(*client);
            close(fd);
            continue;
        }
        m_clients.push_back(std::move(client));
    }
}

void SimServer::readFrom(Client& client) {
    UInt8 buffer[16384];
    ssize_t n;
    do {
        n = recv(client.fd, buffer, sizeof buffer, 0);
    } while (n < 0 && errno == EINTR);
    if (n == 0) return drop(client, "went away");
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) return;
        return drop(client, errnoText("cannot be read"));
    }
    client.decoder.feed(buffer, static_cast<std::size_t>(n));
    wire::Message message;
    for (;;) {
        const wire::FrameDecoder::State state = client.decoder.next(message);
        if (state == wire::FrameDecoder::State::NeedMore) return;
        if (state == wire::FrameDecoder::State::Refused) {
            // The stream cannot be trusted past a bad frame: say why, then close.
            sendError(client, 0, kIOReturnBadArgument, "refused: " + client.decoder.error());
            flush(client);
            return drop(client, "sent a bad frame: " + client.decoder.error());
        }
        handle(client, message);
        if (client.gone) return;
    }
}

void SimServer::handle(Client& client, const wire::Message& message) {
    std::lock_guard<std::recursive_mutex> lock(m_network.mutex());
    try {
        answer(client, message);
    } catch (const wire::WireError& error) {
        // A well-framed message with a bad payload: refused, the connection goes on.
        sendError(client, message.id, kIOReturnBadArgument, error.what());
    }
}

void SimServer::answer(Client& client, const wire::Message& request) {
    using wire::MessageType;
    if (!client.greeted && request.type != MessageType::Hello) {
        return sendError(client, request.id, kIOReturnNotOpen, "say Hello first");
    }
    const auto busOf = [this](UInt32 controller) -> Bus* {
        return controller < m_network.controllerCount() ? &m_network.controller(controller).bus() : nullptr;
    };
    const auto noController = [&](UInt32 controller) {
        sendError(client, request.id, kIOReturnNoDevice, "there is no controller " + std::to_string(controller));
    };
    switch (request.type) {
    case MessageType::Hello: {
        const auto hello = wire::decode<wire::Hello>(request.payload);
        client.greeted = true;
        client.name = hello.client;
        say("client " + std::to_string(client.id) + " (" + hello.client + ", process " + std::to_string(client.pid) +
            ") joined");
        return send(client, MessageType::Welcome, request.id,
                    wire::encode(wire::Welcome{static_cast<UInt32>(m_network.controllerCount()), m_options.virtualTime,
                                               client.id}));
    }
    case MessageType::Transaction: {
        const auto in = wire::decode<wire::TransactionRequest>(request.payload);
        Bus* bus = busOf(in.controller);
        if (bus == nullptr) return noController(in.controller);
        const Response response = bus->execute(
            wire::fromWire(in, bus->localNode() != nullptr ? bus->localNode()->nodeId() : NodeId{0}));
        return send(client, MessageType::TransactionAnswer, request.id, wire::encode(wire::toWire(response)));
    }
    case MessageType::BusReset: {
        const auto in = wire::decode<wire::ControllerRequest>(request.payload);
        Bus* bus = busOf(in.controller);
        if (bus == nullptr) return noController(in.controller);
        bus->reset();
        return send(client, MessageType::Done, request.id, wire::encode(wire::DoneReply{kIOReturnSuccess}));
    }
    case MessageType::BusInfo: {
        const auto in = wire::decode<wire::ControllerRequest>(request.payload);
        Bus* bus = busOf(in.controller);
        if (bus == nullptr) return noController(in.controller);
        wire::BusInfoReply out;
        out.generation = bus->generation();
        out.localNodeId = bus->localNode() != nullptr ? bus->localNode()->nodeId() : NodeId{0xFFFF};
        if (const auto irm = bus->resourceManagerId()) out.resourceManagerId = nodeIdOf(*irm);
        out.selfIds = bus->selfIds();
        return send(client, MessageType::BusInfoAnswer, request.id, wire::encode(out));
    }
    case MessageType::Subscribe:
        wire::checkPayload(request.type, request.payload);
        client.subscribed = true;
        return send(client, MessageType::Done, request.id, wire::encode(wire::DoneReply{kIOReturnSuccess}));
    case MessageType::ServiceOpen: {
        const auto in = wire::decode<wire::ServiceOpenRequest>(request.payload);
        std::shared_ptr<KernelService> service;
        if (in.entry != 0) {
            service = m_network.registry().kernelService(in.entry);
            if (!service) return sendError(client, request.id, kIOReturnNoDevice, "the entry has no kernel service");
        } else {
            if (in.controller >= m_network.controllerCount()) return noController(in.controller);
            Controller& controller = m_network.controller(in.controller);
            service = m_network.registry().kernelService(in.service == wire::ServiceKind::StreamDevice
                                                             ? controller.streamDeviceEntry()
                                                             : controller.asyncReceiverEntry());
            if (!service) return sendError(client, request.id, kIOReturnNoDevice, "the service is not published");
        }
        Connection connection{service, nullptr, std::make_shared<ConnectionMemory>()};
        const IOReturn status = service->newUserClient(in.type, connection.client);
        wire::ServiceOpenedReply out{status, 0};
        if (status == kIOReturnSuccess && connection.client) {
            out.connection = m_nextConnection++;
            client.connections.emplace(out.connection, std::move(connection));
        } else if (status == kIOReturnSuccess) {
            out.status = kIOReturnError;
        }
        return send(client, MessageType::ServiceOpened, request.id, wire::encode(out));
    }
    case MessageType::ServiceCall: {
        auto in = wire::decode<wire::ServiceCallRequest>(request.payload);
        const auto found = client.connections.find(in.connection);
        if (found == client.connections.end()) {
            return sendError(client, request.id, kIOReturnBadArgument,
                             "connection " + std::to_string(in.connection) + " is not open on this client");
        }
        KernelCall call;
        call.selector = in.selector;
        call.kind = static_cast<CallKind>(in.kind);
        call.scalarsIn = in.scalarsIn;
        call.structIn = in.structIn;
        call.scalarsOutCount = in.scalarsOutCount;
        call.structOutCapacity = in.structOutCapacity;
        ConnectionMemory& memory = *found->second.memory;
        memory.takeIn(in.memory);
        call.status = found->second.service->dispatch(*found->second.client, call, memory);
        memory.giveBack(in.memory);
        found->second.service->record(call);
        // Never more than the caller can hold.
        if (call.scalarsOut.size() > in.scalarsOutCount) call.scalarsOut.resize(in.scalarsOutCount);
        if (call.structOut.size() > in.structOutCapacity) call.structOut.resize(in.structOutCapacity);
        return send(client, MessageType::ServiceAnswer, request.id,
                    wire::encode(wire::ServiceCallReply{call.status, call.scalarsOut, call.structOut, in.memory}));
    }
    case MessageType::ServiceClose: {
        const auto in = wire::decode<wire::ServiceCloseRequest>(request.payload);
        const auto found = client.connections.find(in.connection);
        if (found == client.connections.end()) {
            return sendError(client, request.id, kIOReturnBadArgument,
                             "connection " + std::to_string(in.connection) + " is not open on this client");
        }
        found->second.client->clientClose();
        client.connections.erase(found);
        return send(client, MessageType::Done, request.id, wire::encode(wire::DoneReply{kIOReturnSuccess}));
    }
    case MessageType::ServicePort: {
        const auto in = wire::decode<wire::ServicePortRequest>(request.payload);
        const auto found = client.connections.find(in.connection);
        if (found == client.connections.end()) {
            return sendError(client, request.id, kIOReturnBadArgument,
                             "connection " + std::to_string(in.connection) + " is not open on this client");
        }
        const IOReturn status = found->second.client->setReferencedNotificationPort(
            in.type, in.reference, std::make_shared<SocketReporter>(m_sink, client.id, in.connection, in.reference,
                                                               found->second.memory));
        return send(client, MessageType::Done, request.id, wire::encode(wire::DoneReply{status}));
    }
    case MessageType::RegistryMatching: {
        const auto in = wire::decode<wire::RegistryNameQuery>(request.payload);
        return sendEntries(client, request.id, m_network.registry().matching(in.name));
    }
    case MessageType::RegistryClassChain: {
        const auto in = wire::decode<wire::RegistryEntryQuery>(request.payload);
        std::vector<std::string> chain = m_network.registry().classChain(in.entry);
        if (chain.size() > wire::kMaxClassChain) chain.resize(wire::kMaxClassChain);
        return send(client, MessageType::RegistryTexts, request.id, wire::encode(wire::RegistryTextsReply{chain}));
    }
    case MessageType::RegistryParent: {
        const auto in = wire::decode<wire::RegistryEntryQuery>(request.payload);
        const EntryId up = m_network.registry().parent(in.entry, in.name);
        return sendEntries(client, request.id, up == kNoEntry ? std::vector<EntryId>{} : std::vector<EntryId>{up});
    }
    case MessageType::RegistryChildren: {
        const auto in = wire::decode<wire::RegistryEntryQuery>(request.payload);
        return sendEntries(client, request.id, m_network.registry().children(in.entry, in.name));
    }
    case MessageType::RegistryProperty: {
        const auto in = wire::decode<wire::RegistryEntryQuery>(request.payload);
        wire::RegistryPropertyReply out;
        if (const std::optional<Property> property = m_network.registry().property(in.entry, in.name)) {
            if (property->data.size() > wire::kMaxPropertyBytes || property->text.size() > wire::kMaxPropertyBytes) {
                return sendError(client, request.id, kIOReturnNoSpace, "the property is too large to send");
            }
            out.found = true;
            out.kind = static_cast<UInt8>(property->kind);
            out.number = property->number;
            out.bits = property->bits;
            out.data = property->data;
            out.text = property->text;
        }
        return send(client, MessageType::RegistryPropertyAnswer, request.id, wire::encode(out));
    }
    case MessageType::RegistryInterest: {
        const auto in = wire::decode<wire::RegistryEntryQuery>(request.payload);
        if (!m_network.registry().exists(in.entry)) {
            return sendError(client, request.id, kIOReturnNoDevice, "there is no such registry entry");
        }
        const std::weak_ptr<ReportSink> sink = m_sink;
        const UInt32 clientId = client.id;
        client.interests.push_back(m_network.registry().addInterest(in.entry, [sink, clientId](EntryId entry, UInt32 type) {
            const std::shared_ptr<ReportSink> alive = sink.lock();
            if (!alive || alive->server == nullptr) return;
            alive->server->deliver(clientId, wire::MessageType::InterestEvent,
                                   wire::encode(wire::InterestEventMessage{entry, type}));
        }));
        return send(client, MessageType::Done, request.id, wire::encode(wire::DoneReply{kIOReturnSuccess}));
    }
    case MessageType::PseudoSpaceMap: {
        const auto in = wire::decode<wire::PseudoSpaceMapRequest>(request.payload);
        if (in.controller >= m_network.controllerCount()) return noController(in.controller);
        PseudoSpace space;
        space.controller = &m_network.controller(in.controller);
        space.store = std::make_shared<std::vector<UInt8>>(in.length);
        const UInt32 number = m_nextSpace++;
        auto sink = std::make_shared<SocketSpaceSink>(m_sink, client.id, number, space.store);
        space.offset = space.controller->computer().mapPseudoSpace(in.length, space.store->data(), sink);
        sink->setOffset(space.offset);  // under the lock: nothing can have written into it yet
        wire::PseudoSpaceMappedReply out{kIOReturnSuccess, number, space.controller->computerNode().nodeId(),
                                         space.offset};
        client.spaces.emplace(number, std::move(space));
        return send(client, MessageType::PseudoSpaceMapped, request.id, wire::encode(out));
    }
    case MessageType::PseudoSpaceUnmap: {
        const auto in = wire::decode<wire::PseudoSpaceUnmapRequest>(request.payload);
        const auto found = client.spaces.find(in.space);
        if (found == client.spaces.end()) {
            return sendError(client, request.id, kIOReturnBadArgument,
                             "space " + std::to_string(in.space) + " is not mapped by this client");
        }
        found->second.controller->computer().unmapPseudoSpace(found->second.offset);
        client.spaces.erase(found);
        return send(client, MessageType::Done, request.id, wire::encode(wire::DoneReply{kIOReturnSuccess}));
    }
    case MessageType::FireWireTarget: {
        const auto in = wire::decode<wire::FireWireTargetQuery>(request.payload);
        wire::FireWireTargetReply out;
        if (const std::optional<Network::FireWireTarget> target = m_network.fireWireTarget(in.entry)) {
            out.found = true;
            out.controller = static_cast<UInt32>(target->controller->index());
            out.hasNode = target->nodeGuid.has_value();
            out.guid = target->nodeGuid.value_or(0);
            out.localNode = m_network.registry().conformsTo(in.entry, "IOFireWireLocalNode");
        }
        return send(client, MessageType::FireWireTargetAnswer, request.id, wire::encode(out));
    }
    case MessageType::NodeState: {
        const auto in = wire::decode<wire::NodeStateRequest>(request.payload);
        Bus* bus = busOf(in.controller);
        if (bus == nullptr) return noController(in.controller);
        // The resets that are due by now have happened, whether or not a transaction went out since.
        bus->runDueEvents();
        Node& computer = m_network.controller(in.controller).computerNode();
        wire::NodeStateReply out;
        out.generation = bus->generation();
        out.localNodeId = computer.nodeId();
        if (const auto irm = bus->resourceManagerId()) out.resourceManagerId = nodeIdOf(*irm);
        if (Node* node = bus->nodeByGuid(in.guid)) {
            out.nodeId = node->nodeId();
            out.speed = static_cast<UInt8>(bus->pathSpeed(computer.physicalId(), node->physicalId()));
        }
        if (Node* known = bus->anyNodeByGuid(in.guid)) out.heldByOtherClient = known->heldByOtherClient();
        out.resetTimeUs = bus->lastResetUs();
        out.resetStatus = bus->resetStatus();
        return send(client, MessageType::NodeStateAnswer, request.id, wire::encode(out));
    }
    case MessageType::AdvanceTime: {
        const auto in = wire::decode<wire::AdvanceTimeRequest>(request.payload);
        if (!m_options.virtualTime) {
            return sendError(client, request.id, kIOReturnNotPrivileged, "the daemon runs on real time");
        }
        platform::Clock::advanceUs(UInt64{in.milliseconds} * 1000);
        runDueEvents();
        return send(client, MessageType::Done, request.id, wire::encode(wire::DoneReply{kIOReturnSuccess}));
    }
    case MessageType::Welcome:
    case MessageType::Error:
    case MessageType::TransactionAnswer:
    case MessageType::BusInfoAnswer:
    case MessageType::ResetEvent:
    case MessageType::ServiceOpened:
    case MessageType::ServiceAnswer:
    case MessageType::Done:
    case MessageType::AsyncReport:
    case MessageType::RegistryEntries:
    case MessageType::RegistryTexts:
    case MessageType::RegistryPropertyAnswer:
    case MessageType::InterestEvent:
    case MessageType::PseudoSpaceMapped:
    case MessageType::PseudoSpaceWrite:
    case MessageType::FireWireTargetAnswer:
    case MessageType::NodeStateAnswer:
        break;
    }
    sendError(client, request.id, kIOReturnUnsupported,
              std::string("a ") + wire::messageTypeName(request.type) + " is not a request");
}

void SimServer::deliver(UInt32 clientId, wire::MessageType type, std::vector<UInt8> payload) {
    for (auto& client : m_clients) {
        if (client->id == clientId && !client->gone) return send(*client, type, 0, std::move(payload));
    }
}

void SimServer::sendEntries(Client& client, UInt32 id, const std::vector<EntryId>& entries) {
    if (entries.size() > wire::kMaxRegistryEntries) {
        return sendError(client, id, kIOReturnNoSpace, "more registry entries than one answer holds");
    }
    send(client, wire::MessageType::RegistryEntries, id, wire::encode(wire::RegistryEntriesReply{entries}));
}

void SimServer::send(Client& client, wire::MessageType type, UInt32 id, std::vector<UInt8> payload) {
    if (client.gone) return;
    const std::vector<UInt8> frame = wire::encodeFrame(wire::Message{type, id, std::move(payload)});
    client.output.insert(client.output.end(), frame.begin(), frame.end());
    if (client.output.size() > kMaxPendingOutput) return drop(client, "does not read its answers");
    flush(client);
}

void SimServer::sendError(Client& client, UInt32 id, IOReturn status, const std::string& text) {
    send(client, wire::MessageType::Error, id,
         wire::encode(wire::ErrorReply{status, text.substr(0, wire::kMaxErrorText)}));
}

void SimServer::flush(Client& client) {
    std::size_t sent = 0;
    while (sent < client.output.size()) {
        const ssize_t n = ::send(client.fd, client.output.data() + sent, client.output.size() - sent,
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        break;  // full (POLLOUT will tell) or broken (the next read will tell)
    }
    client.output.erase(client.output.begin(), client.output.begin() + static_cast<std::ptrdiff_t>(sent));
}

void SimServer::closeConnections(Client& client) {
    for (auto& [number, connection] : client.connections) connection.client->clientClose();
    client.connections.clear();
    for (auto& [number, space] : client.spaces) space.controller->computer().unmapPseudoSpace(space.offset);
    client.spaces.clear();
}

void SimServer::drop(Client& client, const std::string& why) {
    if (client.gone) return;
    std::lock_guard<std::recursive_mutex> lock(m_network.mutex());
    const std::size_t open = client.connections.size();
    closeConnections(client);
    for (std::size_t interest : client.interests) m_network.registry().removeInterest(interest);
    client.interests.clear();
    close(client.fd);
    client.gone = true;
    say("client " + std::to_string(client.id) + " " + why +
        (open != 0 ? "; its " + std::to_string(open) + " connection(s) closed" : ""));
}

}  // namespace fwsim::daemon
