// Drop zones: where they lie, which nodes they refuse, what a drop posts, and their XOR outlines during a drag.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CNodeDragAndDrop.h"
#include "CNodeView.h"
#include "GraphicPanelTestSupport.h"
#include "TarnAudioNode.h"
#include "TarnQuickDrawQt.h"

namespace {

using graphictest::PanelFixture;
using graphictest::Record;

class DropAreasTest : public PanelFixture<CGUIAudioView> {
protected:
    void SetUp() override {
        PanelFixture<CGUIAudioView>::SetUp();
        LayOutAreas();
    }

    CTarnBaseNode* Node() {
        devices.push_back(graphictest::MakeDevice(0x3000 + devices.size()));
        return devices.back()->GetAudioNode();
    }

    void Show(std::vector<strNodeInfo> records) {
        list = std::move(records);
        panel->SetNodeList(&list);
    }

    static Rect Frame(LPane* pane) {
        Rect frame;
        pane->CalcPortFrameRect(frame);
        return frame;
    }

    static bool Refuses(CNodeDragAndDrop* receiver, CTarnBaseNode* node) {
        const auto* refused = receiver->GetRefusalNode();
        return std::find(refused->begin(), refused->end(), node) != refused->end();
    }

    std::vector<std::unique_ptr<CTarnNodeList>> devices;
    std::vector<strNodeInfo> list;
};

void ExpectRect(const Rect& r, SInt16 top, SInt16 left, SInt16 bottom, SInt16 right) {
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.bottom, bottom);
    EXPECT_EQ(r.right, right);
}

TEST_F(DropAreasTest, StripWithOneNodeHasTwoZonesThatBothRefuseIt) {
    CTarnBaseNode* top = Node();
    Show({Record(top, 1, 200, 10)});  // a 100 x 112 box
    const auto& panes = panel->GetDropAreaPanes(1);
    const auto& drops = panel->GetDropAreaReceivers(1);
    ASSERT_EQ(panes.size(), 2u);
    ASSERT_EQ(drops.size(), 2u);
    // Leading 20 x 112 at (x - 21, y); trailing 24 x 112 at (x + w + 1, y), trimmed as the strip's last zone to
    // 20 wide, 2 further right.
    ExpectRect(Frame(panes[0]), 10, 179, 122, 199);
    ExpectRect(Frame(panes[1]), 10, 303, 122, 323);
    EXPECT_EQ(drops[0]->mSlot, 0u);
    EXPECT_EQ(drops[1]->mSlot, 1u);
    EXPECT_TRUE(Refuses(drops[0], top));
    EXPECT_TRUE(Refuses(drops[1], top));
    EXPECT_EQ(drops[0]->mArea, 4);  // zones keep the receiver's own area
    // Only the strip holding a node hides its strip pane.
    EXPECT_FALSE(panel->FindPaneByID(11)->IsVisible());
    for (PaneIDT strip : {10, 12, 13}) EXPECT_TRUE(panel->FindPaneByID(strip)->IsVisible()) << strip;
}

TEST_F(DropAreasTest, ColumnZonesLieAboveAndBelowEachBoxAndRefuseItsNeighbours) {
    CTarnBaseNode* first = Node();
    CTarnBaseNode* second = Node();
    Show({Record(first, 0, 5, 150), Record(second, 0, 5, 260)});  // 130 x 82 boxes
    const auto& panes = panel->GetDropAreaPanes(0);
    const auto& drops = panel->GetDropAreaReceivers(0);
    ASSERT_EQ(panes.size(), 3u);
    ExpectRect(Frame(panes[0]), 128, 5, 148, 135);  // 130 x 20 at (x, y - 22)
    ExpectRect(Frame(panes[1]), 233, 5, 254, 135);  // 130 x 21 at (x, y + h + 1)
    ExpectRect(Frame(panes[2]), 345, 5, 365, 135);  // the last: 1 lower, 2 further down
    EXPECT_TRUE(Refuses(drops[0], first));
    EXPECT_FALSE(Refuses(drops[0], second));
    EXPECT_TRUE(Refuses(drops[1], first));
    EXPECT_TRUE(Refuses(drops[1], second));
    EXPECT_FALSE(Refuses(drops[2], first));
    EXPECT_TRUE(Refuses(drops[2], second));
}

TEST_F(DropAreasTest, OuterStripBoxesAreDrawnInsideTheirRecordsButTheirZonesAreNot) {
    CTarnBaseNode* right = Node();
    CTarnBaseNode* bottom = Node();
    Show({Record(right, 3, 505, 150), Record(bottom, 2, 200, 360)});
    std::vector<CNodeView*> views;
    for (LPane* pane : panel->GetSubPanes()) {
        if (auto* view = dynamic_cast<CNodeView*>(pane)) views.push_back(view);
    }
    ASSERT_EQ(views.size(), 2u);
    const Rect rightBox = Frame(views[0]);
    const Rect bottomBox = Frame(views[1]);
    EXPECT_EQ(rightBox.left, 490);  // 15 left of the record
    EXPECT_EQ(rightBox.top, 150);
    EXPECT_EQ(bottomBox.left, 200);
    EXPECT_EQ(bottomBox.top, 345);  // 15 above the record
    // The zones: the right strip's leading zone at (x, y - 22), the bottom strip's at (x - 21, y).
    EXPECT_EQ(Frame(panel->GetDropAreaPanes(3).front()).left, 505);
    EXPECT_EQ(Frame(panel->GetDropAreaPanes(3).front()).top, 128);
    EXPECT_EQ(Frame(panel->GetDropAreaPanes(2).front()).left, 179);
    EXPECT_EQ(Frame(panel->GetDropAreaPanes(2).front()).top, 360);
}

TEST_F(DropAreasTest, CentreNodeGetsNoZones) {
    Show({Record(Node(), 4, 0, 0)});
    for (ENodeAreaType area = 0; area <= 3; ++area) EXPECT_TRUE(panel->GetDropAreaPanes(area).empty());
    EXPECT_NE(panel->GetCenterNodeView(), nullptr);
}

TEST_F(DropAreasTest, TopNodeDroppedIntoLeftZoneMovesItThere) {
    CTarnBaseNode* top = Node();
    Show({Record(top, 1, 200, 10), Record(Node(), 0, 5, 150), Record(Node(), 0, 5, 260)});
    for (UInt32 k = 0; k < 3; ++k) {
        CNodeDragAndDrop* zone = panel->GetDropAreaReceivers(0)[k];
        SNodeDropParam dropped{top, zone->mSlot};
        zone->BroadcastMessage(FOUR_CHAR_CODE("NdLf"), &dropped);
        ASSERT_EQ(recorder->posted.size(), k + 1);
        const SMoveNodeParam& move = recorder->posted.back().move;
        EXPECT_EQ(recorder->posted.back().command, cmd_RoutaMoveNode);
        EXPECT_EQ(move.node, top);
        EXPECT_EQ(move.area, 0);
        EXPECT_EQ(move.slot, k);
    }
}

struct StripMessageCase {
    const char* name;
    MessageT message;
    std::uint8_t area;
};

class StripDropTest : public DropAreasTest, public ::testing::WithParamInterface<StripMessageCase> {};

TEST_P(StripDropTest, EachStripAsksForItsArea) {
    CTarnBaseNode* node = Node();
    SNodeDropParam dropped{node, 4};
    panel->ListenToMessage(GetParam().message, &dropped);
    ASSERT_EQ(recorder->Commands(), std::vector<CommandT>{cmd_RoutaMoveNode});
    EXPECT_EQ(recorder->posted.front().move.node, node);
    EXPECT_EQ(recorder->posted.front().move.area, GetParam().area);
    EXPECT_EQ(recorder->posted.front().move.slot, 4u);
}

INSTANTIATE_TEST_SUITE_P(Strips, StripDropTest,
                         ::testing::Values(StripMessageCase{"Left", FOUR_CHAR_CODE("NdLf"), 0},
                                           StripMessageCase{"Top", FOUR_CHAR_CODE("NdTp"), 1},
                                           StripMessageCase{"Bottom", FOUR_CHAR_CODE("NdBt"), 2},
                                           StripMessageCase{"Right", FOUR_CHAR_CODE("NdRt"), 3}),
                         [](const ::testing::TestParamInfo<StripMessageCase>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(DropAreasTest, EmptyStripsReceiversAskForTheirAreaAndSlotZero) {
    Show({});
    // The strip receivers hang on the panel; a drop on the empty left strip asks for area 0, slot 0.
    CTarnBaseNode* node = Node();
    SNodeDropParam dropped{node, 0};
    panel->ListenToMessage(FOUR_CHAR_CODE("NdLf"), &dropped);
    EXPECT_EQ(recorder->posted.at(0).move.area, 0);
    EXPECT_EQ(recorder->posted.at(0).move.slot, 0u);
}

TEST_F(DropAreasTest, ShowingTheZonesTwiceLeavesTheImageAsItWas) {
    CTarnBaseNode* top = Node();
    Show({Record(top, 1, 200, 10), Record(Node(), 0, 5, 150)});
    const QImage before = Render();
    panel->ShowDropArea(top);
    const QImage outlined = TarnQDPortImage(window->GetMacPort()).copy();
    EXPECT_NE(outlined, before);
    // The top zones refuse the dragged node: not outlined. The left zones and the empty strips are.
    EXPECT_EQ(outlined.pixel(179, 50), before.pixel(179, 50));
    EXPECT_NE(outlined.pixel(5, 128), before.pixel(5, 128));
    EXPECT_NE(outlined.pixel(140, 350), before.pixel(140, 350));  // the empty bottom strip's corner
    panel->ShowDropArea(top);
    EXPECT_EQ(TarnQDPortImage(window->GetMacPort()), before);
}

}  // namespace
