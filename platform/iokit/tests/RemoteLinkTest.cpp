// The link to the simulator daemon, made in the test's process against a server on a thread of the test: what
// it answers, which events reach which listeners, and what a daemon that is missing or goes away leaves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

#include "DaemonTestSupport.h"
#include "RemoteLink.h"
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

}  // namespace
