// A client of the simulator daemon: one connection, requests answered in order, reset events kept until taken.
// Every wait is on the socket, never a sleep. A request waits for its answer while the daemon's socket is open, up
// to the client's patience, counted from the request (events the daemon sends meanwhile do not make it longer):
// one thread serves every program, so a loaded machine, another program's long exchange or a daemon that was
// stopped for a moment answers late, and a request that gave up early would leave its late answer to the next one.
// Each bound that passes meanwhile is told to the waiting observer. Past the patience the daemon, alive or not, is
// given up for good: the call ends with DaemonSilent and the connection is broken, so no late answer is ever taken
// for another request's. Waits for events end at the bound. A closed connection or an answer that is not a frame
// of this protocol ends the call with ClientError.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "MacErrors.h"
#include "fwsim/daemon/Messages.h"
#include "fwsim/daemon/Patience.h"

namespace fwsim::daemon {

class ClientError : public std::runtime_error {
public:
    ClientError(IOReturn status, const std::string& text) : std::runtime_error(text), m_status(status) {}
    IOReturn status() const { return m_status; }

private:
    IOReturn m_status;
};

// The daemon kept its socket open but did not answer within the client's patience (or did not take what was
// sent): the connection is given up, as if the daemon had gone.
class DaemonSilent : public ClientError {
public:
    using ClientError::ClientError;
};

class SimClient {
public:
    // Connects and says Hello; throws ClientError with the daemon's reason when refused. `boundMs`: how long an
    // event wait lasts, and how often a request still waiting for its answer is told to the waiting observer.
    // `patienceMs`: how long a request waits for its answer (and a send or the connection for the daemon to take
    // it) before the daemon is given up.
    SimClient(const std::string& socketPath, const std::string& name, int boundMs = 5000,
              int patienceMs = patienceFromEnvironmentMs());
    ~SimClient();
    SimClient(const SimClient&) = delete;
    SimClient& operator=(const SimClient&) = delete;

    const wire::Welcome& welcome() const { return m_welcome; }

    // Called on the requesting thread each time a bound passes while a request waits for its answer on an open
    // socket, with how long it has waited so far (the last call may come just before the request gives up).
    using WaitingObserver = std::function<void(int waitedMs)>;
    void setWaitingObserver(WaitingObserver observer) { m_waiting = std::move(observer); }

    wire::TransactionReply transaction(const wire::TransactionRequest& request);
    void resetBus(UInt32 controller = 0);
    wire::BusInfoReply busInfo(UInt32 controller = 0);
    void subscribe();
    wire::ServiceOpenedReply openService(wire::ServiceKind service, UInt32 type = 0, UInt32 controller = 0);
    wire::ServiceOpenedReply openServiceOfEntry(UInt64 entry, UInt32 type = 0);
    wire::ServiceCallReply call(const wire::ServiceCallRequest& request);
    void closeService(UInt32 connection);
    // Gives the connection's user client a notification port; the user client's status.
    IOReturn setNotificationPort(UInt32 connection, UInt32 type = 0, UInt32 reference = 0);
    void advanceTimeMs(UInt32 ms);

    // The registry.
    std::vector<UInt64> matching(const std::string& className);
    std::vector<std::string> classChain(UInt64 entry);
    std::vector<UInt64> parent(UInt64 entry, const std::string& plane);  // none or one
    std::vector<UInt64> children(UInt64 entry, const std::string& plane);
    wire::RegistryPropertyReply property(UInt64 entry, const std::string& name);
    void addInterest(UInt64 entry);

    // Pseudo address spaces in the computer's node.
    wire::PseudoSpaceMappedReply mapPseudoSpace(UInt32 length, UInt32 controller = 0);
    void unmapPseudoSpace(UInt32 space);

    // What a FireWire device interface asks: the bus and node behind an entry, and how the bus stands now (the
    // reset events bring it too).
    wire::FireWireTargetReply fireWireTarget(UInt64 entry);
    wire::BusView busView(UInt32 controller = 0);

    // An unasked message of the daemon.
    using Event = std::variant<wire::ResetEvent, wire::AsyncReportEvent, wire::InterestEventMessage,
                               wire::PseudoSpaceWriteEvent>;
    // From now on, events of every kind are kept together in arrival order for takeEvents (and no longer for the
    // take and wait calls of each kind), for a caller that hands them on as they came.
    void keepEventsInArrivalOrder() { m_inArrivalOrder = true; }
    std::vector<Event> takeEvents();

    // Reset events, asynchronous reports and interest messages received so far (in arrival order), handed out once.
    std::vector<wire::ResetEvent> takeResetEvents();
    std::vector<wire::AsyncReportEvent> takeAsyncReports();
    std::vector<wire::InterestEventMessage> takeInterestEvents();
    std::vector<wire::PseudoSpaceWriteEvent> takeSpaceWrites();
    // Waits for at least one event of the kind not yet taken; false when none came within the bound.
    bool waitForResetEvent();
    bool waitForAsyncReport();
    bool waitForInterestEvent();
    bool waitForSpaceWrite();

    // One request and its answer of the expected type; an Error answer throws ClientError.
    wire::Message request(wire::MessageType type, std::vector<UInt8> payload, wire::MessageType answer);
    // Raw bytes, for tests that send what a well-behaved client never would.
    void sendRaw(const std::vector<UInt8>& bytes);
    // The next message of any type (events included), or throws when none came within the bound (the connection
    // stays usable: nothing was asked).
    wire::Message receive();

    // Reads what the socket holds now (unless `readSocket` is false), without waiting, and keeps the events among
    // the whole frames received (bytes an answer brought along included). A frame that is not an event, a refused
    // stream or a closed connection throws ClientError.
    void pumpAvailable(bool readSocket = true);
    // The socket, for a caller that waits for events on it (poll) before pumping. It stays open as long as the
    // client lives, whatever happened on it.
    int socket() const { return m_fd; }
    // Ends the connection in both directions, from any thread, the socket staying open until the client goes: a
    // request blocked on it wakes and fails, and the daemon sees the client go.
    void hangUp();
    // Whether the connection can no longer be used: it closed, outlasted the patience or carried something that is
    // not a frame of this protocol. A refusal the daemon answered (an Error) leaves it usable.
    bool broken() const { return m_broken; }

private:
    // Reads what comes next: until the bound, or for an answer as long as the socket is open, up to the patience
    // counted from the request.
    void readSome(bool forAnswer);
    // How long the request being answered has waited so far, in real time (the socket's waits are real).
    int sinceAskedMs() const;
    // Makes the socket's receive wait last at most that long.
    void receiveWithin(int ms);
    [[noreturn]] void giveUp();
    wire::Message next(bool forAnswer);
    [[noreturn]] void fail(IOReturn status, const std::string& why);
    // Keeps an event; false when the message is not one.
    bool keepEvent(const wire::Message& message);
    bool waitUntil(const std::function<bool()>& ready);

    int m_fd = -1;
    int m_boundMs;
    int m_patienceMs;
    int m_receiveMs;  // what the socket's receive timeout is set to now
    WaitingObserver m_waiting;
    std::chrono::steady_clock::time_point m_asked;  // when the request being answered was sent
    int m_toldMs = 0;                               // the last bound told to the waiting observer for it
    bool m_broken = false;
    UInt32 m_nextId = 1;
    wire::FrameDecoder m_decoder;
    std::vector<wire::ResetEvent> m_events;
    std::vector<wire::AsyncReportEvent> m_reports;
    std::vector<wire::InterestEventMessage> m_interests;
    std::vector<wire::PseudoSpaceWriteEvent> m_spaceWrites;
    bool m_inArrivalOrder = false;
    std::vector<Event> m_ordered;
    wire::Welcome m_welcome;
};

}  // namespace fwsim::daemon
