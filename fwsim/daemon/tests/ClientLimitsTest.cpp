// What one client may hold in the daemon: pseudo address spaces (by count and by the bytes of their stores),
// registry entries it watches and user-client connections are bounded per client. A request beyond a bound is
// refused with kIOReturnNoResources and a text naming it, takes nothing, and leaves other clients served.
#include <gtest/gtest.h>

#include "DaemonTestSupport.h"
#include "fwsim/daemon/ServerLimits.h"
#include "fwsim/kernel/MIDIDeviceService.h"
#include "fwsim/network/ComputerModel.h"

using namespace daemontest;
using namespace fwsim;
using namespace fwsim::daemon;

namespace {

// The status and text of a refusal, or success when the call went through.
template <typename Call>
std::pair<IOReturn, std::string> outcome(Call&& call) {
    try {
        call();
        return {kIOReturnSuccess, ""};
    } catch (const ClientError& error) {
        return {error.status(), error.what()};
    }
}

std::size_t spacesMapped(ServedStudio& studio) {
    std::lock_guard<std::recursive_mutex> lock(studio.network->mutex());
    return studio.network->controller(0).computer().pseudoSpaceCount();
}

struct SpaceBound {
    const char* name;
    UInt32 length;      // of each space
    std::size_t fits;   // how many of them one client may map
    const char* reason;
};

class PseudoSpaceBound : public testing::TestWithParam<SpaceBound> {};

TEST_P(PseudoSpaceBound, IsRefusedBeyondTheBoundAndFreedByAnUnmap) {
    ServedStudio studio;
    SimClient greedy(studio.socket, "greedy");
    std::vector<UInt32> spaces;
    for (std::size_t i = 0; i < GetParam().fits; ++i) spaces.push_back(greedy.mapPseudoSpace(GetParam().length).space);
    const auto [status, text] = outcome([&] { greedy.mapPseudoSpace(GetParam().length); });
    EXPECT_EQ(status, kIOReturnNoResources);
    EXPECT_NE(text.find(GetParam().reason), std::string::npos) << text;
    EXPECT_EQ(spacesMapped(studio), GetParam().fits) << "the refused request took a space";

    // Another client is bounded on its own; an unmap makes room again.
    SimClient other(studio.socket, "other");
    EXPECT_EQ(other.mapPseudoSpace(GetParam().length).status, kIOReturnSuccess);
    greedy.unmapPseudoSpace(spaces.back());
    EXPECT_EQ(greedy.mapPseudoSpace(GetParam().length).status, kIOReturnSuccess);
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, PseudoSpaceBound,
    testing::Values(SpaceBound{"ByCount", 8, kMaxSpacesPerClient, "pseudo address spaces, the most one client may map"},
                    SpaceBound{"ByBytes", wire::kMaxBlockBytes, kMaxSpaceBytesPerClient / wire::kMaxBlockBytes,
                               "bytes, the most one client may map"}),
    [](const testing::TestParamInfo<SpaceBound>& param) { return std::string(param.param.name); });

TEST(ClientLimits, WatchingAnEntryAgainAddsNothingAndTheWatchedEntriesAreBounded) {
    ServedStudio studio;
    std::vector<MIDIDeviceService*> devices;
    {
        std::lock_guard<std::recursive_mutex> lock(studio.network->mutex());
        for (std::size_t i = 0; i <= kMaxInterestsPerClient; ++i) {
            MIDIDeviceDescription description;
            description.guid += i;
            devices.push_back(&studio.network->controller(0).publishMIDIDevice(description));
        }
    }
    SimClient watcher(studio.socket, "watcher");
    watcher.subscribe();
    std::vector<UInt64> entries;
    for (const char* type : {"IOFireWireController", "IOFireWireLocalNode", "IOFireWireDevice"})
        for (UInt64 entry : watcher.matching(type)) entries.push_back(entry);
    // One stream per entry: a client that asks in a loop hears each message once and holds one interest. A node
    // that stays on the bus hears one message (resumed) at a reset.
    const UInt64 node = entries.back();
    for (int i = 0; i < 100; ++i) watcher.addInterest(node);
    watcher.resetBus();
    ASSERT_TRUE(watcher.waitForResetEvent());
    ASSERT_TRUE(watcher.waitForInterestEvent());
    const auto heard = watcher.takeInterestEvents();
    EXPECT_EQ(std::count_if(heard.begin(), heard.end(), [&](const auto& e) { return e.entry == node; }), 1);

    std::vector<UInt64> midi;  // more than one answer of the daemon lists
    {
        std::lock_guard<std::recursive_mutex> lock(studio.network->mutex());
        midi = studio.network->registry().matching("Velmor1394MIDIDevice");
    }
    ASSERT_EQ(midi.size(), kMaxInterestsPerClient + 1);
    entries.insert(entries.end(), midi.begin(), midi.end());
    std::size_t accepted = 0;
    std::pair<IOReturn, std::string> refused{kIOReturnSuccess, ""};
    for (UInt64 entry : entries) {
        const auto result = outcome([&] { watcher.addInterest(entry); });
        if (result.first == kIOReturnSuccess) {
            ++accepted;
        } else if (refused.first == kIOReturnSuccess) {
            refused = result;
        }
    }
    EXPECT_EQ(accepted, kMaxInterestsPerClient);
    EXPECT_EQ(refused.first, kIOReturnNoResources);
    EXPECT_NE(refused.second.find("registry entries, the most one client may watch"), std::string::npos)
        << refused.second;

    // A terminated entry hears nothing more and no longer counts.
    {
        std::lock_guard<std::recursive_mutex> lock(studio.network->mutex());
        studio.network->controller(0).terminateMIDIDevice(*devices.front());
    }
    EXPECT_EQ(outcome([&] { watcher.addInterest(midi.back()); }).first, kIOReturnSuccess);
}

TEST(ClientLimits, UserClientConnectionsAreBounded) {
    ServedStudio studio;
    SimClient opener(studio.socket, "opener");
    for (std::size_t i = 0; i < kMaxConnectionsPerClient; ++i)
        ASSERT_EQ(opener.openService(wire::ServiceKind::AsyncReceiver).status, kIOReturnSuccess);
    const auto [status, text] = outcome([&] { opener.openService(wire::ServiceKind::AsyncReceiver); });
    EXPECT_EQ(status, kIOReturnNoResources);
    EXPECT_NE(text.find("user-client connections open, the most one client may hold"), std::string::npos) << text;
    SimClient other(studio.socket, "other");
    EXPECT_EQ(other.openService(wire::ServiceKind::AsyncReceiver).status, kIOReturnSuccess);
}

}  // namespace
