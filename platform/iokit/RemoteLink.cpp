#include "RemoteLink.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <deque>
#include <type_traits>
#include <utility>
#include <variant>

#include "IOObjectTable.h"
#include "StartupStandardError.h"

namespace iokitsim {

namespace {

constexpr char kSocketVariable[] = "TARN_SIM_SOCKET";
// How long the reader waits on the socket before it looks again whether the link is going: the wake pipe ends
// the wait at once, so this only bounds a wake that got lost.
constexpr int kReaderWaitMs = 1000;
// How long requests must have stopped before the reader waits on the socket again. Events that come meanwhile
// wait at most this long, unless a request brings them first.
constexpr auto kReaderPause = std::chrono::milliseconds(2);

std::string clientName() {
    std::string name = program_invocation_short_name ? program_invocation_short_name : "";
    if (name.empty()) name = "program";
    return name.substr(0, fwsim::wire::kMaxNameLength);
}

// The key an event is listened to by: its entry, space or connection; resets have none.
UInt64 keyOf(const fwsim::daemon::SimClient::Event& event) {
    return std::visit(
        [](const auto& e) -> UInt64 {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, fwsim::wire::InterestEventMessage>)
                return e.entry;
            else if constexpr (std::is_same_v<T, fwsim::wire::PseudoSpaceWriteEvent>)
                return e.space;
            else if constexpr (std::is_same_v<T, fwsim::wire::AsyncReportEvent>)
                return e.connection;
            else
                return 0;
        },
        event);
}

}  // namespace

RemoteLink* RemoteLink::instance() {
    static RemoteLink* const link = []() -> RemoteLink* {
        const char* path = std::getenv(kSocketVariable);
        if (path == nullptr || *path == '\0') return nullptr;
        // The link's listeners reach the handle table: made first, it is destroyed after the link, whose
        // destructor stops the reader thread, so no listener runs once the table is gone.
        ObjectTable::instance();
        static RemoteLink process(path);
        return &process;
    }();
    return link;
}

RemoteLink::RemoteLink(const std::string& socketPath) : RemoteLink(socketPath, Patience{}) {}

std::string RemoteLink::silentLine(const fwsim::daemon::DaemonSilent& silent) {
    return std::string("IOKit: ") + silent.what() + "; going on without it\n";
}

RemoteLink::RemoteLink(const std::string& socketPath, Patience patience) : m_say(std::move(patience.say)) {
    try {
        auto client = std::make_unique<fwsim::daemon::SimClient>(socketPath, clientName(), patience.boundMs,
                                                                 patience.patienceMs);
        // The client tells only of bounds that passed: the first is the one to say.
        client->setWaitingObserver([this, waiting = std::move(patience.waiting)](int waitedMs) {
            if (!m_saidSlow.exchange(true))
                say("IOKit: the simulated FireWire network is slow to answer; waiting for it\n");
            if (waiting) waiting(waitedMs);
        });
        client->keepEventsInArrivalOrder();
        client->subscribe();
        m_client = std::move(client);
        m_counts = std::make_unique<fwsim::daemon::DaemonCountsReader>(fwsim::daemon::daemonCountsPath(socketPath));
    } catch (const fwsim::daemon::DaemonSilent& silent) {
        say(silentLine(silent));
        return;
    } catch (const std::exception& error) {
        say(std::string("IOKit: no simulated FireWire network: ") + error.what() + "\n");
        m_client.reset();
        return;
    }
    if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        const std::string why = std::strerror(errno);
        m_client.reset();
        say("IOKit: no simulated FireWire network: pipe: " + why + "\n");
        return;
    }
    m_connected = true;
    m_reader = std::thread(&RemoteLink::readerLoop, this);
}

RemoteLink::~RemoteLink() {
    {
        std::lock_guard lock(m_pauseMutex);
        m_stopping = true;
    }
    m_stop.notify_all();
    wakeReader();
    if (m_client) {
        // A request still blocked on the socket wakes and fails at once: the wait for the requests in progress is
        // a wait for them to unwind, never for the daemon.
        m_client->hangUp();
        std::unique_lock pause(m_pauseMutex);
        m_stop.wait(pause, [this] { return m_inUse.load() == 0; });
    }
    if (m_reader.joinable()) m_reader.join();
    for (int fd : m_wake)
        if (fd >= 0) close(fd);
}

void RemoteLink::say(const std::string& line) const {
    if (m_say) {
        m_say(line);
    } else {
        platform::SayOnStartupStandardError(line);
    }
}

void RemoteLink::wakeReader() {
    if (m_wake[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = write(m_wake[1], &byte, 1);
    }
}

void RemoteLink::useEnded() {
    // Under the pause's lock: a waiter that has just found the use going on is waiting before it is told, and a
    // link that is going cannot be destroyed before this returns.
    std::lock_guard lock(m_pauseMutex);
    ++m_usesEnded;
    --m_inUse;
    m_stop.notify_all();
}

void RemoteLink::readerLoop() {
    const int socket = m_client->socket();
    UInt64 seen = m_requests.load();
    for (;;) {
        // Requests made lately: their answers would wake this thread for nothing, so it waits for a pause.
        for (UInt64 now = m_requests.load(); now != seen; now = m_requests.load()) {
            seen = now;
            std::unique_lock lock(m_pauseMutex);
            if (m_stop.wait_for(lock, kReaderPause, [this] { return m_stopping.load(); })) return;
        }
        pollfd fds[2] = {{socket, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        const int ready = poll(fds, 2, kReaderWaitMs);
        const int pollError = ready < 0 ? errno : 0;
        if (ready > 0 && fds[1].revents != 0) return;  // the link is going
        std::vector<Event> events;
        const UInt64 ended = m_usesEnded.load();
        {
            std::unique_lock lock(m_mutex, std::try_to_lock);
            if (!lock.owns_lock()) {
                // A request holds the link: it reads the socket itself and hands on what comes. The reader waits for
                // it to end, not for the lock, so nothing that waits for the reader waits for the request.
                std::unique_lock pause(m_pauseMutex);
                m_stop.wait_for(pause, std::chrono::milliseconds(kReaderWaitMs),
                                [&] { return m_stopping.load() || m_usesEnded.load() != ended; });
                if (m_stopping) return;
                continue;
            }
            if (!m_connected) return;
            if (ready < 0 && pollError != EINTR) {
                lose(std::string("poll: ") + std::strerror(pollError));
            } else if (ready > 0 && fds[0].revents != 0) {
                // Whatever woke the wait, a request may have read the bytes meanwhile: draining never blocks.
                collectLocked(events);
            }
        }
        // A loss found here is handed on here; the next turn finds the link gone.
        dispatch(std::move(events));
    }
}

void RemoteLink::collectLocked(std::vector<Event>& events, bool drain) {
    if (!m_connected) return;
    std::string failure;
    try {
        m_client->pumpAvailable(drain);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    std::vector<Event> kept = m_client->takeEvents();
    // The views are renewed before anyone hears of the resets, so a reset handler sees the new generation. A view
    // asked for meanwhile may be newer than an event that came before its answer: generations only go up.
    for (const Event& event : kept) {
        const auto* reset = std::get_if<fwsim::wire::ResetEvent>(&event);
        if (reset == nullptr) continue;
        m_resetsHeard = std::max(m_resetsHeard, reset->view.resets);
        const auto known = m_views.find(reset->controller);
        if (known == m_views.end() || reset->view.generation > known->second.generation)
            m_views[reset->controller] = reset->view;
    }
    events.insert(events.end(), std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()));
    if (!failure.empty()) lose(failure);
}

void RemoteLink::noteFailure(const fwsim::daemon::ClientError& error) {
    if (!m_connected || !m_client->broken()) return;
    if (const auto* silent = dynamic_cast<const fwsim::daemon::DaemonSilent*>(&error)) {
        loseSaying(silentLine(*silent));
    } else {
        lose(error.what());
    }
}

void RemoteLink::lose(const std::string& why) {
    loseSaying("IOKit: the simulated FireWire network is gone: " + why + "\n");
}

void RemoteLink::loseSaying(const std::string& line) {
    if (!m_connected.exchange(false)) return;
    // The daemon, silent or not, sees this process go and gives back what it held; the reader wakes and ends.
    m_client->hangUp();
    if (!m_stopping) {
        say(line);
        terminateWatchedEntries();
    }
    wakeReader();
}

void RemoteLink::terminateWatchedEntries() {
    // The daemon sends each watched entry's messages once for the process, so one message per entry reaches every
    // interest in it. Nothing posts on the entries any more, so this is the last each hears.
    std::lock_guard lock(m_lossMutex);
    for (UInt64 entry : m_watched)
        m_lossMessages.emplace_back(fwsim::wire::InterestEventMessage{entry, kIOMessageServiceIsTerminated});
}

std::size_t RemoteLink::addListener(Listener listener) {
    std::lock_guard lock(m_listenersMutex);
    const std::size_t id = m_nextListener++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

std::size_t RemoteLink::addResetListener(std::function<void(const fwsim::wire::ResetEvent&)> listener) {
    using T = fwsim::wire::ResetEvent;
    return addListener({Event(std::in_place_type<T>).index(), 0,
                        [listener = std::move(listener)](const Event& e) { listener(std::get<T>(e)); }});
}

std::size_t RemoteLink::addInterestListener(UInt64 entry, std::function<void(UInt32 messageType)> listener) {
    using T = fwsim::wire::InterestEventMessage;
    return addListener({Event(std::in_place_type<T>).index(), entry,
                        [listener = std::move(listener)](const Event& e) { listener(std::get<T>(e).messageType); }});
}

std::size_t RemoteLink::addSpaceWriteListener(UInt32 space,
                                              std::function<void(const fwsim::wire::PseudoSpaceWriteEvent&)> listener) {
    using T = fwsim::wire::PseudoSpaceWriteEvent;
    return addListener({Event(std::in_place_type<T>).index(), space,
                        [listener = std::move(listener)](const Event& e) { listener(std::get<T>(e)); }});
}

std::size_t RemoteLink::addReportListener(UInt32 connection,
                                          std::function<void(const fwsim::wire::AsyncReportEvent&)> listener) {
    using T = fwsim::wire::AsyncReportEvent;
    return addListener({Event(std::in_place_type<T>).index(), connection,
                        [listener = std::move(listener)](const Event& e) { listener(std::get<T>(e)); }});
}

void RemoteLink::removeListener(std::size_t id) {
    // Waits for a dispatch in progress on another thread, so the listener is not running when this returns.
    std::lock_guard dispatching(m_dispatchMutex);
    std::lock_guard lock(m_listenersMutex);
    m_listeners.erase(id);
}

void RemoteLink::dispatch(std::vector<Event> events) {
    // The events still to run on this thread, while it runs listeners of this link.
    thread_local std::deque<Event>* t_queue = nullptr;
    thread_local const RemoteLink* t_owner = nullptr;
    {
        // Every path that can lose the link dispatches after it, so the loss's messages go out with the events
        // found before it, behind them.
        std::lock_guard lock(m_lossMutex);
        events.insert(events.end(), std::make_move_iterator(m_lossMessages.begin()),
                      std::make_move_iterator(m_lossMessages.end()));
        m_lossMessages.clear();
    }
    if (events.empty()) return;
    if (t_owner == this && t_queue) {
        t_queue->insert(t_queue->end(), std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()));
        return;
    }
    std::lock_guard dispatching(m_dispatchMutex);
    std::deque<Event> queue(std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()));
    std::deque<Event>* const outerQueue = t_queue;
    const RemoteLink* const outerOwner = t_owner;
    t_queue = &queue;
    t_owner = this;
    struct Restore {
        std::deque<Event>*& queue;
        const RemoteLink*& owner;
        std::deque<Event>* oldQueue;
        const RemoteLink* oldOwner;
        ~Restore() {
            queue = oldQueue;
            owner = oldOwner;
        }
    } restore{t_queue, t_owner, outerQueue, outerOwner};
    while (!queue.empty()) {
        const Event event = std::move(queue.front());
        queue.pop_front();
        const UInt64 key = keyOf(event);
        std::vector<std::size_t> ids;
        {
            std::lock_guard lock(m_listenersMutex);
            for (const auto& [id, listener] : m_listeners)
                if (listener.kind == event.index() && listener.key == key) ids.push_back(id);
        }
        for (std::size_t id : ids) {
            // A listener run before may have removed this one.
            std::function<void(const Event&)> run;
            {
                std::lock_guard lock(m_listenersMutex);
                auto it = m_listeners.find(id);
                if (it == m_listeners.end()) continue;
                run = it->second.run;
            }
            run(event);
        }
    }
}

IOReturn RemoteLink::busView(UInt32 controller, const std::function<void(const fwsim::wire::BusView&)>& look,
                             bool fresh) {
    const InUse use(*this);
    std::vector<Event> events;
    IOReturn status = kIOReturnSuccess;
    {
        std::lock_guard lock(m_mutex);
        // A reset the daemon made since the kept view: its event is on the socket.
        const std::optional<UInt64> announced = m_counts ? m_counts->resets() : std::nullopt;
        if (m_connected && (!announced || *announced > m_resetsHeard)) collectLocked(events);
        const auto kept = m_views.find(controller);
        if (!m_connected) {
            status = kIOReturnNoDevice;  // perhaps lost just now: what it brought is still handed on
        } else if (!fresh && kept != m_views.end()) {
            look(kept->second);
        } else {
            status = askView(controller, events, look);
        }
    }
    dispatch(std::move(events));
    return status;
}

IOReturn RemoteLink::askView(UInt32 controller, std::vector<Event>& events,
                             const std::function<void(const fwsim::wire::BusView&)>& look) {
    ++m_requests;
    try {
        fwsim::wire::BusView view = m_client->busView(controller);
        // What the answer brought along comes first: a reset event before it is older than the answer.
        collectLocked(events, false);
        m_resetsHeard = std::max(m_resetsHeard, view.resets);
        look(m_views[controller] = std::move(view));
        return kIOReturnSuccess;
    } catch (const fwsim::daemon::ClientError& error) {
        noteFailure(error);
        return error.status();
    } catch (const fwsim::wire::WireError& error) {
        lose(error.what());
        return kIOReturnIPCError;
    }
}

IOReturn RemoteLink::watchEntry(UInt64 entry) {
    return call([&](fwsim::daemon::SimClient& client) {
        if (m_watched.count(entry) != 0) return;
        client.addInterest(entry);
        m_watched.insert(entry);
    });
}

}  // namespace iokitsim
