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
#include "fwsim/daemon/DaemonCounts.h"
#include "fwsim/daemon/SimClient.h"

namespace iokitsim {

class RemoteLink {
public:
    // The process's link when TARN_SIM_SOCKET is set (non-empty), else null. Connects on first use; a daemon that
    // cannot be reached leaves the process without FireWire (every later call answers kIOReturnNoDevice, the
    // registry has no entries) and says why once on standard error.
    static RemoteLink* instance();

    // How long a request waits for its answer before the link says once that the daemon is slow to answer; it
    // goes on waiting as long as the daemon's socket is open, since only a closed socket means the network is
    // gone. `waiting` also hears of every bound that passes (on the requesting thread, under the link's lock).
    struct Patience {
        int boundMs = 5000;
        std::function<void(int waitedMs)> waiting;
    };

    // A link to the daemon at that socket, for the process's instance and for tests.
    explicit RemoteLink(const std::string& socketPath);
    RemoteLink(const std::string& socketPath, Patience patience);
    ~RemoteLink();
    RemoteLink(const RemoteLink&) = delete;
    RemoteLink& operator=(const RemoteLink&) = delete;

    bool connected() const;

    // Runs f(SimClient&) under the link's lock; kIOReturnSuccess when it returned, a ClientError's status when it
    // threw one (a malformed answer is kIOReturnIPCError), kIOReturnNoDevice when the link is down. A broken
    // connection marks the link disconnected. Events met while answering are dispatched after the lock is
    // released.
    template <class F>
    IOReturn call(F&& f) {
        std::vector<Event> events;
        IOReturn status = kIOReturnSuccess;
        ++m_requests;
        {
            std::lock_guard lock(m_mutex);
            if (!m_client) return kIOReturnNoDevice;
            try {
                f(*m_client);
            } catch (const fwsim::daemon::ClientError& error) {
                status = error.status();
                noteFailure(error.what());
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
    // count, so every answer must be asked for.
    std::optional<UInt64> registryChanges() const { return m_counts ? m_counts->registryChanges() : std::nullopt; }

    // Asks the daemon for the messages posted on the entry, once for the link's life: every interest of the
    // process in the entry listens to the one stream, so none hears a message twice.
    IOReturn watchEntry(UInt64 entry);

private:
    using Event = fwsim::daemon::SimClient::Event;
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
    // Under m_mutex: after a failed request, drops the connection when it can no longer be used.
    void noteFailure(const std::string& why);
    // Under m_mutex: drops the connection and says why once.
    void lose(const std::string& why);

    mutable std::mutex m_mutex;
    std::unique_ptr<fwsim::daemon::SimClient> m_client;  // null once the link is down
    std::unique_ptr<fwsim::daemon::DaemonCountsReader> m_counts;  // the daemon's shared counts, made with the link
    std::set<UInt64> m_watched;                           // entries whose messages the daemon sends
    std::map<UInt32, fwsim::wire::BusView> m_views;       // by controller, renewed by each reset event
    UInt64 m_resetsHeard = 0;                             // the daemon's count of resets in the newest view
    int m_wake[2] = {-1, -1};  // wakes the reader thread when the link goes
    // The reader's pause between requests has a lock of its own, so its wake-ups never wait for a request.
    std::mutex m_pauseMutex;
    bool m_stopping = false;  // under m_pauseMutex
    std::condition_variable m_stop;  // wakes the reader's pause when the link goes
    std::atomic<UInt64> m_requests{0};  // requests made so far
    std::thread m_reader;

    std::recursive_mutex m_dispatchMutex;  // held while listeners run: removal waits for a running listener
    std::mutex m_listenersMutex;
    std::map<std::size_t, Listener> m_listeners;
    std::size_t m_nextListener = 1;
};

// Says a line on the standard error the program was started with (IOStudio.cpp keeps it), so a person learns
// why there is no FireWire even when the standard streams were sent elsewhere since.
void sayOnStartupStandardError(const std::string& line);

}  // namespace iokitsim
