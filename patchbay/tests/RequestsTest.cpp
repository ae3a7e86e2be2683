// Word-clock-master requests: one per node, in request order, with time-outs on virtual time.
#include <gtest/gtest.h>

#include "ModelBuilder.h"
#include "PlatformClock.h"

namespace patchbay_test {
namespace {

// The division gives 16666, a little less than a sixtieth of a second, and the added 1 makes it
// 16667. Sixty ticks are then 1000020 us, just over a second; with 16666 they would be 999960 us
// and fall one tick short.
constexpr std::uint64_t kTickUs = 1000000 / 60 + 1;

class PatchbayRequests : public testing::Test {
protected:
    PatchbayRequests() { GiveTree(manager, {{{.guid = 1}, {.guid = 2}}}); }
    ~PatchbayRequests() override { manager.ReleaseEnablerCtrl(); }

    // Follows the linked list from its head, so the result shows the request order as well as
    // which nodes have one.
    std::vector<std::uint64_t> Guids() const {
        std::vector<std::uint64_t> guids;
        for (CTarnClkMasMgr* r = manager.GetClkMasMgr(); r != nullptr; r = r->GetNextObj()) guids.push_back(r->GetGuid());
        return guids;
    }

    // Declared before the manager, so virtual time is in force while the manager is built and
    // until it is destroyed.
    platform::VirtualTimeScope time;
    CTarnAppMgr manager;
};

TEST_F(PatchbayRequests, ANewRequestReplacesTheNodesOldOneAtTheTail) {
    manager.ReqWordClockMaster(manager.SearchAudioNode(1), 100, true, 48000);
    manager.ReqWordClockMaster(manager.SearchAudioNode(2), 100, true, 44100);
    // The list goes from 1, 2 to 2, 1: node 1's first request is dropped and the new one is
    // appended.
    manager.ReqWordClockMaster(manager.SearchAudioNode(1), 200, false, 0);
    EXPECT_EQ(Guids(), (std::vector<std::uint64_t>{2, 1}));
    const CTarnClkMasMgr* later = manager.GetClkMasMgr()->GetNextObj();
    EXPECT_FALSE(later->IsMaster());
    EXPECT_EQ(later->GetFs(), 0u);  // a new request: rate 0 leaves its rate unset
    manager.DeleteClkMasMgr(manager.SearchAudioNode(2));
    EXPECT_EQ(Guids(), (std::vector<std::uint64_t>{1}));
}

TEST_F(PatchbayRequests, RateZeroKeepsTheRateAndGoneNodesKeepTheirRequests) {
    CTarnClkMasMgr request;
    request.SetParams(0, manager.SearchAudioNode(1), true, 48000);
    // On the same request object a rate of 0 means no change, while the master flag is still
    // overwritten.
    request.SetParams(0, manager.SearchAudioNode(1), false, 0);
    EXPECT_EQ(request.GetFs(), 48000u);
    EXPECT_EQ(request.GetGuid(), 1u);

    manager.ReqWordClockMaster(manager.SearchAudioNode(2), 0, true, 0);
    // The request holds the GUID the node had when it asked. Deleting by the renamed node looks
    // for 99 and leaves the request for 2 in place.
    manager.SearchAudioNode(2)->SetGuid(99);  // the node's GUID left the model
    manager.DeleteClkMasMgr(manager.SearchAudioNode(99));
    EXPECT_EQ(Guids(), (std::vector<std::uint64_t>{2}));
}

TEST_F(PatchbayRequests, TimeOutsExpireAfterMoreThanTheirMilliseconds) {
    struct Case {
        std::int32_t timeoutMs;
        std::uint64_t ticks;
        bool expired;
    };
    // The limit itself does not count as expired: 1000 ms are 60 ticks, so tick 60 is still in
    // time and tick 61 is not. A time-out of 0 likewise lasts until the first tick.
    for (const Case& c : {Case{0, 0, false}, Case{0, 1, true}, Case{1000, 60, false}, Case{1000, 61, true}}) {
        CTarnClkMasMgr request;
        request.SetParams(c.timeoutMs, nullptr, true, 0);
        platform::Clock::advanceUs(c.ticks * kTickUs);
        EXPECT_EQ(request.UpdateTime(), c.expired) << c.timeoutMs << " ms after " << c.ticks << " ticks";
    }
}

}  // namespace
}  // namespace patchbay_test
