// How many bus transactions of each kind the transporter's heavy operations cost the simulated KSV device, on
// both of its layouts: the claim, a re-read of the register map and a rate change that needs the other layout.
// The figures are what the register map's rules make them (bench/ksv prints them against the protocol's
// minimum):
// - the register map: the private space in one block, the configuration space in 48-byte pieces (11 for its
//   512 bytes), the core space in three 512-byte blocks, the node-controller space in one;
// - the init entry table: one block write per entry, type-entry header and connection-point or port record
//   (29 on layout 0 with its ten connection points, 25 on layout 1 with six);
// - the claim's two rate lists, walked live through the plug layout table and the sync sources in quadlets
//   (11 each);
// - the rate change: the six ports' RUNNING registers, the layout register, the new layout's whole table, then
//   the group's selection and the source's rate, each register with its init entry.
#include <map>

#include "KsvTransporterFixture.h"
#include "MacErrors.h"

using namespace fwsim;

namespace {

class TrafficCounts : public KsvTransporterFixture {
protected:
    std::map<TxKind, UInt32> byKind() {
        std::map<TxKind, UInt32> counts;
        for (const LoggedTransaction& tx : dev().log()) ++counts[tx.kind];
        dev().clearLog();
        return counts;
    }
};

using Counts = std::map<TxKind, UInt32>;

TEST_F(TrafficCounts, TheClaimReadsEachSpaceOnceWritesTheInitTableAndWalksTheRateListsLive) {
    start();
    ASSERT_EQ(t().SetEnablerAddress(), noErr);
    EXPECT_EQ(byKind(), (Counts{{TxKind::Lock64, 1}, {TxKind::ReadBlock, 16 + 22}, {TxKind::WriteBlock, 29}}));
}

TEST_F(TrafficCounts, UpdatingTheSpacesReadsTheMapAndRewritesTheTableOfTheCurrentLayout) {
    const std::pair<UInt32, UInt32> layouts[] = {{0, 29}, {1, 25}};
    for (const auto& [layout, tableWrites] : layouts) {
        SCOPED_TRACE(layout);
        start(KsvDevice{.currentPlugLayout = layout});
        ASSERT_EQ(t().SetEnablerAddress(), noErr);
        dev().clearLog();
        ASSERT_EQ(t().UpdateSpaces(), noErr);
        EXPECT_EQ(byKind(), (Counts{{TxKind::ReadBlock, 16}, {TxKind::WriteBlock, tableWrites}}));
    }
}

TEST_F(TrafficCounts, ARateOfTheOtherLayoutRewritesTheWholeTableAndThenTheSyncEntries) {
    startClaimed();
    ASSERT_EQ(t().SetSFC(false, 0, 96000), noErr);
    EXPECT_EQ(byKind(), (Counts{{TxKind::ReadQuadlet, 6}, {TxKind::WriteQuadlet, 3}, {TxKind::WriteBlock, 25 + 2}}));
}

}  // namespace
