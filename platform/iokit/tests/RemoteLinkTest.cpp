// The link to the simulator daemon, made in the test's process against a server on a thread of the test (or the
// daemon program, where the daemon must be stopped): what it answers, which events reach which listeners, and what
// a daemon that is missing, late or gone leaves.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include "DaemonTestSupport.h"
#include "RemoteLink.h"
#include "ServiceConnection.h"
#include "fwsim/daemon/DaemonCounts.h"

using namespace daemontest;
using fwsim::daemon::SimClient;
using iokitsim::RemoteLink;

namespace {

// Values listeners hand over from the reader thread; a wait is bounded, never a sleep.
template <class T>
class Inbox {
public:
    void put(T value) {
        std::lock_guard lock(m_mutex);
        m_items.push_back(std::move(value));
        m_changed.notify_all();
    }
    bool waitFor(std::size_t count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(5), [&] { return m_items.size() >= count; });
    }
    std::vector<T> items() {
        std::lock_guard lock(m_mutex);
        return m_items;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<T> m_items;
};

class RemoteLinkTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(m_studio.server->startError(), ""); }

    ServedStudio m_studio;
};

TEST_F(RemoteLinkTest, AnswersRequestsAndHandsEventsToTheirListenersOnly) {
    RemoteLink link(m_studio.socket);
    ASSERT_TRUE(link.connected());
    std::vector<UInt64> devices;
    ASSERT_EQ(link.call([&](SimClient& client) { devices = client.matching("IOFireWireDevice"); }), kIOReturnSuccess);
    ASSERT_EQ(devices.size(), 2u);

    Inbox<UInt32> resets;
    Inbox<UInt32> watched;
    Inbox<UInt32> other;
    link.addResetListener([&](const fwsim::wire::ResetEvent& event) { resets.put(event.view.generation); });
    link.addInterestListener(devices[0], [&](UInt32 message) { watched.put(message); });
    link.addInterestListener(devices[1], [&](UInt32 message) { other.put(message); });
    ASSERT_EQ(link.call([&](SimClient& client) { client.addInterest(devices[0]); }), kIOReturnSuccess);

    // A reset caused by another program reaches the link on its reader thread.
    SimClient manager(m_studio.socket, "manager");
    const UInt32 before = manager.busInfo().generation;
    manager.resetBus();
    ASSERT_TRUE(resets.waitFor(1));
    ASSERT_TRUE(watched.waitFor(1));
    EXPECT_EQ(resets.items(), std::vector<UInt32>{before + 1});
    EXPECT_EQ(watched.items().front(), 0xE0000030u) << "resumed: the node stayed";

    // A reset caused through the link itself: its events came with the answer and are dispatched after it.
    ASSERT_EQ(link.call([](SimClient& client) { client.resetBus(); }), kIOReturnSuccess);
    ASSERT_TRUE(resets.waitFor(2));
    EXPECT_EQ(resets.items().back(), before + 2);
    EXPECT_TRUE(other.items().empty()) << "no interest was asked for the second node";
}

TEST_F(RemoteLinkTest, ARefusalIsAStatusAndARemovedListenerHearsNothingMore) {
    RemoteLink link(m_studio.socket);
    // The daemon refuses an entry it does not know; the link stays up.
    EXPECT_NE(link.call([](SimClient& client) { client.addInterest(0xFFFFFFFFull); }), kIOReturnSuccess);
    EXPECT_TRUE(link.connected());

    Inbox<UInt32> kept;
    Inbox<UInt32> removed;
    link.addResetListener([&](const fwsim::wire::ResetEvent& event) { kept.put(event.view.generation); });
    const std::size_t id =
        link.addResetListener([&](const fwsim::wire::ResetEvent& event) { removed.put(event.view.generation); });
    link.removeListener(id);
    SimClient manager(m_studio.socket, "manager");
    manager.resetBus();
    ASSERT_TRUE(kept.waitFor(1));
    EXPECT_TRUE(removed.items().empty());
}

TEST_F(RemoteLinkTest, ADaemonThatGoesAwayLeavesTheLinkDown) {
    RemoteLink link(m_studio.socket);
    ASSERT_TRUE(link.connected());
    m_studio.server.reset();
    // Either the reader saw the close or the request does: the call fails and the link stays down.
    EXPECT_NE(link.call([](SimClient& client) { client.busInfo(); }), kIOReturnSuccess);
    EXPECT_FALSE(link.connected());
    bool ran = false;
    EXPECT_EQ(link.call([&](SimClient&) { ran = true; }), kIOReturnNoDevice);
    EXPECT_FALSE(ran);
}

// A user client opened on an entry through the link says what happened, as IOServiceOpen on a network of this
// process does: an entry without a kernel service cannot be opened, one that is not there is no device.
TEST_F(RemoteLinkTest, OpeningAnEntrySaysWhetherItIsGoneOrHasNoService) {
    RemoteLink link(m_studio.socket);
    std::vector<UInt64> devices;
    std::vector<UInt64> streamDevices;
    ASSERT_EQ(link.call([&](SimClient& client) {
        devices = client.matching("IOFireWireDevice");
        streamDevices = client.matching("Velmor1394StreamDevice");
    }),
              kIOReturnSuccess);
    ASSERT_FALSE(devices.empty());
    ASSERT_EQ(streamDevices.size(), 1u);
    const struct {
        const char* what;
        UInt64 entry;
        IOReturn status;
    } kCases[] = {
        {"a node, which has no kernel service", devices[0], kIOReturnUnsupported},
        {"an entry that is not there", 0xFFFF'FFF0ull, kIOReturnNoDevice},
        {"the stream device", streamDevices[0], kIOReturnSuccess},
    };
    for (const auto& c : kCases) {
        std::unique_ptr<iokitsim::ServiceConnection> connection;
        EXPECT_EQ(iokitsim::openRemoteConnection(link, c.entry, 0, connection), c.status) << c.what;
        EXPECT_EQ(connection != nullptr, c.status == kIOReturnSuccess) << c.what;
        EXPECT_TRUE(link.connected()) << c.what;
    }
}

// A reset another program makes shows in the kept bus view at the next look, with no request asking about the
// bus: at once when the daemon shares its count of resets, and by reading the socket first when it does not.
class RemoteLinkViews : public RemoteLinkTest, public testing::WithParamInterface<bool> {};

TEST_P(RemoteLinkViews, AResetByAnotherProgramShowsAtTheNextLook) {
    const bool sharedCount = GetParam();
    if (!sharedCount) {
        ASSERT_EQ(unlink(fwsim::daemon::daemonCountsPath(m_studio.socket).c_str()), 0);
    }
    RemoteLink link(m_studio.socket);
    UInt32 first = 0;
    ASSERT_EQ(link.busView(0, [&](const fwsim::wire::BusView& view) { first = view.generation; }), kIOReturnSuccess);

    SimClient manager(m_studio.socket, "manager");
    manager.resetBus();  // answered once the link's event is on its socket
    const auto quiet = m_studio.server->traffic();
    UInt32 renewed = 0;
    ASSERT_EQ(link.busView(0, [&](const fwsim::wire::BusView& view) { renewed = view.generation; }), kIOReturnSuccess);
    EXPECT_EQ(renewed, first + 1);
    EXPECT_EQ(m_studio.server->traffic().received, quiet.received) << "nothing asked about the bus";
}

INSTANTIATE_TEST_SUITE_P(Views, RemoteLinkViews, testing::Bool(), [](const testing::TestParamInfo<bool>& param) {
    return std::string(param.param ? "WithTheSharedCountOfResets" : "WithoutIt");
});

TEST(RemoteLinkAlone, NoDaemonAtTheSocketMeansNoFireWire) {
    TempFolder folder;
    RemoteLink link(folder.path() + "/nobody.sock");
    EXPECT_FALSE(link.connected());
    bool ran = false;
    EXPECT_EQ(link.call([&](SimClient&) { ran = true; }), kIOReturnNoDevice);
    EXPECT_FALSE(ran);
}

// A daemon stopped (SIGSTOP) by the test: resumed when the test ends however it ends, so that nothing the test
// started stays blocked on it.
class StoppedDaemon {
public:
    explicit StoppedDaemon(pid_t pid) : m_pid(pid) { m_stopped = kill(pid, SIGSTOP) == 0; }
    ~StoppedDaemon() { resume(); }
    StoppedDaemon(const StoppedDaemon&) = delete;
    StoppedDaemon& operator=(const StoppedDaemon&) = delete;
    bool stopped() const { return m_stopped; }
    void resume() {
        if (m_stopped) kill(m_pid, SIGCONT);
        m_stopped = false;
    }

private:
    pid_t m_pid;
    bool m_stopped = false;
};

// The daemon program on the two-node studio in a folder of its own, for tests that stop it.
struct DaemonProgram {
    TempFolder folder;
    std::string socket = folder.path() + "/simd.sock";
    std::string scenario = [this] {
        const std::string path = folder.path() + "/two-nodes.json";
        std::ofstream(path) << kTwoNodeScenario;
        return path;
    }();
    Daemon daemon{TARN_SIMD_PROGRAM, socket, scenario};
};

constexpr auto kCallEndsWithin = std::chrono::seconds(10);

// One thread serves every program, so a loaded machine or another program's long exchange answers late. A daemon
// stopped (SIGSTOP) under a request for longer than the link's bound answers once it goes on, and the program goes
// on with the same studio; only a daemon that ends is gone. The link says once that the daemon is slow, however many
// requests find it so. The link's bound is made short, so that the stop, which must outlast it, keeps the test
// short: the test waits until the link has waited two bounds, never a guessed time.
TEST(RemoteLinkPatience, ADaemonStoppedPastTheBoundAnswersLateAndOnlyOneThatEndsIsGone) {
    constexpr int kShortBoundMs = 20;
    DaemonProgram studio;
    Daemon& daemon = studio.daemon;
    const std::string& socket = studio.socket;
    ASSERT_NE(daemon.startLine().find("serving"), std::string::npos);

    Inbox<int> waited;
    Inbox<std::string> said;
    RemoteLink link(socket, {kShortBoundMs, [&](int waitedMs) { waited.put(waitedMs); }, 60'000,
                             [&](const std::string& line) { said.put(line); }});
    ASSERT_TRUE(link.connected());
    Inbox<UInt32> resets;
    link.addResetListener([&](const fwsim::wire::ResetEvent& event) { resets.put(event.view.generation); });
    UInt32 before = 0;
    ASSERT_EQ(link.call([&](SimClient& client) { before = client.busInfo().generation; }), kIOReturnSuccess);

    // Two requests in turn find the daemon stopped past two bounds. A request may still tell a third bound after the
    // daemon goes on (a loaded machine schedules it late), so each request's bounds are read from where it began.
    for (std::size_t slow = 1; slow <= 2; ++slow) {
        StoppedDaemon stopped(daemon.pid());
        ASSERT_TRUE(stopped.stopped());
        const std::size_t toldBefore = waited.items().size();
        IOReturn status = kIOReturnError;
        UInt32 answered = 0;
        std::thread program(
            [&] { status = link.call([&](SimClient& client) { answered = client.busInfo().generation; }); });
        const bool outlasted = waited.waitFor(toldBefore + 2);
        stopped.resume();
        program.join();
        ASSERT_TRUE(outlasted) << "request " << slow << " did not wait past the bound";
        EXPECT_EQ(waited.items()[toldBefore], kShortBoundMs);
        EXPECT_EQ(waited.items()[toldBefore + 1], 2 * kShortBoundMs);
        EXPECT_EQ(status, kIOReturnSuccess);
        EXPECT_EQ(answered, before);
        EXPECT_TRUE(link.connected());
    }
    EXPECT_EQ(said.items(),
              std::vector<std::string>{"IOKit: the simulated FireWire network is slow to answer; waiting for it\n"});
    // The same connection: a reset another program makes reaches the link's listener.
    SimClient manager(socket, "manager");
    manager.resetBus();
    ASSERT_TRUE(resets.waitFor(1));
    EXPECT_EQ(resets.items().back(), before + 1);

    ASSERT_EQ(kill(daemon.pid(), SIGKILL), 0);
    std::string out;
    std::string err;
    daemon.waitForExit(out, err);
    EXPECT_NE(link.call([](SimClient& client) { client.busInfo(); }), kIOReturnSuccess);
    EXPECT_FALSE(link.connected()) << "a daemon that ended still counts as there";
}

// A daemon that keeps its socket open but does not answer (stopped) for the link's patience is given up: the call
// ends at the patience with the link lost, said once; while the call waits, connected() answers from another
// thread without waiting for it; every later call is no device at once. The test asks connected() from inside the
// call's wait (the waiting observer runs under the link's lock), so an answer proves it takes no lock.
TEST(RemoteLinkPatience, ADaemonSilentForThePatienceIsLostAndConnectedAnswersMeanwhile) {
    constexpr int kShortBoundMs = 20;
    constexpr int kShortPatienceMs = 60;
    DaemonProgram program;
    ASSERT_NE(program.daemon.startLine().find("serving"), std::string::npos);

    Inbox<int> waited;
    Inbox<std::string> said;
    std::optional<bool> connectedMeanwhile;
    std::thread asker;
    RemoteLink* asked = nullptr;
    RemoteLink link(program.socket,
                    {kShortBoundMs,
                     [&](int waitedMs) {
                         waited.put(waitedMs);
                         if (waitedMs != kShortBoundMs) return;
                         std::promise<bool> answer;
                         std::future<bool> answered = answer.get_future();
                         asker = std::thread([&asked, answer = std::move(answer)]() mutable {
                             answer.set_value(asked->connected());
                         });
                         if (answered.wait_for(std::chrono::seconds(5)) == std::future_status::ready)
                             connectedMeanwhile = answered.get();
                     },
                     kShortPatienceMs, [&](const std::string& line) { said.put(line); }});
    asked = &link;
    ASSERT_TRUE(link.connected());
    UInt32 generation = 0;
    ASSERT_EQ(link.call([&](SimClient& client) { generation = client.busInfo().generation; }), kIOReturnSuccess);

    StoppedDaemon stopped(program.daemon.pid());
    ASSERT_TRUE(stopped.stopped());
    std::promise<IOReturn> callEnded;
    std::future<IOReturn> status = callEnded.get_future();
    std::thread caller([&] { callEnded.set_value(link.call([](SimClient& client) { client.busInfo(); })); });
    const bool ended = status.wait_for(kCallEndsWithin) == std::future_status::ready;
    // Asked only of a link whose call ended: a link still waiting on the daemon would hold the test up too.
    const bool connectedAfter = ended ? link.connected() : true;
    stopped.resume();
    caller.join();
    if (asker.joinable()) asker.join();

    EXPECT_EQ(connectedMeanwhile, std::optional<bool>(true)) << "connected() did not answer while the call waited";
    ASSERT_TRUE(ended) << "the call still waits on the silent daemon";
    EXPECT_EQ(status.get(), kIOReturnIPCError);
    EXPECT_EQ(waited.items(), (std::vector<int>{20, 40, 60})) << "the call did not wait exactly the patience";
    EXPECT_FALSE(connectedAfter);
    EXPECT_EQ(said.items(), (std::vector<std::string>{
                                "IOKit: the simulated FireWire network is slow to answer; waiting for it\n",
                                "IOKit: the simulated FireWire network has not answered for 0.06 s; going on without it\n"}));
    // The daemon answers again, but the link stays lost, as for a daemon that went: no late answer is taken for
    // another request's.
    bool ran = false;
    EXPECT_EQ(link.call([&](SimClient&) { ran = true; }), kIOReturnNoDevice);
    EXPECT_FALSE(ran);
    EXPECT_EQ(link.busView(0, [](const fwsim::wire::BusView&) {}), kIOReturnNoDevice);
    EXPECT_EQ(link.registryChanges(), std::nullopt) << "the registry's kept answers would still be given";
    EXPECT_EQ(said.items().size(), 2u) << "the loss was said again";
}

// Neither the link's reader nor its destructor waits for a request that waits on a silent daemon: the link goes at
// once (a program can quit), and the request, woken, fails without a word, since the program is ending.
TEST(RemoteLinkPatience, ALinkThatGoesWakesTheRequestThatWaitsOnASilentDaemon) {
    DaemonProgram program;
    ASSERT_NE(program.daemon.startLine().find("serving"), std::string::npos);
    Inbox<int> waited;
    Inbox<std::string> said;
    auto link = std::make_unique<RemoteLink>(
        program.socket, RemoteLink::Patience{20, [&](int waitedMs) { waited.put(waitedMs); }, 60'000,
                                             [&](const std::string& line) { said.put(line); }});
    ASSERT_TRUE(link->connected());

    StoppedDaemon stopped(program.daemon.pid());
    ASSERT_TRUE(stopped.stopped());
    std::promise<IOReturn> callEnded;
    std::future<IOReturn> status = callEnded.get_future();
    std::thread caller([&] { callEnded.set_value(link->call([](SimClient& client) { client.busInfo(); })); });
    ASSERT_TRUE(waited.waitFor(1)) << "the request did not wait";
    // The link goes, from another thread, while the request waits.
    std::promise<void> gone;
    std::future<void> destroyed = gone.get_future();
    std::thread closer([&] {
        link.reset();
        gone.set_value();
    });
    const bool linkWent = destroyed.wait_for(kCallEndsWithin) == std::future_status::ready;
    const bool callWent = status.wait_for(kCallEndsWithin) == std::future_status::ready;
    stopped.resume();
    closer.join();
    caller.join();
    EXPECT_TRUE(linkWent) << "the link waited for the request on the silent daemon";
    ASSERT_TRUE(callWent);
    EXPECT_NE(status.get(), kIOReturnSuccess);
    EXPECT_EQ(said.items(),
              std::vector<std::string>{"IOKit: the simulated FireWire network is slow to answer; waiting for it\n"})
        << "a link that goes said more than that the daemon is slow";
}

// A link that is lost is to the program what a FireWire controller that went away is to a Mac's: every entry it
// watches is terminated, once, and every interest in the entry hears it; nothing else is heard. A link that goes
// because the program ends says nothing. The daemon program is stopped or killed, so the cases run on it.
TEST(RemoteLinkLoss, ALostLinkTerminatesEveryWatchedEntryOnceAndAnEndingProgramHearsNothing) {
    enum class Ending { Killed, SilentPastThePatience, ProgramEnds };
    const struct {
        const char* what;
        Ending ending;
        std::size_t messages;  // each interest's
    } kCases[] = {
        {"the daemon is killed", Ending::Killed, 1},
        {"the daemon is silent past the patience", Ending::SilentPastThePatience, 1},
        {"the program ends", Ending::ProgramEnds, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        DaemonProgram program;
        ASSERT_NE(program.daemon.startLine().find("serving"), std::string::npos);
        // A patience far above a loaded machine's delays, yet short enough for the silent daemon to outlast.
        const int patienceMs = c.ending == Ending::SilentPastThePatience ? 500 : 60'000;
        auto link = std::make_unique<RemoteLink>(program.socket,
                                                 RemoteLink::Patience{5000, {}, patienceMs, [](const std::string&) {}});
        ASSERT_TRUE(link->connected());
        std::vector<UInt64> devices;
        ASSERT_EQ(link->call([&](SimClient& client) { devices = client.matching("IOFireWireDevice"); }),
                  kIOReturnSuccess);
        ASSERT_EQ(devices.size(), 2u);
        // Two interests in the first device, one in the second: each listens, and the entry is watched.
        Inbox<UInt32> first;
        Inbox<UInt32> again;
        Inbox<UInt32> second;
        Inbox<UInt32> resets;
        link->addInterestListener(devices[0], [&](UInt32 message) { first.put(message); });
        link->addInterestListener(devices[0], [&](UInt32 message) { again.put(message); });
        link->addInterestListener(devices[1], [&](UInt32 message) { second.put(message); });
        link->addResetListener([&](const fwsim::wire::ResetEvent& event) { resets.put(event.view.generation); });
        ASSERT_EQ(link->watchEntry(devices[0]), kIOReturnSuccess);
        ASSERT_EQ(link->watchEntry(devices[1]), kIOReturnSuccess);

        switch (c.ending) {
        case Ending::Killed: {
            ASSERT_EQ(kill(program.daemon.pid(), SIGKILL), 0);
            // No request: the reader finds the daemon gone.
            EXPECT_TRUE(first.waitFor(1) && again.waitFor(1) && second.waitFor(1)) << "nobody heard of the loss";
            break;
        }
        case Ending::SilentPastThePatience: {
            StoppedDaemon stopped(program.daemon.pid());
            ASSERT_TRUE(stopped.stopped());
            EXPECT_EQ(link->call([](SimClient& client) { client.busInfo(); }), kIOReturnIPCError);
            stopped.resume();
            break;
        }
        case Ending::ProgramEnds:
            link.reset();
            break;
        }
        if (link) {
            EXPECT_FALSE(link->connected());
            // Later calls find the link down; the entries were terminated once.
            EXPECT_EQ(link->call([](SimClient& client) { client.busInfo(); }), kIOReturnNoDevice);
            link.reset();
        }
        const std::vector<UInt32> terminated(c.messages, 0xE0000010u);
        EXPECT_EQ(first.items(), terminated);
        EXPECT_EQ(again.items(), terminated);
        EXPECT_EQ(second.items(), terminated);
        EXPECT_TRUE(resets.items().empty());
    }
}

}  // namespace
