/*
 * Connects to the simulator daemon over a Unix stream socket and turns each public call into one
 * blocking round trip. A call encodes its payload, request() frames and sends it, and next() pulls
 * frames from the shared decoder, reading the socket only when the decoder runs dry. Events that
 * arrive in between go through keepEvent() into queues, which the take and wait calls empty or
 * watch. Failures that leave the stream unusable set m_broken before they throw, while an ordinary
 * refusal or an expired event wait leaves it clear. Nothing here locks, so apart from hangUp() one
 * thread at a time must use a client.
 */
#include "fwsim/daemon/SimClient.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <type_traits>

namespace fwsim::daemon {

namespace {

// Splits milliseconds into whole seconds and microseconds: 1500 becomes 1 s and 500000 us. Callers
// must pass at least 1, since a zero timeval as a socket timeout means waiting without limit.
timeval timevalOf(int ms) { return timeval{ms / 1000, (ms % 1000) * 1000}; }

}  // namespace

// The initializers rely on the member order in the class: m_receiveMs is computed from the two
// values before it. With a bound of 5000 and a patience of 3000 it starts at 3000. Raising both to
// at least 1 keeps a zero timeout from ever reaching the socket.
SimClient::SimClient(const std::string& socketPath, const std::string& name, int boundMs, int patienceMs)
    : m_boundMs(std::max(boundMs, 1)),
      m_patienceMs(std::clamp(patienceMs, 1, kLongestPatienceMs)),
      m_receiveMs(std::min(m_boundMs, m_patienceMs)) {
    sockaddr_un address{};
    // The comparison is >= so that the terminating zero still fits in sun_path.
    if (socketPath.size() >= sizeof address.sun_path) throw ClientError(kIOReturnBadArgument, "socket path too long");
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0) throw ClientError(kIOReturnIPCError, std::string("socket: ") + std::strerror(errno));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    // A receive waits at most the bound (the patience when shorter): a round trip is then one send and one
    // receive, with no poll between. A send, and the connection while the daemon's backlog is full, wait at most
    // the patience.
    const timeval receive = timevalOf(m_receiveMs);
    const timeval send = timevalOf(m_patienceMs);
    // The timeouts are set before connect() because the send timeout also limits how long
    // connecting to a Unix socket may block. When it runs out there, connect() reports EAGAIN,
    // which is handled below as a silent daemon and not as a missing one.
    if (setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &receive, sizeof receive) != 0 ||
        setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &send, sizeof send) != 0 ||
        connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // errno is saved first, as close() may overwrite it.
        const int error = errno;
        close(m_fd);
        m_fd = -1;
        if (error == EAGAIN) giveUp();
        throw ClientError(kIOReturnNoDevice, "no simulator daemon at " + socketPath + ": " + std::strerror(error));
    }
    // The destructor does not run for an object whose constructor throws, so a failed handshake
    // has to close the socket here. That covers a refusal by the daemon, a lost connection and a
    // Welcome that cannot be decoded.
    try {
        const wire::Message answer =
            request(wire::MessageType::Hello, wire::encode(wire::Hello{name}), wire::MessageType::Welcome);
        m_welcome = wire::decode<wire::Welcome>(answer.payload);
    } catch (...) {
        close(m_fd);
        m_fd = -1;
        throw;
    }
}

SimClient::~SimClient() {
    if (m_fd >= 0) close(m_fd);
}

// Uses shutdown() and leaves m_fd alone: closing it here could let the system hand the same number
// to another file while a second thread is still blocked on it. That thread's recv() then returns
// 0 and ends in fail().
void SimClient::hangUp() {
    if (m_fd >= 0) ::shutdown(m_fd, SHUT_RDWR);
}

// Marks the connection broken before throwing, so a caller that catches the exception already sees
// broken() as true.
void SimClient::giveUp() {
    m_broken = true;
    throw DaemonSilent(kIOReturnIPCError,
                       "the simulated FireWire network has not answered for " + secondsText(m_patienceMs) + " s");
}

// Loops because send() may take only part of the bytes; `sent` marks where the next attempt
// starts. MSG_NOSIGNAL turns a closed peer into an error return where SIGPIPE would otherwise end
// the process.
void SimClient::sendRaw(const std::vector<UInt8>& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // The daemon took nothing within the patience: its socket is open, yet it does not read.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) giveUp();
        if (n <= 0) {
            // The text is built before receive(), whose own system calls may change errno.
            const std::string why = std::string("the daemon went away: ") + std::strerror(errno);
            m_broken = true;
            // A daemon that refuses a caller says why before it closes: that reason is the one to give.
            const wire::Message last = receive();
            // Only the first message still readable is looked at. If there is none, receive()
            // throws by itself and its error goes out in place of `why`.
            if (last.type == wire::MessageType::Error) {
                const auto error = wire::decode<wire::ErrorReply>(last.payload);
                throw ClientError(error.status, error.text);
            }
            fail(kIOReturnIPCError, why);
        }
        sent += static_cast<std::size_t>(n);
    }
}

// Blocks until one recv() brings bytes, feeds them to the decoder and returns. Those bytes may
// hold less than a frame or several, so next() asks the decoder again after each call.
void SimClient::readSome(bool forAnswer) {
    UInt8 buffer[16384];
    for (;;) {
        if (forAnswer) {
            // The patience counts from the request: events that come meanwhile do not make it longer. The wait
            // ends at the next bound to tell or at the patience, whichever comes first.
            const int waitedMs = sinceAskedMs();
            // Catches up on every bound that passed since the last look. With a bound of 5000, a
            // patience of 12000 and 10020 ms waited, the observer hears 5000 and then 10000, and
            // the receive below waits min(15000, 12000) - 10020 = 1980 ms.
            while (m_toldMs + m_boundMs <= std::min(waitedMs, m_patienceMs)) {
                m_toldMs += m_boundMs;
                if (m_waiting) m_waiting(m_toldMs);
            }
            if (waitedMs >= m_patienceMs) giveUp();
            // The difference is at least 1: the loop above ended with the next bound still ahead,
            // and the patience has not run out either. A zero would make the receive wait without
            // limit.
            receiveWithin(std::min(m_toldMs + m_boundMs, m_patienceMs) - waitedMs);
        } else {
            // An earlier request may have left a shorter timeout on the socket, so the full bound
            // is put back.
            receiveWithin(m_boundMs);
        }
        const ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            m_decoder.feed(buffer, static_cast<std::size_t>(n));
            return;
        }
        // For an answer, going round again works out the remaining time afresh, so signals cannot
        // stretch the patience.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The daemon is there (its socket is open) and has not answered yet: an answer is waited for up to the
            // patience, an event wait ends here, with nothing left outstanding.
            if (!forAnswer) throw ClientError(kIOReturnTimeout, "the simulator daemon sent nothing");
            // This does not loop forever: the patience check at the top ends it.
            continue;
        }
        fail(kIOReturnIPCError, "the simulator daemon closed the connection");
    }
}

// The cap is applied in the clock's wide type before the cast to int, so a very long wait cannot
// overflow. It hides no expiry, because the constructor keeps m_patienceMs at or below the same
// limit.
int SimClient::sinceAskedMs() const {
    const auto waited = std::chrono::steady_clock::now() - m_asked;
    return static_cast<int>(
        std::min<std::chrono::milliseconds::rep>(std::chrono::duration_cast<std::chrono::milliseconds>(waited).count(),
                                                 kLongestPatienceMs));
}

void SimClient::receiveWithin(int ms) {
    // Saves a system call when the timeout is already right, the usual case for quick round trips
    // while the bound stays the same.
    if (ms == m_receiveMs) return;
    const timeval wait = timevalOf(ms);
    if (setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait) != 0)
        fail(kIOReturnIPCError, std::string("the socket's wait cannot be set: ") + std::strerror(errno));
    // Recorded only after the call succeeded, so the field keeps matching what the socket really
    // uses.
    m_receiveMs = ms;
}

// For errors after which the stream is closed or out of step. Code that throws ClientError
// directly does so to leave the connection usable.
void SimClient::fail(IOReturn status, const std::string& why) {
    m_broken = true;
    throw ClientError(status, why);
}

// Works in two steps: drain the socket into the decoder, then sort the whole frames into the event
// queues. If the connection turns out closed in the first step, bytes already fed stay in the
// decoder, and a call with readSocket false can still turn them into events.
void SimClient::pumpAvailable(bool readSocket) {
    UInt8 buffer[16384];
    while (readSocket) {
        // MSG_DONTWAIT overrides the receive timeout for this one call, so m_receiveMs need not
        // change.
        const ssize_t n = recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            m_decoder.feed(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        fail(kIOReturnIPCError, "the simulator daemon closed the connection");
    }
    wire::Message message;
    for (;;) {
        switch (m_decoder.next(message)) {
        case wire::FrameDecoder::State::Ready:
            if (!keepEvent(message))
                fail(kIOReturnIPCError, std::string("unexpected ") + wire::messageTypeName(message.type) +
                                            " from the daemon");
            break;
        case wire::FrameDecoder::State::Refused:
            // fail() never returns, so control does not run on into the next case.
            fail(kIOReturnIPCError, "the daemon's answer is refused: " + m_decoder.error());
        case wire::FrameDecoder::State::NeedMore:
            // The start of an unfinished frame stays with the decoder until a later read completes
            // it.
            return;
        }
    }
}

// Waits as for an event: at most the bound for each read, without telling the observer.
wire::Message SimClient::receive() { return next(false); }

// Asks the decoder before the socket, because one read may have brought several frames. Reading
// first could block while a complete message is already at hand.
wire::Message SimClient::next(bool forAnswer) {
    wire::Message message;
    for (;;) {
        switch (m_decoder.next(message)) {
        case wire::FrameDecoder::State::Ready:
            return message;
        case wire::FrameDecoder::State::Refused:
            fail(kIOReturnIPCError, "the daemon's answer is refused: " + m_decoder.error());
        case wire::FrameDecoder::State::NeedMore:
            readSome(forAnswer);
            break;
        }
    }
}

wire::Message SimClient::request(wire::MessageType type, std::vector<UInt8> payload, wire::MessageType answer) {
    // Ids start at 1 because 0 marks messages that answer no request, such as events.
    const UInt32 id = m_nextId++;
    // The clock starts before the send, so time spent pushing the request out counts against the
    // patience for its answer.
    m_asked = std::chrono::steady_clock::now();
    m_toldMs = 0;
    sendRaw(wire::encodeFrame(wire::Message{type, id, std::move(payload)}));
    for (;;) {
        wire::Message message = next(true);
        // Events that overtake the answer are queued, not lost, and the wait goes on.
        if (keepEvent(message)) continue;
        // A refusal of the connection itself comes with id 0 before anything was answered.
        if (message.type == wire::MessageType::Error && (message.id == id || message.id == 0)) {
            const auto error = wire::decode<wire::ErrorReply>(message.payload);
            if (message.id == 0) m_broken = true;  // the daemon refused the connection and closes it
            // A refusal that carries this request's id leaves the stream in step, so the next
            // request can go out on the same connection.
            throw ClientError(error.status, error.text);
        }
        // An answer with another id or type means requests and answers no longer pair up, so the
        // connection is given up.
        if (message.id != id || message.type != answer) {
            fail(kIOReturnIPCError, std::string("unexpected ") + wire::messageTypeName(message.type) + " from the daemon");
        }
        return message;
    }
}

wire::TransactionReply SimClient::transaction(const wire::TransactionRequest& in) {
    return wire::decode<wire::TransactionReply>(
        request(wire::MessageType::Transaction, wire::encode(in), wire::MessageType::TransactionAnswer).payload);
}

// Returns once the daemon answers Done. A reset event is a separate message and still has to be
// taken from its queue.
void SimClient::resetBus(UInt32 controller) {
    request(wire::MessageType::BusReset, wire::encode(wire::ControllerRequest{controller}), wire::MessageType::Done);
}

wire::BusInfoReply SimClient::busInfo(UInt32 controller) {
    return wire::decode<wire::BusInfoReply>(
        request(wire::MessageType::BusInfo, wire::encode(wire::ControllerRequest{controller}),
                wire::MessageType::BusInfoAnswer)
            .payload);
}

// The server sends reset events only to clients marked as subscribed.
void SimClient::subscribe() {
    request(wire::MessageType::Subscribe, wire::encode(wire::NoPayload{}), wire::MessageType::Done);
}

// The parameter order differs from the message's: the controller comes last here but first in
// ServiceOpenRequest.
wire::ServiceOpenedReply SimClient::openService(wire::ServiceKind service, UInt32 type, UInt32 controller) {
    return wire::decode<wire::ServiceOpenedReply>(
        request(wire::MessageType::ServiceOpen, wire::encode(wire::ServiceOpenRequest{controller, service, type}),
                wire::MessageType::ServiceOpened)
            .payload);
}

wire::ServiceCallReply SimClient::call(const wire::ServiceCallRequest& in) {
    return wire::decode<wire::ServiceCallReply>(
        request(wire::MessageType::ServiceCall, wire::encode(in), wire::MessageType::ServiceAnswer).payload);
}

// Connections left open are closed by the server when it drops the client.
void SimClient::closeService(UInt32 connection) {
    request(wire::MessageType::ServiceClose, wire::encode(wire::ServiceCloseRequest{connection}),
            wire::MessageType::Done);
}

// On virtual time the daemon sleeps without a timeout, so events due on its buses wait until a
// client moves the clock.
void SimClient::advanceTimeMs(UInt32 ms) {
    request(wire::MessageType::AdvanceTime, wire::encode(wire::AdvanceTimeRequest{ms}), wire::MessageType::Done);
}

namespace {

// The event a message carries, or nothing when it is not an event.
std::optional<SimClient::Event> eventOf(const wire::Message& message) {
    // The id alone does not make an event: an Error with id 0 falls to the default case, and
    // request() then treats it as a refusal of the connection.
    if (message.id != 0) return std::nullopt;
    switch (message.type) {
    case wire::MessageType::ResetEvent:
        return wire::decode<wire::ResetEvent>(message.payload);
    case wire::MessageType::AsyncReport:
        return wire::decode<wire::AsyncReportEvent>(message.payload);
    case wire::MessageType::InterestEvent:
        return wire::decode<wire::InterestEventMessage>(message.payload);
    case wire::MessageType::PseudoSpaceWrite:
        return wire::decode<wire::PseudoSpaceWriteEvent>(message.payload);
    default:
        return std::nullopt;
    }
}

}  // namespace

bool SimClient::keepEvent(const wire::Message& message) {
    std::optional<Event> event = eventOf(message);
    if (!event) return false;
    // Only events that arrive after the switch go here; those already sorted by kind stay in their
    // own queues.
    if (m_inArrivalOrder) {
        m_ordered.push_back(std::move(*event));
        return true;
    }
    // Moves the event into the queue of its kind. The last branch takes PseudoSpaceWriteEvent
    // without naming it, so a type added to Event needs its own branch before that one.
    std::visit(
        [this](auto&& kept) {
            using T = std::decay_t<decltype(kept)>;
            if constexpr (std::is_same_v<T, wire::ResetEvent>)
                m_events.push_back(std::move(kept));
            else if constexpr (std::is_same_v<T, wire::AsyncReportEvent>)
                m_reports.push_back(std::move(kept));
            else if constexpr (std::is_same_v<T, wire::InterestEventMessage>)
                m_interests.push_back(std::move(kept));
            else
                m_spaceWrites.push_back(std::move(kept));
        },
        *event);
    return true;
}

// Swapping with an empty vector hands over the whole queue and leaves the member empty, so no
// event is given out twice.
std::vector<SimClient::Event> SimClient::takeEvents() {
    std::vector<Event> out;
    out.swap(m_ordered);
    return out;
}

// Failure can show in two ways: an Error answer throws ClientError, while the status inside a Done
// answer is returned, so callers must check it too.
IOReturn SimClient::setNotificationPort(UInt32 connection, UInt32 type, UInt32 reference) {
    return wire::decode<wire::DoneReply>(
               request(wire::MessageType::ServicePort,
                       wire::encode(wire::ServicePortRequest{connection, type, reference}), wire::MessageType::Done)
                   .payload)
        .status;
}

std::vector<wire::ResetEvent> SimClient::takeResetEvents() {
    std::vector<wire::ResetEvent> out;
    out.swap(m_events);
    return out;
}

std::vector<wire::InterestEventMessage> SimClient::takeInterestEvents() {
    std::vector<wire::InterestEventMessage> out;
    out.swap(m_interests);
    return out;
}

std::vector<wire::AsyncReportEvent> SimClient::takeAsyncReports() {
    std::vector<wire::AsyncReportEvent> out;
    out.swap(m_reports);
    return out;
}

// Tests the condition before reading, so an event already queued succeeds without touching the
// socket. Events of other kinds are kept along the way, and each read has its own bound. False
// covers a timeout, a lost connection and a message that is no event; broken() tells a lost
// connection from a timeout.
bool SimClient::waitUntil(const std::function<bool()>& ready) {
    while (!ready()) {
        try {
            if (!keepEvent(receive())) return false;
        } catch (const ClientError&) {
            return false;
        }
    }
    return true;
}

// Success leaves the event in its queue, so a second call returns at once until takeResetEvents()
// empties it.
bool SimClient::waitForResetEvent() {
    return waitUntil([this] { return !m_events.empty(); });
}

bool SimClient::waitForAsyncReport() {
    return waitUntil([this] { return !m_reports.empty(); });
}

bool SimClient::waitForInterestEvent() {
    return waitUntil([this] { return !m_interests.empty(); });
}

bool SimClient::waitForSpaceWrite() {
    return waitUntil([this] { return !m_spaceWrites.empty(); });
}

std::vector<wire::PseudoSpaceWriteEvent> SimClient::takeSpaceWrites() {
    std::vector<wire::PseudoSpaceWriteEvent> out;
    out.swap(m_spaceWrites);
    return out;
}

wire::PseudoSpaceMappedReply SimClient::mapPseudoSpace(UInt32 length, UInt32 controller) {
    return wire::decode<wire::PseudoSpaceMappedReply>(
        request(wire::MessageType::PseudoSpaceMap, wire::encode(wire::PseudoSpaceMapRequest{controller, length}),
                wire::MessageType::PseudoSpaceMapped)
            .payload);
}

// The server also unmaps whatever spaces a client still holds when it drops that client.
void SimClient::unmapPseudoSpace(UInt32 space) {
    request(wire::MessageType::PseudoSpaceUnmap, wire::encode(wire::PseudoSpaceUnmapRequest{space}),
            wire::MessageType::Done);
}

// Sends the same message as openService(), but names the registry entry and leaves the controller
// and service kind at the defaults of ServiceOpenRequest.
wire::ServiceOpenedReply SimClient::openServiceOfEntry(UInt64 entry, UInt32 type) {
    wire::ServiceOpenRequest open;
    open.type = type;
    open.entry = entry;
    return wire::decode<wire::ServiceOpenedReply>(
        request(wire::MessageType::ServiceOpen, wire::encode(open), wire::MessageType::ServiceOpened).payload);
}

std::vector<UInt64> SimClient::matching(const std::string& className) {
    return wire::decode<wire::RegistryEntriesReply>(request(wire::MessageType::RegistryMatching,
                                                            wire::encode(wire::RegistryNameQuery{className}),
                                                            wire::MessageType::RegistryEntries)
                                                        .payload)
        .entries;
}

// RegistryEntryQuery's second field carries a plane or a property name, depending on the request;
// this one needs neither and sends it empty.
std::vector<std::string> SimClient::classChain(UInt64 entry) {
    return wire::decode<wire::RegistryTextsReply>(request(wire::MessageType::RegistryClassChain,
                                                          wire::encode(wire::RegistryEntryQuery{entry, {}}),
                                                          wire::MessageType::RegistryTexts)
                                                      .payload)
        .texts;
}

// The result may be empty, so check it before using the first element.
std::vector<UInt64> SimClient::parent(UInt64 entry, const std::string& plane) {
    return wire::decode<wire::RegistryEntriesReply>(request(wire::MessageType::RegistryParent,
                                                            wire::encode(wire::RegistryEntryQuery{entry, plane}),
                                                            wire::MessageType::RegistryEntries)
                                                        .payload)
        .entries;
}

std::vector<UInt64> SimClient::children(UInt64 entry, const std::string& plane) {
    return wire::decode<wire::RegistryEntriesReply>(request(wire::MessageType::RegistryChildren,
                                                            wire::encode(wire::RegistryEntryQuery{entry, plane}),
                                                            wire::MessageType::RegistryEntries)
                                                        .payload)
        .entries;
}

// Here the query's second field holds the property name, where parent() and children() put the
// plane.
wire::RegistryPropertyReply SimClient::property(UInt64 entry, const std::string& name) {
    return wire::decode<wire::RegistryPropertyReply>(request(wire::MessageType::RegistryProperty,
                                                             wire::encode(wire::RegistryEntryQuery{entry, name}),
                                                             wire::MessageType::RegistryPropertyAnswer)
                                                         .payload);
}

// The messages that follow arrive as interest events. The server removes the interest when it
// drops the client.
void SimClient::addInterest(UInt64 entry) {
    request(wire::MessageType::RegistryInterest, wire::encode(wire::RegistryEntryQuery{entry, {}}),
            wire::MessageType::Done);
}

wire::FireWireTargetReply SimClient::fireWireTarget(UInt64 entry) {
    return wire::decode<wire::FireWireTargetReply>(request(wire::MessageType::FireWireTarget,
                                                           wire::encode(wire::FireWireTargetQuery{entry}),
                                                           wire::MessageType::FireWireTargetAnswer)
                                                       .payload);
}

// Fetches on demand the kind of view that the server also puts into each reset event.
wire::BusView SimClient::busView(UInt32 controller) {
    return wire::decode<wire::BusView>(request(wire::MessageType::BusView,
                                               wire::encode(wire::ControllerRequest{controller}),
                                               wire::MessageType::BusViewAnswer)
                                           .payload);
}

}  // namespace fwsim::daemon
