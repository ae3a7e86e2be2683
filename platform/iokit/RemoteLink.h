// Internal to the IOKit stand-in: the process's connection to the simulator daemon when TARN_SIM_SOCKET names
// its socket. Several programs then share one simulated network, as every process of a Mac shares the kernel's
// FireWire bus: the stand-in asks the daemon what it would ask the in-process network, and the daemon's events
// (bus resets, messages posted on entries, what devices write into pseudo spaces, user clients' reports) reach
// listeners that post them to run loops, as the in-process network's observers do.
//
// One socket carries requests and events. Requests run one at a time under the link's lock, and the requesting
// thread reads its own answer; events that arrive before it are kept and dispatched when the request is done, in
// arrival order. A reader thread waits on the socket outside the lock for the events that come while no request
// does, drains what arrived without blocking and dispatches the events after releasing the lock. While requests
// follow one another the reader keeps off the socket, so an answer wakes only the thread that waits for it: the
// requests bring the events along meanwhile. A round trip is then one send and one receive on the client's side.
//
// Nothing waits behind a request that waits for the daemon. A request waits for its answer at most the patience
// (TARN_SIM_PATIENCE): past it the link is lost as if the daemon had gone. Whether the link is up is an atomic
// flag, read without the lock. The reader never waits for the lock: when a request holds it, that request reads
// the socket and hands on what it finds, and the reader waits for the request to end (each request tells it so)
// or for the link to go. The destructor hangs the socket up (shutdown), which wakes a request blocked on it, then
// waits for the requests in progress to end, which they do at once, and for the reader. The client and its
// socket live as long as the link, so the socket a thread hangs up or waits on is never another one that took
// its number.
//
// A link that is lost (the daemon went, or was given up) is to the program what a FireWire controller that went
// away is to a Mac's: every entry the process watches is terminated. Its listeners hear
// kIOMessageServiceIsTerminated once, behind the events the thread that found the loss had taken, on that thread
// and never under the link's lock; a link that goes because the program ends says nothing.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "MacErrors.h"
#include "StartupStandardError.h"
#include "fwsim/daemon/DaemonCounts.h"
#include "fwsim/daemon/SimClient.h"

namespace iokitsim {

class RemoteLink {
public:
    // The process's link when TARN_SIM_SOCKET is set (non-empty), else null. Connects on first use; a daemon that
    // cannot be reached leaves the process without FireWire (every later call answers kIOReturnNoDevice, the
    // registry has no entries) and says why once on standard error.
    static RemoteLink* instance();

    // How long a request waits for its answer before the link says that the daemon is slow to answer (once for
    // the link's life), and how long before it gives the daemon up: a daemon whose socket is open answers late
    // (a loaded machine, another program's long exchange, a daemon stopped for a moment), but one that has not
    // answered for the patience leaves the process without FireWire, as a daemon that went does. `waiting` also
    // hears of every bound that passes (on the requesting thread, under the link's lock). `say` hears the link's
    // lines (why there is no FireWire, that the daemon is slow); empty, they go to the program's standard error.
    struct Patience {
        int boundMs = 5000;
        std::function<void(int waitedMs)> waiting;
        // TARN_SIM_PATIENCE; a setting that is ignored or changed is said where the platform's lines go, since the
        // enabler's service may have sent standard error to /dev/null before the first IOKit call.
        int patienceMs = fwsim::daemon::patienceFromEnvironmentMs(platform::SayOnStartupStandardError);
        std::function<void(const std::string& line)> say;
    };

    // A link to the daemon at that socket, for the process's instance and for tests.
    explicit RemoteLink(const std::string& socketPath);
    RemoteLink(const std::string& socketPath, Patience patience);
    ~RemoteLink();
    RemoteLink(const RemoteLink&) = delete;
    RemoteLink& operator=(const RemoteLink&) = delete;

    // Whether the daemon is still there for this process; never waits (a request in progress included).
    bool connected() const { return m_connected.load(); }

    // Runs f(SimClient&) under the link's lock; kIOReturnSuccess when it returned, a ClientError's status when it
    // threw one (a malformed answer is kIOReturnIPCError), kIOReturnNoDevice when the link is down. A broken
    // connection, or a daemon that did not answer within the patience, marks the link disconnected. Events met
    // while answering are dispatched after the lock is released.
    template <class F>
    IOReturn call(F&& f) {
        const InUse use(*this);
        std::vector<Event> events;
        IOReturn status = kIOReturnSuccess;
        ++m_requests;
        {
            std::lock_guard lock(m_mutex);
            if (!m_connected) return kIOReturnNoDevice;
            try {
                f(*m_client);
            } catch (const fwsim::daemon::ClientError& error) {
                status = error.status();
                noteFailure(error);
            } catch (const fwsim::wire::WireError& error) {
                status = kIOReturnIPCError;
                lose(error.what());
            }
            // What the answer brought along; the socket itself is left to the reader.
            collectLocked(events, false);
        }
        dispatch(std::move(events));
        return status;
    }

    // Listeners run on the link's reader thread (or the requesting thread), never under the link's lock; they
    // post to run loops themselves. Each add returns an id for removeListener; once removeListener returns, the
    // listener neither runs nor is running (unless it removes itself from inside its own run).
    std::size_t addResetListener(std::function<void(const fwsim::wire::ResetEvent&)> listener);
    std::size_t addInterestListener(UInt64 entry, std::function<void(UInt32 messageType)> listener);
    std::size_t addSpaceWriteListener(UInt32 space,
                                      std::function<void(const fwsim::wire::PseudoSpaceWriteEvent&)> listener);
    std::size_t addReportListener(UInt32 connection,
                                  std::function<void(const fwsim::wire::AsyncReportEvent&)> listener);
    void removeListener(std::size_t id);

    // Runs look(view) on how a controller's bus stands: the view the last reset event brought, asked of the daemon
    // only the first time or when `fresh`. The kept view costs no system call while the daemon's shared count of
    // resets says it has heard of no reset since; else the socket is drained first, so the view is the new one.
    IOReturn busView(UInt32 controller, const std::function<void(const fwsim::wire::BusView&)>& look,
                     bool fresh = false);

    // The daemon's count of changes to its registry, read without a system call (DaemonCounts.h): an answer of the
    // registry taken while the count stood at c still holds while it stands at c. None when the daemon shares no
    // count, or the link is down (a daemon that was killed or given up leaves its count standing), so every answer
    // must be asked for.
    std::optional<UInt64> registryChanges() const {
        return m_counts && m_connected ? m_counts->registryChanges() : std::nullopt;
    }

    // Asks the daemon for the messages posted on the entry, once for the link's life: every interest of the
    // process in the entry listens to the one stream, so none hears a message twice.
    IOReturn watchEntry(UInt64 entry);

private:
    using Event = fwsim::daemon::SimClient::Event;
    // A request or a look at the bus, from its start until its events are handed on. When it ends, the reader,
    // which never waits for the lock, hears that the socket is free again, and a link that is going hears that
    // nothing uses it any more.
    class InUse {
    public:
        explicit InUse(RemoteLink& link) : m_link(link) { ++link.m_inUse; }
        ~InUse() { m_link.useEnded(); }
        InUse(const InUse&) = delete;
        InUse& operator=(const InUse&) = delete;

    private:
        RemoteLink& m_link;
    };
    struct Listener {
        std::size_t kind;  // the index of the event's type in Event
        UInt64 key = 0;    // the entry, space or connection it listens to (resets: none)
        std::function<void(const Event&)> run;
    };

    void readerLoop();
    std::size_t addListener(Listener listener);
    // Under m_mutex: takes the events the client kept, draining what the socket holds first when `drain`.
    void collectLocked(std::vector<Event>& events, bool drain = true);
    // Runs the events' listeners in order. Events met by a request that a listener makes are run after the
    // ones already taken, not inside them.
    void dispatch(std::vector<Event> events);
    // Under m_mutex: asks the daemon for the controller's view, keeps it and runs look(view).
    IOReturn askView(UInt32 controller, std::vector<Event>& events,
                     const std::function<void(const fwsim::wire::BusView&)>& look);
    // Tells the reader and a link that is going that a request or look ended.
    void useEnded();
    void wakeReader();
    void say(const std::string& line) const;
    // The line that says the daemon did not answer within the patience, and that the program goes on without it.
    static std::string silentLine(const fwsim::daemon::DaemonSilent& silent);
    // Under m_mutex: after a failed request, drops the connection when it can no longer be used.
    void noteFailure(const fwsim::daemon::ClientError& error);
    // Under m_mutex: drops the connection and says once that the daemon is gone, and why.
    void lose(const std::string& why);
    // Under m_mutex: drops the connection and says the line once (unless the link itself is going).
    void loseSaying(const std::string& line);
    // Under m_mutex: the messages of a lost link, kept for the next dispatch.
    void terminateWatchedEntries();

    std::mutex m_mutex;
    std::unique_ptr<fwsim::daemon::SimClient> m_client;  // made with the link, kept until it goes
    std::atomic<bool> m_connected{false};                 // the client can be used: set once, cleared once
    std::unique_ptr<fwsim::daemon::DaemonCountsReader> m_counts;  // the daemon's shared counts, made with the link
    std::set<UInt64> m_watched;                           // entries whose messages the daemon sends
    std::map<UInt32, fwsim::wire::BusView> m_views;       // by controller, renewed by each reset event
    UInt64 m_resetsHeard = 0;                             // the daemon's count of resets in the newest view
    int m_wake[2] = {-1, -1};  // wakes the reader thread when the link goes
    std::function<void(const std::string&)> m_say;  // where the link's lines go, when not the standard error
    std::atomic<bool> m_saidSlow{false};  // the line that the daemon is slow to answer was said
    // The reader's pauses (between requests, and while a request holds the lock) have a lock of their own, so
    // its wake-ups never wait for a request.
    std::mutex m_pauseMutex;
    std::atomic<bool> m_stopping{false};  // changed under m_pauseMutex
    std::condition_variable m_stop;  // wakes the reader's pauses and the destructor when the link goes or a use ends
    std::atomic<UInt64> m_requests{0};  // requests made so far
    std::atomic<int> m_inUse{0};        // requests and looks in progress
    std::atomic<UInt64> m_usesEnded{0};  // requests and looks ended so far
    std::thread m_reader;

    std::recursive_mutex m_dispatchMutex;  // held while listeners run: removal waits for a running listener
    // The messages of the loss, taken by the dispatch that follows it; a lock of their own, so a dispatch never
    // waits for a request.
    std::mutex m_lossMutex;
    std::vector<Event> m_lossMessages;
    std::mutex m_listenersMutex;
    std::map<std::size_t, Listener> m_listeners;
    std::size_t m_nextListener = 1;
};

}  // namespace iokitsim
