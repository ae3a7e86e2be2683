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
#include "fwsim/daemon/DaemonCounts.h"
#include "fwsim/daemon/ResourceLedger.h"
#include "fwsim/daemon/ServerLimits.h"
#include "fwsim/daemon/detail/OneAnswer.h"
#include "fwsim/daemon/detail/ServerClient.h"
#include "fwsim/network/ComputerModel.h"

namespace fwsim::daemon {

namespace {

std::string errnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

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

std::string defaultSocketPath() {
    if (const char* named = std::getenv(kSocketVariable); named != nullptr && *named != '\0') return named;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/') {
        return std::string(runtime) + "/tarn/simd.sock";
    }
    return "/tmp/tarn-simd-" + std::to_string(geteuid()) + "/simd.sock";
}

SimServer::SimServer(Network& network, ServerOptions options)
    : m_network(network),
      m_options(std::move(options)),
      m_sink(std::make_shared<ReportSink>()),
      m_ledger(std::make_unique<ResourceLedger>(network)) {
    m_sink->server = this;
    // A daemon serves for as long as a person works: what its network served is not kept unless asked.
    m_network.keepLogs(m_options.keepLogs);
}

SimServer::~SimServer() {
    m_sink->server = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(m_network.mutex());
        for (auto& client : m_clients) {
            if (client->gone) continue;
            release(*client);
            close(client->fd);
        }
        m_clients.clear();
        if (m_counts) m_network.registry().setChangeObserver(nullptr);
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

    // Without the file clients still work, asking where they would read the counts.
    m_counts = std::make_unique<DaemonCountsWriter>();
    if (std::string why = m_counts->open(daemonCountsPath(path)); !why.empty()) say(why);

    std::lock_guard<std::recursive_mutex> lock(m_network.mutex());
    m_network.registry().setChangeObserver([counts = m_counts.get()](UInt64 changes) {
        counts->publishRegistryChanges(changes);
    });
    for (std::size_t i = 0; i < m_network.controllerCount(); ++i) {
        m_resetObservers.push_back(m_network.controller(i).bus().addResetObserver([this, i](const ResetReport&) {
            const UInt64 count = ++m_resets;
            // The new view goes with the event: a client knows the new generation and node ids without asking.
            const std::vector<UInt8> event =
                wire::encode(wire::ResetEvent{static_cast<UInt32>(i), busViewOf(m_network.controller(i), count)});
            for (auto& client : m_clients) {
                if (client->subscribed && !client->gone) send(*client, wire::MessageType::ResetEvent, 0, event);
            }
            m_counts->publishResets(count);
        }));
    }
    return {};
}

void SimServer::stop() {
    m_stopAsked = true;
    wake();
}

void SimServer::wake() {
    // Async-signal-safe, as stop() runs in a signal handler. A full pipe already holds a wake.
    const char byte = 1;
    if (m_wake[1] >= 0) {
        [[maybe_unused]] const ssize_t n = write(m_wake[1], &byte, 1);
    }
}

// The clients' state is guarded by the network's lock, as what a device does reaches a client (a write into a
// program's space, a bus reset) from whichever thread drives the network: the daemon's own, or a test's.
void SimServer::serve() {
    std::vector<pollfd> fds;
    for (;;) {
        fds.clear();
        fds.push_back({m_wake[0], POLLIN, 0});
        fds.push_back({m_listen, POLLIN, 0});
        {
            std::lock_guard<std::recursive_mutex> lock(m_network.mutex());
            // Clients marked while no round ran: a device acting from another thread overfilled one.
            dropMarked();
            std::erase_if(m_clients, [](const std::unique_ptr<Client>& client) { return client->gone; });
            for (auto& client : m_clients) {
                fds.push_back(
                    {client->fd, static_cast<short>(POLLIN | (client->output.empty() ? 0 : POLLOUT)), 0});
            }
        }
        const int ready = poll(fds.data(), fds.size(), msUntilNextEvent());
        if (ready < 0 && errno != EINTR) {
            say(errnoText("poll failed"));
            return;
        }
        if (fds[0].revents != 0) {
            char bytes[64];
            while (read(m_wake[0], bytes, sizeof bytes) > 0) {
            }
            if (m_stopAsked) return;
        }
        if (!m_options.virtualTime) runDueEvents();
        if (ready <= 0) continue;
        std::lock_guard<std::recursive_mutex> lock(m_network.mutex());
        // Clients that hung up go first and at once, their requests still unread left unserved, so that what a
        // dead process held is given back before anyone else's request of this round is served, as the kernel
        // closes a dead process's connections at once. Each other client gets one read per round, so no
        // client's later requests overtake another's hang-up.
        for (std::size_t i = 0; i < m_clients.size(); ++i) {
            Client& client = *m_clients[i];
            if ((fds[i + 2].revents & (POLLHUP | POLLERR)) != 0) drop(client, "went away");
        }
        for (std::size_t i = 0; i < m_clients.size(); ++i) {
            Client& client = *m_clients[i];
            const short events = fds[i + 2].revents;
            if (client.gone || !client.dropWhy.empty()) continue;
            if ((events & POLLIN) != 0) readFrom(client);
            if (!client.gone && (events & POLLOUT) != 0) flush(client);
        }
        if ((fds[1].revents & POLLIN) != 0) accept();
        dropMarked();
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
        ++m_framesIn;
        ++m_framesInByType[static_cast<UInt16>(message.type)];
        handle(client, message);
        if (client.gone || !client.dropWhy.empty()) return;
    }
}

SimServer::Traffic SimServer::traffic() const {
    Traffic now{m_framesIn.load(), m_framesOut.load(), {}};
    for (std::size_t type = 0; type < now.receivedByType.size(); ++type)
        now.receivedByType[type] = m_framesInByType[type].load();
    return now;
}

void SimServer::handle(Client& client, const wire::Message& message) {
    std::lock_guard<std::recursive_mutex> lock(m_network.mutex());
    client.answered = false;
    // Every client goes on, this one too. Needing no answer: a client that is being dropped, and a request with id 0
    // (which no client of this protocol sends), since an answer is told from an event by its request's id.
    const auto answered = [&] { return client.answered || message.id == 0 || client.gone || !client.dropWhy.empty(); };
    const std::string failure = detail::answerOnce(
        [&] { Requests::answer(*this, client, message); }, answered,
        [&](IOReturn status, const std::string& text) { sendError(client, message.id, status, text); });
    if (!failure.empty()) {
        say("client " + std::to_string(client.id) + ": a " + wire::messageTypeName(message.type) +
            " request failed: " + failure);
    }
}

void SimServer::deliver(UInt32 clientId, wire::MessageType type, std::vector<UInt8> payload) {
    for (auto& client : m_clients) {
        if (client->id == clientId && !client->gone) return send(*client, type, 0, std::move(payload));
    }
}

void SimServer::send(Client& client, wire::MessageType type, UInt32 id, std::vector<UInt8> payload) {
    if (client.gone || !client.dropWhy.empty()) return;
    // Events carry no id; whatever carries one answers the request being handled.
    if (id != 0) client.answered = true;
    const std::vector<UInt8> frame = wire::encodeFrame(wire::Message{type, id, std::move(payload)});
    ++m_framesOut;
    client.output.insert(client.output.end(), frame.begin(), frame.end());
    if (client.output.size() > kMaxPendingOutput) return dropLater(client, "does not read its answers");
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

std::string SimServer::release(Client& client) {
    for (auto& [number, connection] : client.connections) connection.client->clientClose();
    client.connections.clear();
    for (auto& [number, space] : client.spaces) space.controller->computer().unmapPseudoSpace(space.offset);
    client.spaces.clear();
    client.spaceBytes = 0;
    for (const auto& [entry, interest] : client.interests) m_network.registry().removeInterest(interest);
    client.interests.clear();
    return m_ledger->giveBack(client.id);
}

void SimServer::dropLater(Client& client, const std::string& why) {
    if (client.gone || !client.dropWhy.empty()) return;
    client.dropWhy = why;
    std::vector<UInt8>().swap(client.output);  // nothing more goes to it
    wake();
}

void SimServer::dropMarked() {
    for (auto& client : m_clients) {
        if (!client->gone && !client->dropWhy.empty()) drop(*client, client->dropWhy);
    }
}

void SimServer::drop(Client& client, const std::string& why) {
    if (client.gone) return;
    std::lock_guard<std::recursive_mutex> lock(m_network.mutex());
    const std::size_t open = client.connections.size();
    const std::string resources = release(client);
    close(client.fd);
    client.gone = true;
    say("client " + std::to_string(client.id) + " " + why +
        (open != 0 ? "; its " + std::to_string(open) + " connection(s) closed" : "") +
        (resources.empty() ? "" : "; " + resources));
}

}  // namespace fwsim::daemon
