// Cables on the connection panels over model trees built in code: grouping, routing, lanes, buses and hit-testing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CConnectionMap.h"
#include "CNodeAdapter.h"
#include "CNodeManager.h"
#include "ModelBuilder.h"
#include "NodeColorTable.h"
#include "TarnNodeList.h"

using namespace patchbay_test;

namespace {

// Builds small device trees, has the node manager turn their connection records into cables, and
// checks the grouping, corner points, lane widths, colours and hit map that result. Build goes
// from descriptions to tree, positions and records, and attaches the manager last, since attaching
// lays out the panels and makes the cables. Records added later need a RebuildConnection before
// they show as cables. Expected corners are taken from the plug points of the node list, so cables
// and nodes have to agree on where a plug is. The hit-map tests at the end mostly use cables made
// by hand and need no model.
NodeDesc Desc(std::uint64_t guid, std::size_t in, std::size_t out, std::size_t clockIn = 0, std::size_t clockOut = 0) {
    NodeDesc desc;
    desc.guid = guid;
    desc.audioIn = std::vector<PlugDesc>(in);
    desc.audioOut = std::vector<PlugDesc>(out);
    desc.clockIn = std::vector<PlugDesc>(clockIn);
    desc.clockOut = std::vector<PlugDesc>(clockOut);
    return desc;
}

// The members from and to are positions in the device list, counted from 0, while output and input
// are plug indexes. Build turns the target position into the guid that a record stores.
struct Wire {
    std::size_t from;
    std::uint32_t output;
    std::size_t to;
    std::uint32_t input;
};

class NodeCables : public ::testing::Test {
protected:
    // Devices on one bus at the given audio positions; wires are records on the audio (or word-clock) outputs.
    void Build(const std::vector<NodeDesc>& devices, const std::vector<CPoint>& positions,
               const std::vector<Wire>& audioWires, const std::vector<Wire>& clockWires = {}) {
        GiveTree(manager, {devices});
        // Positions may be fewer than devices; a device beyond the list keeps the position it was
        // built with.
        for (std::size_t i = 0; i < positions.size(); ++i) At(i)->GetAudioNode()->SetPosition(positions[i]);
        for (const Wire& w : audioWires) {
            // The record goes on the output alone, so the cables here are derived from the output
            // side.
            AddRecord(*At(w.from)->GetAudioNode()->GetAudioOut(w.output), At(w.to)->GetAudioNode()->GetGuid(), w.input);
        }
        for (const Wire& w : clockWires) {
            AddRecord(*At(w.from)->GetAudioNode()->GetWClkNode()->GetWClkOut(w.output),
                      At(w.to)->GetAudioNode()->GetGuid(), w.input);
        }
        // Has to stay last: positions and records set after this call would miss the layout and
        // the cables it makes.
        nodes.SetAppMgr(&manager);
    }
    CTarnNodeList* At(std::size_t index) const { return NodeListAt(manager, index); }
    // Hands out the manager's own cable objects, so the tests compare the pointers and do not
    // delete them.
    std::vector<CConnection*> Audio() const {
        std::vector<CConnection*> cables;
        nodes.GetAudioConnections(cables);
        return cables;
    }
    std::vector<CConnection*> Clock() const {
        std::vector<CConnection*> cables;
        nodes.GetWClkConnections(cables);
        return cables;
    }
    // Where a plug is drawn, from a fresh node list as the views build it.
    CPoint AudioPoint(std::size_t device, bool input, std::uint32_t plug) {
        // The list is laid out again on every call, and the tests count on it giving the same
        // points the cables were routed to.
        std::vector<strNodeInfo> list;
        nodes.GetAudioNodeList(list);
        for (const strNodeInfo& info : list) {
            if (info.node == At(device)->GetAudioNode()) return input ? info.inputPoints[plug] : info.outputPoints[plug];
        }
        // Reached when the device is not in the list, as happens to a second node in the centre
        // area.
        return {-1, -1};
    }

    CTarnAppMgr manager;
    CNodeManager nodes;
};

// The length of pairsPerCable is also the number of cables expected.
struct GroupCase {
    std::string name;
    std::vector<std::uint32_t> peerInputs;  // the input each of outputs 0, 1, 2 feeds
    std::vector<std::size_t> pairsPerCable;
};

class CableGrouping : public NodeCables, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(CableGrouping, ConsecutiveOutputsToConsecutiveInputsOfOneDeviceFormOneCable) {
    const GroupCase& c = GetParam();
    std::vector<Wire> wires;
    for (std::uint32_t i = 0; i < c.peerInputs.size(); ++i) wires.push_back({0, i, 1, c.peerInputs[i]});
    // Device 2 has inputs 0 to 7, so a wire to input 8 names a plug that does not exist.
    Build({Desc(1, 0, 4), Desc(2, 8, 0)}, {{kLeftColumn, 0}, {kRightColumn, 0}}, wires);
    const std::vector<CConnection*> cables = Audio();
    ASSERT_EQ(cables.size(), c.pairsPerCable.size());
    for (std::size_t i = 0; i < cables.size(); ++i) {
        EXPECT_EQ(cables[i]->m_InputPlugs.size(), c.pairsPerCable[i]) << i;
        EXPECT_EQ(cables[i]->IsGroupConnection(), c.pairsPerCable[i] > 1);
        // Starts at a value that is neither 0 nor the expected id, so an IsGroup that left it
        // unwritten would fail the comparison with the input's group id below.
        std::uint32_t group = 99;
        // IsGroup answers true for a single cable too; what tells the two apart is the id, which
        // is 0 outside a group.
        ASSERT_TRUE(cables[i]->m_OutputPlugs.front()->IsGroup(&group));
        EXPECT_EQ(group != 0, c.pairsPerCable[i] > 1);
        EXPECT_EQ(cables[i]->m_InputPlugs.front()->GetGroupID(), group);
    }
}

// For {4, 5, 7}, outputs 0 and 1 feed neighbouring inputs and share a cable, while output 2 skips
// input 6 and gets its own. For {6, 7, 8}, the third pair has no input to end at, which leaves one
// cable of two pairs.
INSTANTIATE_TEST_SUITE_P(NodeCables, CableGrouping,
                         ::testing::Values(GroupCase{"AscendingIsOneGroup", {4, 5, 6}, {3}},
                                           GroupCase{"DescendingIsThreeCables", {6, 5, 4}, {1, 1, 1}},
                                           GroupCase{"GapEndsTheGroup", {4, 5, 7}, {2, 1}},
                                           GroupCase{"MissingPeerPlugLeavesItsPairOut", {6, 7, 8}, {2}}),
                         [](const ::testing::TestParamInfo<GroupCase>& row) { return row.param.name; });

TEST_F(NodeCables, FanOutGivesSingleCablesInSuccessiveLanes) {
    Build({Desc(1, 0, 2), Desc(2, 4, 0)}, {{kLeftColumn, 0}, {kLeftColumn, 1}}, {});
    AddRecord(*At(0)->GetAudioNode()->GetAudioOut(0), 2, 0);
    AddRecord(*At(0)->GetAudioNode()->GetAudioOut(0), 2, 2);
    // The two records were added after Build, so the cables have to be made again.
    nodes.RebuildConnection();
    const std::vector<CConnection*> cables = Audio();
    ASSERT_EQ(cables.size(), 2u);
    const CPoint pout = AudioPoint(0, false, 0);
    const CPoint in0 = AudioPoint(1, true, 0);
    const CPoint in2 = AudioPoint(1, true, 2);
    // Both devices stand in the left column, so a cable leaves the output, runs down a lane and
    // comes back to the input. The first lane lies 10 pixels out from the plugs and the next one 5
    // further, at 15.
    EXPECT_EQ(cables[0]->m_Points, (std::vector<CPoint>{pout, {pout.x + 10, pout.y}, {pout.x + 10, in0.y}, in0}));
    EXPECT_EQ(cables[1]->m_Points, (std::vector<CPoint>{pout, {pout.x + 15, pout.y}, {pout.x + 15, in2.y}, in2}));
    EXPECT_EQ(nodes.GetLanes(kAudioData)[0], 20u);
}

TEST_F(NodeCables, CablesBetweenColumnAndRowBendOnce) {
    Build({Desc(1, 1, 1), Desc(2, 1, 1)}, {{kLeftColumn, 0}, {kTopRow, 0}}, {{0, 0, 1, 0}, {1, 0, 0, 0}});
    const std::vector<CConnection*> cables = Audio();
    ASSERT_EQ(cables.size(), 2u);
    const CPoint leftOut = AudioPoint(0, false, 0), topIn = AudioPoint(1, true, 0);
    const CPoint topOut = AudioPoint(1, false, 0), leftIn = AudioPoint(0, true, 0);
    // From a column the cable runs level to the x of the target plug and then straight up to it.
    // The cable from the row does the reverse, first down and then level, so one corner is enough
    // for both.
    EXPECT_EQ(cables[0]->m_Points, (std::vector<CPoint>{leftOut, {topIn.x, leftOut.y}, topIn}));
    EXPECT_EQ(cables[1]->m_Points, (std::vector<CPoint>{topOut, {topOut.x, leftIn.y}, leftIn}));
}

TEST_F(NodeCables, SevenLeftColumnCablesWidenTheLaneAndThePanel) {
    std::vector<Wire> wires;
    // Every second input, so no two outputs form a group.
    for (std::uint32_t i = 0; i < 7; ++i) wires.push_back({0, i, 1, 2 * i});
    // Device 3 has no cable. It stands in the top row to show how far the wider lane pushes the
    // other nodes.
    Build({Desc(1, 0, 7), Desc(2, 14, 0), Desc(3, 1, 1)}, {{kLeftColumn, 0}, {kLeftColumn, 1}, {kTopRow, 0}}, wires);
    EXPECT_EQ(Audio().size(), 7u);
    // Seven cables at 5 pixels apiece give 35, above the minimum of 20. The other three lanes
    // carry nothing and stay at the minimum.
    EXPECT_EQ(nodes.GetLanes(kAudioData), (std::array<std::uint32_t, 4>{35, 20, 20, 20}));
    // The panel is 135 wider than its inner extent when the lanes are at their minimum, and the
    // lane's extra 35 - 20 = 15 comes on top.
    EXPECT_EQ(nodes.GetPanelSize(kAudioData).x, static_cast<std::int32_t>(nodes.GetPosition(kAudioData).nInnerWidth) + 135 + 15);
    std::vector<strNodeInfo> list;
    nodes.GetAudioNodeList(list);
    ASSERT_EQ(list.size(), 3u);
    // A first top-row node stands at x 155 with minimum lanes; the extra 15 pixels move it to 170.
    EXPECT_EQ(list[2].position.x, 170);
    // The MIDI panel has no cables and keeps its lanes.
    EXPECT_EQ(nodes.GetLanes(kMIDIData), (std::array<std::uint32_t, 4>{20, 20, 20, 20}));
}

TEST_F(NodeCables, FourLeftColumnCablesFitTheMinimumLane) {
    std::vector<Wire> wires;
    for (std::uint32_t i = 0; i < 4; ++i) wires.push_back({0, i, 1, 2 * i});
    Build({Desc(1, 0, 4), Desc(2, 8, 0)}, {{kLeftColumn, 0}, {kLeftColumn, 1}}, wires);
    // Four cables at 5 pixels come to exactly 20, so the lane does not grow and the panel keeps
    // the 394 of an empty one.
    EXPECT_EQ(nodes.GetLanes(kAudioData)[0], 20u);
    EXPECT_EQ(nodes.GetPanelSize(kAudioData).x, 394);
}

TEST_F(NodeCables, CablesToTheCentreNodeAreNotDrawn) {
    // There is a record in both directions, so neither a cable into the centre node nor one out of
    // it may appear.
    Build({Desc(1, 1, 1), Desc(2, 1, 1)}, {{kLeftColumn, 0}, {kCentreArea, 0}}, {{0, 0, 1, 0}, {1, 0, 0, 0}});
    EXPECT_TRUE(Audio().empty());
}

// One clock output feeds three devices, two in the right column and one in the top row. Cables
// from the same output are expected to run along one shared bus, numbered from 1.
TEST_F(NodeCables, WordClockFanOutSharesOneBus) {
    Build({Desc(1, 0, 0, 0, 1), Desc(2, 0, 0, 1, 0), Desc(3, 0, 0, 1, 0), Desc(4, 0, 0, 1, 0)},
          {{kLeftColumn, 0}, {kRightColumn, 0}, {kRightColumn, 1}, {kTopRow, 0}}, {},
          {{0, 0, 1, 0}, {0, 0, 2, 0}, {0, 0, 3, 0}});
    const std::vector<CConnection*> cables = Clock();
    ASSERT_EQ(cables.size(), 3u);
    EXPECT_EQ(nodes.GetWClkBusNum(), 1u);
    CPoint centre, size;
    nodes.GetArea(kWClkData, kCentreArea, centre, size);
    // The bus is a level line through the middle of the centre area, which the manager places from
    // the current layout.
    const std::int32_t busY = centre.y + size.y / 2;
    for (const CConnection* cable : cables) {
        EXPECT_EQ(cable->m_nBusNo, 1u);
        ASSERT_GE(cable->m_Points.size(), 3u);
        EXPECT_EQ(cable->m_Points[2].y, busY);  // out of the left column and down (or up) to the bus
        // On the word-clock panel a cable's plugs are adapters around the model's plugs, so this
        // cast holds for clock cables and the real plug is compared through the adapter.
        const auto* out = static_cast<const CPlugAdapter*>(cable->m_OutputPlugs.front());
        EXPECT_EQ(out->m_pWClkPlug, At(0)->GetAudioNode()->GetWClkNode()->GetWClkOut(0));
    }
    // Into the right column from the panel's right edge; down from the bus into the top row.
    EXPECT_EQ(cables[0]->m_Points[3], (CPoint{centre.x + size.x - 25, busY}));
    EXPECT_EQ(cables[2]->m_Points[3].y, busY);
    // The fifth point is already the plug: from the bus the cable goes straight up into the top
    // row with no further corner.
    EXPECT_EQ(cables[2]->m_Points[4], cables[2]->m_Points.back());
    EXPECT_EQ(cables[0]->GetCableColor(), At(0)->GetBackColor());
}

TEST_F(NodeCables, CableColourIsTheSourceDeviceColourOrGrey) {
    Build({Desc(1, 0, 1), Desc(2, 1, 0)}, {{kLeftColumn, 0}, {kRightColumn, 0}}, {{0, 0, 1, 0}});
    // Set after the cables were made and without a rebuild, so the cable has to look up the
    // device's colour when asked.
    At(0)->SetBackColor(NodeColorTbl[9]);
    ASSERT_EQ(Audio().size(), 1u);
    EXPECT_EQ(Audio()[0]->GetCableColor(), NodeColorTbl[9]);
    // A cable without plugs has no source device and falls back to grey.
    EXPECT_EQ(CConnection().GetCableColor(), (COLORREF{77, 100, 110}));
}

TEST_F(NodeCables, RecordsFindTheirPlugByIndexWithinTheCounts) {
    Build({Desc(1, 2, 1, 1, 0)}, {{kLeftColumn, 0}}, {});
    tag_TarnConnectInfo record;
    record.SetGuid(1);
    // Plug indexes count from 0. Index 1 is the second of two inputs, but lies past the end on the
    // output side, where there is a single plug.
    record.plugID = 1;
    EXPECT_EQ(nodes.GetBasePlug(&record, true, true), At(0)->GetAudioNode()->GetAudioIn(1));
    // The static form needs no manager object from the caller and has to find the same plug.
    EXPECT_EQ(CNodeManager::FindBasePlug(&record, true, true), At(0)->GetAudioNode()->GetAudioIn(1));
    EXPECT_EQ(nodes.GetBasePlug(&record, true, false), nullptr);
    record.plugID = 3;
    EXPECT_EQ(nodes.GetBasePlug(&record, true, true), nullptr);
    record.plugID = 0;
    EXPECT_EQ(nodes.GetWClkBasePlug(&record, true), At(0)->GetAudioNode()->GetWClkNode()->GetWClkIn(0));
    // No device carries this guid, so the lookup ends in null before the plug index matters.
    record.SetGuid(77);
    EXPECT_EQ(nodes.GetBasePlug(&record, true, true), nullptr);
}

// A horizontal cable from (10, 20) to (50, 20) is painted on rows 20 and 21.
struct HitCase {
    // The member hits tells whether the map should answer the cable at this point or null.
    std::string name;
    CPoint point;
    bool hits;
};

class CableHitMap : public ::testing::TestWithParam<HitCase> {};

TEST_P(CableHitMap, FindsTheCableOnAndBesideItsPixels) {
    CConnection cable;
    cable.m_Points = {{10, 20}, {50, 20}, {50, 60}};
    // The map answers with the pointer it was given, so the cable has to outlive the lookups.
    const CConnectionMap map({100, 80}, {&cable});
    EXPECT_EQ(map.GetConnection(GetParam().point), GetParam().hits ? &cable : nullptr);
}

// A point hits when it is at most one pixel away from a painted one. Rows 20 and 21 are painted,
// so rows 19 to 22 hit while 18 and 23 miss. The vertical part at x 50 hits at 51 and misses at
// 53. The panel is 100 wide, so x 99 is its last column and x 100 is already outside.
INSTANTIATE_TEST_SUITE_P(NodeCables, CableHitMap,
                         ::testing::Values(HitCase{"OnTheFirstRow", {30, 20}, true},
                                           HitCase{"OneRowAbove", {30, 19}, true},
                                           HitCase{"TwoRowsAbove", {30, 18}, false},
                                           HitCase{"OneRowBelow", {30, 21}, true},
                                           HitCase{"TwoRowsBelow", {30, 22}, true},
                                           HitCase{"ThreeRowsBelow", {30, 23}, false},
                                           HitCase{"OnTheVerticalSegment", {51, 40}, true},
                                           HitCase{"BesideTheVerticalSegment", {53, 40}, false},
                                           HitCase{"PastTheEnd", {50, 62}, false},
                                           HitCase{"NegativeX", {-1, 20}, false},
                                           HitCase{"NegativeY", {30, -1}, false},
                                           HitCase{"OutsideThePanel", {100, 20}, false}),
                         [](const ::testing::TestParamInfo<HitCase>& row) { return row.param.name; });

TEST(NodeCablesMap, PointsOnTheEdgeOrOutsideThePanelAreClipped) {
    CConnection edge;
    // In a panel of 20 by 10 the last column is 19 and the last row is 9. The line on row 9 has no
    // room for its second row, x 20 is one past the edge, and the vertical part starts above the
    // panel and ends below it. What lies inside must still be painted.
    edge.m_Points = {{-5, 9}, {20, 9}, {19, 9}, {19, -3}, {19, 40}};
    const CConnectionMap map({20, 10}, {&edge});
    EXPECT_EQ(map.GetConnection({0, 9}), &edge);
    EXPECT_EQ(map.GetConnection({19, 0}), &edge);
    EXPECT_EQ(map.GetConnection({5, 0}), nullptr);
    // A panel of no size has no pixel to look up, so even the origin gives null.
    const CConnectionMap empty({0, 0}, {&edge});
    EXPECT_EQ(empty.GetConnection({0, 0}), nullptr);
}

TEST_F(NodeCables, ManagerMapCoversThePanelAndNamesItsCables) {
    Build({Desc(1, 0, 1), Desc(2, 1, 0)}, {{kLeftColumn, 0}, {kLeftColumn, 1}}, {{0, 0, 1, 0}});
    // The caller owns the map, hence the unique_ptr.
    std::unique_ptr<CConnectionMap> map(nodes.CreateConnectionsMap(kAudioData));
    ASSERT_NE(map, nullptr);
    const CConnection* cable = Audio().at(0);
    EXPECT_EQ(map->GetConnection(cable->m_Points[1]), cable);
    // The value 3 names none of the three panels, and the manager answers null for it.
    EXPECT_EQ(nodes.CreateConnectionsMap(static_cast<EDataType>(3)), nullptr);
}

}  // namespace
