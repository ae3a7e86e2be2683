// The node manager's panel layout over model trees built in code: slots, sizes, positions, plug points, colours.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CNodeAdapter.h"
#include "CNodeManager.h"
#include "ModelBuilder.h"
#include "NodeColorTable.h"
#include "TarnMIDINode.h"
#include "TarnNodeList.h"

using namespace patchbay_test;

namespace {

// Checks the geometry the node manager works out when a device tree is attached: slots without
// gaps, node boxes, panel and area sizes, plug points and the colours given to new devices. Build
// sets the wished positions before attaching, and the tests then read back the tidied positions
// and the node lists made from them. The expected numbers are pixel sums, written out where that
// shows which parts they come from. Plug points depend on those already handed out by the same
// manager, so the tests that call GetPlugPoint directly create a manager of their own.
std::vector<PlugDesc> Plugs(std::size_t n) { return std::vector<PlugDesc>(n); }

NodeDesc Desc(std::uint64_t guid, std::size_t audioIn, std::size_t audioOut) {
    NodeDesc desc;
    desc.guid = guid;
    desc.audioIn = Plugs(audioIn);
    desc.audioOut = Plugs(audioOut);
    return desc;
}

// A manager over one bus of the given devices; positions are set on the audio nodes before the layout runs.
class NodeLayout : public ::testing::Test {
protected:
    void Build(const std::vector<NodeDesc>& devices, const std::vector<CPoint>& audioPositions = {}) {
        GiveTree(manager, {devices});
        // Devices beyond the end of the list keep the position they were built with.
        for (std::size_t i = 0; i < audioPositions.size(); ++i) At(i)->GetAudioNode()->SetPosition(audioPositions[i]);
        nodes.SetAppMgr(&manager);
    }
    CTarnNodeList* At(std::size_t index) const { return NodeListAt(manager, index); }
    std::vector<CPoint> AudioSlots(std::size_t count) const {
        std::vector<CPoint> slots;
        for (std::size_t i = 0; i < count; ++i) slots.push_back(At(i)->GetAudioNode()->GetPosition());
        return slots;
    }

    CTarnAppMgr manager;
    CNodeManager nodes;
};

TEST_F(NodeLayout, EmptyNetworkGivesEveryPanelTheMinimumSize) {
    Build({});
    for (const EDataType type : {kAudioData, kMIDIData, kWClkData}) {
        // The inner extent of 259 grows by 135 in width and 117 in height, which gives 394 by 376.
        EXPECT_EQ(nodes.GetPanelSize(type), (CPoint{394, 376})) << int(type);
        EXPECT_EQ(nodes.GetPosition(type).nInnerWidth, 259u);
        EXPECT_EQ(nodes.GetPosition(type).nInnerHeight, 259u);
    }
}

TEST_F(NodeLayout, AreasOfTheEmptyPanel) {
    Build({});
    struct Case {
        ENodeAreaType area;
        CPoint origin, size;
    };
    // The centre area starts where the frame ends, at 135 and 117, and runs to the inner extent:
    // 135 + 124 = 259 and 117 + 142 = 259. The right column and the bottom row begin at that same
    // 259.
    const Case cases[] = {
        {kLeftColumn, {2, 117}, {132, 142}}, {kTopRow, {135, 2}, {124, 114}},
        {kBottomRow, {135, 259}, {124, 114}}, {kRightColumn, {259, 117}, {133, 142}},
        {kCentreArea, {135, 117}, {124, 142}}, {kWholePanel, {0, 0}, {394, 376}},
    };
    for (const Case& c : cases) {
        // Values no area can have, so an output that was left unwritten fails the comparison.
        CPoint origin{-1, -1}, size{-1, -1};
        nodes.GetArea(kMIDIData, c.area, origin, size);
        EXPECT_EQ(origin, c.origin) << int(c.area);
        EXPECT_EQ(size, c.size) << int(c.area);
    }
    CPoint origin{7, 7}, size{8, 8};
    // Area 6 is none of the known ones, and both outputs have to stay as the caller set them.
    nodes.GetArea(kAudioData, 6, origin, size);
    EXPECT_EQ(origin, (CPoint{7, 7}));
    EXPECT_EQ(size, (CPoint{8, 8}));
}

TEST_F(NodeLayout, SlotsCloseUpInOldOrderAndTiesKeepTraversalOrder) {
    // In the left column the wished slots 9 and 4 become 1 and 0, keeping their order. The two
    // right-column nodes both ask for slot 6 and get 0 and 1 in the order of the devices.
    Build({Desc(1, 2, 2), Desc(2, 2, 2), Desc(3, 2, 2), Desc(4, 2, 2), Desc(5, 2, 2)},
          {{kLeftColumn, 9}, {kTopRow, 0}, {kLeftColumn, 4}, {kRightColumn, 6}, {kRightColumn, 6}});
    EXPECT_EQ(AudioSlots(5), (std::vector<CPoint>{{kLeftColumn, 1}, {kTopRow, 0}, {kLeftColumn, 0},
                                                 {kRightColumn, 0}, {kRightColumn, 1}}));
}

TEST_F(NodeLayout, LeftColumnNodesStackByTheirSizeClass) {
    Build({Desc(1, 4, 4), Desc(2, 12, 2), Desc(3, 1, 1)},
          {{kLeftColumn, 0}, {kLeftColumn, 1}, {kLeftColumn, 2}});
    std::vector<strNodeInfo> list;
    nodes.GetAudioNodeList(list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].position, (CPoint{5, 137}));
    // A box starts 28 pixels below the end of the one before it. The first is 82 high, so the
    // second stands at 137 + 82 + 28 = 247; that one is 162 high, so the third stands at 247 + 162
    // + 28 = 437.
    EXPECT_EQ(list[1].position, (CPoint{5, 247}));
    EXPECT_EQ(list[2].position, (CPoint{5, 437}));
    EXPECT_EQ(list[1].sizeClass, 2u);
    // 137 + 82 + 28 + 162 + 28 + 82, plus the margin; the panel adds its frame.
    EXPECT_EQ(nodes.GetPosition(kAudioData).nLeftColumnEnd, 519u);
    // The height follows the column down to 519 + 20 + 117 = 656, while the width stays at its
    // minimum because a left column does not widen the panel.
    EXPECT_EQ(nodes.GetPanelSize(kAudioData), (CPoint{394, 519 + 20 + 117}));
}

TEST_F(NodeLayout, RowsAndRightColumnSitOutsideTheInnerExtent) {
    Build({Desc(1, 2, 2), Desc(2, 2, 2), Desc(3, 2, 2), Desc(4, 20, 2)},
          {{kTopRow, 0}, {kTopRow, 1}, {kRightColumn, 0}, {kBottomRow, 0}});
    const CNodeManager::strPosition& pos = nodes.GetPosition(kAudioData);
    // Two boxes of 100 with a gap of 28 between them, starting at x 155, end at 383.
    EXPECT_EQ(pos.nTopRowEnd, 155u + 100 + 28 + 100);
    EXPECT_EQ(pos.nBottomRowEnd, 157u + 322);
    // The longer row decides the inner width. The bottom row ends at 157 + 322 = 479, past the top
    // row's 383, and a margin of 20 makes 499.
    EXPECT_EQ(pos.nInnerWidth, 157u + 322 + 20);
    std::vector<strNodeInfo> list;
    nodes.GetAudioNodeList(list);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].position, (CPoint{155, 5}));
    EXPECT_EQ(list[1].position, (CPoint{283, 5}));
    // The right column and the bottom row are placed from the inner extent, so they move outwards
    // as the rows and columns grow. Here x is 499 + 14 = 513.
    EXPECT_EQ(list[2].position, (CPoint{static_cast<std::int32_t>(pos.nInnerWidth) + 14, 139}));
    EXPECT_EQ(list[3].position, (CPoint{157, static_cast<std::int32_t>(pos.nInnerHeight) + 14}));
}

TEST_F(NodeLayout, OnlyTheFirstCentreNodeIsListed) {
    Build({Desc(1, 2, 2), Desc(2, 2, 2), Desc(3, 2, 2)},
          {{kCentreArea, 0}, {kCentreArea, 0}, {kLeftColumn, 0}});
    std::vector<strNodeInfo> list;
    nodes.GetAudioNodeList(list);
    // Three devices but two entries: the second centre node is left out of the list, although it
    // is still in the model.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].node, At(0)->GetAudioNode());
    EXPECT_EQ(list[1].node, At(2)->GetAudioNode());
    // The centre node's box: 285 wide, its height below the top frame.
    EXPECT_EQ(nodes.GetPosition(kAudioData).nInnerHeight, 82u + 137 + 20);
    EXPECT_EQ(list[0].position, (CPoint{static_cast<std::int32_t>((nodes.GetPosition(kAudioData).nInnerWidth - 175) / 2 + 90), 137}));
}

TEST_F(NodeLayout, RecordsOfOneAreaAreListedInSlotOrder) {
    Build({Desc(1, 2, 2), Desc(2, 2, 2), Desc(3, 2, 2)}, {{kTopRow, 1}, {kLeftColumn, 0}, {kTopRow, 0}});
    std::vector<strNodeInfo> list;
    nodes.GetAudioNodeList(list);
    ASSERT_EQ(list.size(), 3u);
    // Device 3 holds slot 0 of the top row and is listed ahead of device 1 in slot 1, though it
    // comes later in the tree.
    EXPECT_EQ(list[0].node, At(2)->GetAudioNode());
    EXPECT_EQ(list[1].node, At(0)->GetAudioNode());
    EXPECT_EQ(list[2].node, At(1)->GetAudioNode());
}

// The list of expected points may be shorter than count: with 12 or 40 plugs the first four show
// the spacing.
struct PlugPointCase {
    std::string name;
    std::uint32_t count;
    std::uint32_t sizeClass;
    ENodeAreaType area;
    std::uint8_t kind;
    CPoint nodePos;
    std::vector<CPoint> expected;  // the points of plugs 0, 1, ...
};

class PlugPoints : public ::testing::TestWithParam<PlugPointCase> {};

TEST_P(PlugPoints, SpreadOverTheirHalfOfTheSide) {
    const PlugPointCase& c = GetParam();
    // A fresh manager for each case, since points it had handed out before could shift the new
    // ones by a pixel. No model is needed.
    CNodeManager nodes;
    for (std::uint32_t i = 0; i < c.expected.size(); ++i) {
        EXPECT_EQ(nodes.GetPlugPoint(i, c.count, c.nodePos, c.sizeClass, c.area, c.kind), c.expected[i]) << i;
    }
}

// Points of a left or right node share one x and differ in y.
std::vector<CPoint> Column(std::int32_t x, std::vector<std::int32_t> ys) {
    std::vector<CPoint> points;
    for (std::int32_t y : ys) points.push_back({x, y});
    return points;
}

// A half side is divided by the number of plugs plus one, and the result is cut to whole pixels.
// Four inputs on a half of 41 give 100 + 8.2, 16.4, 24.6 and 32.8, so 108, 116, 124 and 132. Along
// the bottom row, three inputs on a half of 50 step by 12.5, which gives 169, 182 and 194 from x
// 157. Outputs start at the second half.
INSTANTIATE_TEST_SUITE_P(
    NodeLayout, PlugPoints,
    ::testing::Values(
        // Step 41 / 5 = 8.2.
        PlugPointCase{"FourInputsOfASmallLeftNode", 4, 1, kLeftColumn, kInputPlugPoint, {5, 100},
                      Column(135, {108, 116, 124, 132})},
        // Step 81 / 13; outputs start half the side (81) further down.
        PlugPointCase{"TwelveOutputsOfAMediumLeftNode", 12, 2, kLeftColumn, kOutputPlugPoint, {5, 100},
                      Column(135, {187, 193, 199, 205})},
        // Step 161 / 41 is under five pixels: five apart from two below the top.
        PlugPointCase{"FortyInputsAreFivePixelsApart", 40, 3, kLeftColumn, kInputPlugPoint, {5, 100},
                      Column(135, {102, 107, 112, 117})},
        PlugPointCase{"RightColumnPointsLieLeftOfTheBox", 1, 1, kRightColumn, kInputPlugPoint, {300, 100},
                      {{286, 120}}},
        PlugPointCase{"TopRowPointsLieBelowTheBox", 1, 1, kTopRow, kOutputPlugPoint, {155, 5}, {{155 + 25 + 50, 117}}},
        PlugPointCase{"BottomRowPointsLieAboveTheBox", 3, 1, kBottomRow, kInputPlugPoint, {157, 400},
                      {{169, 386}, {182, 386}, {194, 386}}},
        // A one-sided node uses the whole side: 82 / 2.
        PlugPointCase{"OneSidedNodeSpreadsOverTheWholeSide", 1, 1, kCentreArea, kOneSidedPlugPoint, {90, 137},
                      {{220, 178}}},
        PlugPointCase{"NoAreaGivesTheOrigin", 1, 1, kWholePanel, kInputPlugPoint, {90, 137}, {{0, 0}}}),
    [](const ::testing::TestParamInfo<PlugPointCase>& row) { return row.param.name; });

TEST(NodeLayoutPlugPoints, CoincidingPointsMoveOnePixelOnceAndClearingStartsAfresh) {
    CNodeManager nodes;
    const CPoint node{5, 100};
    EXPECT_EQ(nodes.GetPlugPoint(0, 4, node, 1, kLeftColumn, kInputPlugPoint).y, 108);
    EXPECT_EQ(nodes.GetPlugPoint(0, 4, node, 1, kLeftColumn, kInputPlugPoint).y, 109);
    // The moved point is not checked again, so a third request for the same plug lands on 109 like
    // the second and does not go on to 110.
    EXPECT_EQ(nodes.GetPlugPoint(0, 4, node, 1, kLeftColumn, kInputPlugPoint).y, 109);
    // Rows record x, columns y: the same value in the other direction is no clash.
    EXPECT_EQ(nodes.GetPlugPoint(0, 1, {83, 5}, 1, kTopRow, kInputPlugPoint).x, 108);
    // Forgets the points handed out so far; without it the next request would still give 109.
    nodes.ClearPlugPos();
    EXPECT_EQ(nodes.GetPlugPoint(0, 4, node, 1, kLeftColumn, kInputPlugPoint).y, 108);
}

TEST_F(NodeLayout, NewColourIsTheLeastUsedPaletteEntry) {
    // Without a model there are no colours to count, and the first entry is the answer.
    CNodeManager detached;
    EXPECT_EQ(detached.GetNewColor(true), NodeColorTbl[0]);
    Build({Desc(1, 1, 1), Desc(2, 1, 1), Desc(3, 1, 1)});
    // Replaces the colours that Build has already given to the new devices, so the counts below
    // are known.
    At(0)->SetBackColor(NodeColorTbl[0]);
    At(1)->SetBackColor(NodeColorTbl[1]);
    At(2)->SetBackColor(COLORREF{1, 2, 3});  // not in the palette: counts for no entry
    // Entries 0 and 1 are in use once, which makes 2 the first one not used at all.
    EXPECT_EQ(nodes.GetNewColor(true), NodeColorTbl[2]);
    At(2)->SetBackColor(NodeColorTbl[2]);
    At(1)->SetBackColor(NodeColorTbl[0]);
    // Entry 0 is now used twice and entry 2 once, so the free entry 1 comes first again. The MIDI
    // question counts the same device colours.
    EXPECT_EQ(nodes.GetNewColor(false), NodeColorTbl[1]);
}

TEST_F(NodeLayout, NewDevicesAreColouredOnceAndTheMIDIPassDecides) {
    Build({Desc(1, 1, 1), Desc(2, 1, 1)});
    // The audio pass gives entries 0 and 1; the MIDI pass then sees them and moves each device on.
    EXPECT_EQ(At(0)->GetBackColor(), NodeColorTbl[2]);
    // When its turn comes in the MIDI pass, the first device has already moved from entry 0 to 2.
    // Entry 0 is free again, and the second device takes it.
    EXPECT_EQ(At(1)->GetBackColor(), NodeColorTbl[0]);
    EXPECT_FALSE(At(0)->GetAudioNode()->IsNewNode());
    EXPECT_FALSE(At(0)->GetMIDINode()->IsNewNode());
    // The nodes no longer count as new, so a rebuild must not hand out colours again.
    nodes.RebuildConnection();
    EXPECT_EQ(At(0)->GetBackColor(), NodeColorTbl[2]);
}

TEST_F(NodeLayout, WordClockListWrapsEachDeviceAtItsAudioPlace) {
    NodeDesc both = Desc(1, 2, 2);
    both.clockIn = Plugs(1);
    both.clockOut = Plugs(1);
    NodeDesc inputOnly = Desc(2, 2, 2);
    inputOnly.clockIn = Plugs(2);
    Build({both, inputOnly}, {{kLeftColumn, 0}, {kRightColumn, 0}});
    At(0)->SetBackColor(NodeColorTbl[5]);
    std::vector<strNodeInfo> list;
    nodes.GetWClkNodeList(list);
    ASSERT_EQ(list.size(), 2u);
    // Entries of the word-clock list point to adapters and not to model nodes, which is what makes
    // this cast valid.
    auto* adapter = static_cast<CNodeAdapter*>(list[0].node);
    EXPECT_EQ(adapter->m_pWClkNode, At(0)->GetAudioNode()->GetWClkNode());
    EXPECT_EQ(adapter->GetBackColor(), NodeColorTbl[5]);
    EXPECT_EQ(adapter->GetGuid(), 1u);
    // A word-clock node is shown in the area of its device's audio node.
    EXPECT_EQ(list[1].area, kRightColumn);
    // Inputs of a node without outputs spread over the whole side: 82 / 3.
    ASSERT_EQ(list[1].inputPoints.size(), 2u);
    // Measured from the box, so the check does not depend on where the right column stands: 82 / 3
    // is 27.3 and twice that 54.7, cut to 27 and 54.
    EXPECT_EQ(list[1].inputPoints[0].y - list[1].position.y, 27);
    EXPECT_EQ(list[1].inputPoints[1].y - list[1].position.y, 54);
    EXPECT_EQ(nodes.GetLanes(kWClkData), (std::array<std::uint32_t, 4>{20, 20, 20, 20}));
    // Empties the list and ends the use of its adapters, so the adapter pointer above must not be
    // used afterwards.
    CNodeManager::Delete_Vector_NodeInfo(kWClkData, &list);
    EXPECT_TRUE(list.empty());
}

TEST(NodeLayoutLifetime, LatestManagerIsCurrentUntilItGoes) {
    auto first = std::make_unique<CNodeManager>();
    EXPECT_EQ(CNodeManager::sCurrNodeManager, first.get());
    {
        CNodeManager second;
        EXPECT_EQ(CNodeManager::sCurrNodeManager, &second);
    }
    // When the current manager goes the pointer becomes null; it does not fall back to the first
    // one, although that still exists.
    EXPECT_EQ(CNodeManager::sCurrNodeManager, nullptr);
    std::vector<strNodeInfo> list;
    first->GetAudioNodeList(list);  // no manager attached: nothing
    EXPECT_TRUE(list.empty());
}

}  // namespace
