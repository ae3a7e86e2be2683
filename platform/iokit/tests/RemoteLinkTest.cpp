// The link to the simulator daemon, made in the test's process against a server on a thread of the test (or the
// daemon program, where the daemon must be stopped): what it answers, which events reach which listeners, and what
// a daemon that is missing, late or gone leaves.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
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

// One thread serves every program, so a loaded machine or another program's long exchange answers late. A daemon
// stopped (SIGSTOP) under a request for longer than the link's bound answers once it goes on, and the program goes
// on with the same studio; only a daemon that ends is gone. The link's bound is made short, so that the stop, which
// must outlast it, keeps the test short: the test waits until the link has waited two bounds, never a guessed time.
TEST(RemoteLinkPatience, ADaemonStoppedPastTheBoundAnswersLateAndOnlyOneThatEndsIsGone) {
    constexpr int kShortBoundMs = 20;
    TempFolder folder;
    const std::string socket = folder.path() + "/simd.sock";
    const std::string scenario = folder.path() + "/two-nodes.json";
    std::ofstream(scenario) << kTwoNodeScenario;
    Daemon daemon(TARN_SIMD_PROGRAM, socket, scenario);
    ASSERT_NE(daemon.startLine().find("serving"), std::string::npos);

    Inbox<int> waited;
    RemoteLink link(socket, {kShortBoundMs, [&](int waitedMs) { waited.put(waitedMs); }});
    ASSERT_TRUE(link.connected());
    Inbox<UInt32> resets;
    link.addResetListener([&](const fwsim::wire::ResetEvent& event) { resets.put(event.view.generation); });
    UInt32 before = 0;
    ASSERT_EQ(link.call([&](SimClient& client) { before = client.busInfo().generation; }), kIOReturnSuccess);

    ASSERT_EQ(kill(daemon.pid(), SIGSTOP), 0);
    IOReturn status = kIOReturnError;
    UInt32 answered = 0;
    std::thread program(
        [&] { status = link.call([&](SimClient& client) { answered = client.busInfo().generation; }); });
    const bool outlasted = waited.waitFor(2);
    ASSERT_EQ(kill(daemon.pid(), SIGCONT), 0);
    program.join();
    ASSERT_TRUE(outlasted) << "the request did not wait past the bound";
    EXPECT_EQ(waited.items()[1], 2 * kShortBoundMs);
    EXPECT_EQ(status, kIOReturnSuccess);
    EXPECT_EQ(answered, before);
    EXPECT_TRUE(link.connected());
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

}  // namespace
