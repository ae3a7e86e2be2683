// The simulator daemon's server: one simulated network served to the programs of one user over a Unix stream
// socket, as the kernel serves one FireWire bus to every process of the machine.
//
// Who may connect: the socket lies in a folder that only its owner can enter (mode 0700, owned by the daemon's
// user, not a link), the socket itself is 0600, and every connection's peer uid (SO_PEERCRED) must be the
// allowed one; any other peer gets an Error and is closed. A lock file beside the socket, held for the
// daemon's life, makes a second daemon on the same socket refuse to start.
//
// What a client may do (Messages.h; each request's handler in ServerRequests.cpp): say Hello first; run
// transactions from the computer's node; reset a bus and read its generation, node ids and self-IDs; subscribe to
// reset events, which carry the bus's new view; open user clients of a controller's stream device or
// asynchronous receiver (or of any registry entry's kernel service), call them (with the memory their records
// name), map pseudo address spaces in the computer's node (what nodes write into them comes to the client that
// mapped them), give them a notification port for their asynchronous reports, and close them (each client
// reaches only its own connections; the services' own rules, such as the stream device's one opener at a time,
// hold across clients); move virtual time on when the daemon runs on it. What one client may hold is bounded
// (ServerLimits.h): a request beyond a bound is refused with an Error saying which, and nothing is taken.
//
// A client that goes away, however it ends, has its user clients closed and its spaces unmapped, as the kernel
// closes a dead process's connections. Of the isochronous channels and bandwidth it took in the bus's present
// generation, what a device streams on stays taken, as on a bus whose resource manager knows no programs, and
// everything else goes back to the resource manager at once (ResourceLedger.h).
//
// The registry is read through it as well: matching by class, class chains, parents and children in a plane,
// properties, and the messages posted on an entry for clients that asked for them.
//
// Every reset's view carries the count of resets so far, which the daemon shares through a file beside the socket
// with the count of changes to its registry (DaemonCounts.h), so a client that keeps the view or the registry's
// answers knows without asking whether they are the latest.
//
// One thread serves everything, under the network's lock. In real time it sleeps until the buses' next due
// event (or a client) and runs it; on virtual time only AdvanceTime moves the clock.
#pragma once

#include <sys/types.h>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fwsim/daemon/WireFormat.h"
#include "fwsim/network/Network.h"

namespace fwsim::daemon {

struct ServerOptions {
    std::string socketPath;
    uid_t allowedUid = 0;           // the peer uid that may connect (the daemon's own user)
    bool virtualTime = false;       // AdvanceTime allowed; the process clock must be virtual
    std::string studio;             // the served studio's name, which Welcome tells every client
    std::function<void(const std::string&)> log;  // one line per event worth telling; may be empty
    // The network keeps the logs tests read (its nodes' transactions, its services' calls: Network::keepLogs);
    // by default a served network keeps none, so the daemon's memory stays flat however long it serves.
    bool keepLogs = false;
};

// The socket path a program uses: TARN_SIM_SOCKET when set, else "tarn/simd.sock" in XDG_RUNTIME_DIR, else
// "/tmp/tarn-simd-<uid>/simd.sock".
std::string defaultSocketPath();
constexpr char kSocketVariable[] = "TARN_SIM_SOCKET";

class ResourceLedger;
class DaemonCountsWriter;

class SimServer {
public:
    SimServer(Network& network, ServerOptions options);
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    // Makes or checks the folder, takes the lock and listens. Empty on success, else why it cannot serve.
    std::string start();
    // Serves until stop() is asked (from any thread or a signal handler).
    void serve();
    // Async-signal-safe: wakes serve() and makes it return.
    void stop();

    std::size_t clientCount() const { return m_clients.size(); }

    // Frames received from and sent to clients since the start: what a client's work costs on the socket.
    struct Traffic {
        UInt64 received = 0;
        UInt64 sent = 0;
        std::array<UInt64, wire::kLastType + 1> receivedByType{};  // requests by message type
    };
    Traffic traffic() const;

private:
    struct Connection;
    struct PseudoSpace;
    struct Client;
    struct Requests;  // the request handlers and their table (ServerRequests.cpp)
    // What the reporters of this server's user clients reach it through; emptied when the server goes, since a
    // kernel service may keep a reporter longer than the connection that gave it.
    struct ReportSink {
        SimServer* server = nullptr;
    };

    // An unasked event for the client with that number, if it is still there.
    void deliver(UInt32 clientId, wire::MessageType type, std::vector<UInt8> payload);

    void accept();
    void readFrom(Client& client);
    void handle(Client& client, const wire::Message& message);
    void send(Client& client, wire::MessageType type, UInt32 id, std::vector<UInt8> payload);
    void sendError(Client& client, UInt32 id, IOReturn status, const std::string& text);
    void flush(Client& client);
    void drop(Client& client, const std::string& why);
    // Marks the client to be dropped by the serve loop, never by the code that is delivering to it (a user
    // client's report, a device's write into a space), which must not see its connections close under it.
    void dropLater(Client& client, const std::string& why);
    // Under the network's lock, in the serve loop: drops the clients marked by dropLater.
    void dropMarked();
    // Wakes serve() to look at its clients again (from any thread).
    void wake();
    // Closes the client's connections, unmaps its spaces, ends its interests and gives back the isochronous
    // resources no device streams on; says which it gave back and left ("" when none).
    std::string release(Client& client);
    void runDueEvents();
    int msUntilNextEvent();
    void say(const std::string& line) const;

    Network& m_network;
    ServerOptions m_options;
    int m_listen = -1;
    int m_lock = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stopAsked{false};  // set by stop(); a wake byte alone only makes serve() look again
    UInt32 m_nextClientId = 1;
    UInt32 m_nextConnection = 1;
    UInt32 m_nextSpace = 1;
    std::vector<std::unique_ptr<Client>> m_clients;
    std::vector<std::size_t> m_resetObservers;
    std::shared_ptr<ReportSink> m_sink;
    std::unique_ptr<ResourceLedger> m_ledger;
    UInt64 m_resets = 0;  // bus resets of every controller since the start
    std::unique_ptr<DaemonCountsWriter> m_counts;
    std::atomic<UInt64> m_framesIn{0};
    std::atomic<UInt64> m_framesOut{0};
    std::array<std::atomic<UInt64>, wire::kLastType + 1> m_framesInByType{};
};

}  // namespace fwsim::daemon
