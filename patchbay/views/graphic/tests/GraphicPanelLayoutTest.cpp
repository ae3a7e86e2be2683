// The panel's geometry: node-box layouts by area and size class, the centre box's place, the strips laid out by
// the main window, and an empty node list.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>

#include <QCoreApplication>
#include <QKeyEvent>

#include "CNodeView.h"
#include "CPlugSelectorWind.h"
#include "LTabGroup.h"
#include "CRoutaGUI.h"
#include "QDCursors.h"
#include "TarnAudioNode.h"
#include "TarnQuickDraw.h"
#include "UReanimator.h"
#include "detail/WindowWidget.h"
#include "URegistrar.h"
#include "GraphicPanelTestSupport.h"

namespace {

using graphictest::PanelFixture;
using graphictest::Record;

using AudioPanelTest = PanelFixture<CGUIAudioView>;

// One row of the layout table: a node's area and size class, and the resource ID of the box layout
// expected for them. A layout of 0 means that a node in that area gets no box.
struct NodeTypeCase {
    const char* name;
    ENodeAreaType area;
    std::uint32_t sizeClass;
    ResIDT layout;
};

class NodeTypeTest : public AudioPanelTest, public ::testing::WithParamInterface<NodeTypeCase> {};

// The record carries a null node, so the layout has to come from the area and the size class
// alone.
TEST_P(NodeTypeTest, LayoutFollowsAreaAndSizeClass) {
    const NodeTypeCase& c = GetParam();
    EXPECT_EQ(panel->GetNodeType(Record(nullptr, c.area, 0, 0, c.sizeClass)), c.layout);
}

// Left and centre nodes share 2010, 2012 and 2014, while top, bottom and right each have three
// layouts of their own. Size classes 1 and 2 give the small and medium layouts; the rows with 0, 3
// and 7 expect the large one, so an odd class still gets a box. Areas 5 and 9 expect 0 although
// their size class is an ordinary 1.
INSTANTIATE_TEST_SUITE_P(
    Areas, NodeTypeTest,
    ::testing::Values(NodeTypeCase{"LeftSmall", 0, 1, 2010}, NodeTypeCase{"LeftMedium", 0, 2, 2012},
                      NodeTypeCase{"LeftLarge", 0, 3, 2014}, NodeTypeCase{"CentreSmall", 4, 1, 2010},
                      NodeTypeCase{"CentreOddClass", 4, 7, 2014}, NodeTypeCase{"TopSmall", 1, 1, 2017},
                      NodeTypeCase{"TopMedium", 1, 2, 2019}, NodeTypeCase{"TopLarge", 1, 3, 2021},
                      NodeTypeCase{"BottomSmall", 2, 1, 2016}, NodeTypeCase{"BottomMedium", 2, 2, 2018},
                      NodeTypeCase{"BottomLarge", 2, 0, 2020}, NodeTypeCase{"RightSmall", 3, 1, 2011},
                      NodeTypeCase{"RightMedium", 3, 2, 2013}, NodeTypeCase{"RightLarge", 3, 3, 2015},
                      NodeTypeCase{"WholePanelHasNone", 5, 1, 0}, NodeTypeCase{"UnknownAreaHasNone", 9, 1, 0}),
    [](const ::testing::TestParamInfo<NodeTypeCase>& param) { return std::string(param.param.name); });

// A centre area and the top left corner expected for the centre box. The Rect's last two fields
// hold a height and a width here, not a bottom and a right: Rect{220, 300, 200, 300} reaches down
// to 420 and right to 600.
struct CentreCase {
    const char* name;
    Rect centre;  // as SetAreaInfo gets it: top, left, height, width
    CPoint expected;
};

class CentrePositionTest : public AudioPanelTest, public ::testing::WithParamInterface<CentreCase> {};

// The panel is 640 x 480 and unscrolled: its middle less half a box is (320 - 65, 240 - 43) = (255, 197).
TEST_P(CentrePositionTest, CentreBoxKeepsItsMarginInsideTheCentreArea) {
    const CentreCase& c = GetParam();
    // Area 4 is the centre. It has to be set before the position is asked for, because the margins
    // are measured from its edges.
    panel->SetAreaInfo(4, c.centre);
    const CPoint p = panel->CalcCenterPosition();
    EXPECT_EQ(p.x, c.expected.x);
    EXPECT_EQ(p.y, c.expected.y);
}

// The margin is 15 pixels at the left and top: PulledToMargin gives 300 + 15 = 315 and 220 + 15 =
// 235. At the far side, PulledBackInside gives 350 - 145 = 205 and 250 - 100 = 150. NarrowCentre
// runs from 200 to 300, so the middle's 255 is past 215 and becomes 300 - 145 = 155, outside the
// area's left edge.
INSTANTIATE_TEST_SUITE_P(
    Areas, CentrePositionTest,
    ::testing::Values(
        // Wide enough: the panel's middle.
        CentreCase{"PanelMiddle", Rect{100, 100, 300, 400}, CPoint{255, 197}},
        // The middle lies left of and above the margin: the margin's corner.
        CentreCase{"PulledToMargin", Rect{220, 300, 200, 300}, CPoint{315, 235}},
        // The middle lies too far right and low: right - 145 and bottom - 100.
        CentreCase{"PulledBackInside", Rect{0, 0, 250, 350}, CPoint{205, 150}},
        // Narrower than 160 pixels: once x passes left + 15 it is right - 145, even left of left + 15.
        CentreCase{"NarrowCentre", Rect{100, 200, 300, 100}, CPoint{155, 197}},
        // Exactly on the margin: the margin.
        CentreCase{"OnTheMargin", Rect{182, 240, 300, 400}, CPoint{255, 197}}),
    [](const ::testing::TestParamInfo<CentreCase>& param) { return std::string(param.param.name); });

TEST_F(AudioPanelTest, CentrePositionFollowsTheScrollOffsetAskedFor) {
    // An area this large keeps both margins out of play, so the offsets are simply added to the
    // panel's middle: 255 + 30 = 285 and 197 - 10 = 187.
    panel->SetAreaInfo(4, Rect{0, 0, 2000, 2000});
    const CPoint p = panel->CalcCenterPosition(30, -10);
    EXPECT_EQ(p.x, 285);
    EXPECT_EQ(p.y, 187);
}

TEST_F(AudioPanelTest, AreaInfoPlacesTheStripsTheCentreAndTheImage) {
    LayOutAreas();
    // These frames are ordinary top, left, bottom, right rectangles, unlike the height and width
    // form that SetAreaInfo takes. The top and bottom strips are only as wide as the centre and
    // the side strips only as high, so the panel's four corners belong to no strip.
    struct Expected {
        PaneIDT pane;
        Rect frame;  // port coordinates
    };
    for (const Expected& e : {Expected{10, Rect{130, 0, 350, 140}}, Expected{11, Rect{0, 140, 130, 500}},
                              Expected{12, Rect{350, 140, 480, 500}}, Expected{13, Rect{130, 500, 350, 640}}}) {
        LPane* strip = panel->FindPaneByID(e.pane);
        // Stops the test here if a strip is missing, since the next lines use the pointer.
        ASSERT_NE(strip, nullptr);
        Rect frame;
        strip->CalcPortFrameRect(frame);
        EXPECT_EQ(frame.top, e.frame.top) << e.pane;
        EXPECT_EQ(frame.left, e.frame.left) << e.pane;
        EXPECT_EQ(frame.bottom, e.frame.bottom) << e.pane;
        EXPECT_EQ(frame.right, e.frame.right) << e.pane;
    }
    // The centre is exactly the hole the strips leave: below the top strip's 130, above the bottom
    // strip's 350, and between the side strips' edges at 140 and 500.
    const Rect& centre = panel->GetCenterArea();
    EXPECT_EQ(centre.top, 130);
    EXPECT_EQ(centre.left, 140);
    EXPECT_EQ(centre.bottom, 350);
    EXPECT_EQ(centre.right, 500);
    SDimension32 image;
    panel->GetImageSize(image);
    EXPECT_EQ(image.width, graphictest::kPanelWidth);
    EXPECT_EQ(image.height, graphictest::kPanelHeight);
}

TEST_F(AudioPanelTest, EmptyNodeListShowsEveryStripAndSavesNoTarget) {
    LayOutAreas();
    std::vector<strNodeInfo> none;
    panel->SetNodeList(&none);
    // The strips are sub-panes too, so the list itself need not be empty; only node boxes must be
    // absent from it.
    for (LPane* pane : panel->GetSubPanes()) EXPECT_EQ(dynamic_cast<CNodeView*>(pane), nullptr);
    // The strips are hidden when the panel is created, so it is setting a node list, even an empty
    // one, that brings them into view.
    for (PaneIDT strip : {10, 11, 12, 13}) EXPECT_TRUE(panel->FindPaneByID(strip)->IsVisible()) << strip;
    for (ENodeAreaType area = 0; area <= 3; ++area) EXPECT_TRUE(panel->GetDropAreaPanes(area).empty());
    EXPECT_EQ(panel->GetSavedTarget(), nullptr);
    EXPECT_EQ(panel->GetCenterNodeView(), nullptr);
}

TEST_F(AudioPanelTest, ProgramsClassTableMakesTheThreePanels) {
    // Takes the three classes out of the registry first, so that an earlier registration cannot
    // make the views below succeed. After this, only the program's own RegisterClasses can supply
    // them.
    for (ClassIDT id : {CGUIAudioView::class_ID, CGUIMIDIView::class_ID, CGUIWCView::class_ID}) {
        URegistrar::UnregisterClass(id);
    }
    CRoutaGUI::RegisterClasses();
    // A second window, separate from the fixture's, acts as both the super view and the super
    // commander of all three panels.
    std::unique_ptr<LWindow> host(pptest::MakeWindow(graphictest::kPanelWidth, graphictest::kPanelHeight));
    EXPECT_NE(UReanimator::CreateView<CGUIAudioView>(graphictest::kAudioPanelLayout, host.get(), host.get()),
              nullptr);
    EXPECT_NE(UReanimator::CreateView<CGUIMIDIView>(graphictest::kMIDIPanelLayout, host.get(), host.get()), nullptr);
    EXPECT_NE(UReanimator::CreateView<CGUIWCView>(graphictest::kWordClockPanelLayout, host.get(), host.get()),
              nullptr);
}

TEST_F(AudioPanelTest, CreationMakesHiddenSelectorsAndHidesTheStrips) {
    ASSERT_NE(panel->GetInputSelector(), nullptr);
    ASSERT_NE(panel->GetOutputSelector(), nullptr);
    EXPECT_FALSE(panel->GetInputSelector()->IsVisible());
    EXPECT_FALSE(panel->GetOutputSelector()->IsVisible());
    // The partner link has to run both ways, so that each selector can be reached from the other.
    EXPECT_EQ(panel->GetInputSelector()->GetPartner(), panel->GetOutputSelector());
    EXPECT_EQ(panel->GetOutputSelector()->GetPartner(), panel->GetInputSelector());
    for (PaneIDT strip : {10, 11, 12, 13}) EXPECT_FALSE(panel->FindPaneByID(strip)->IsVisible()) << strip;
    // A tab group stands between the panel and the window.
    EXPECT_NE(dynamic_cast<LTabGroup*>(panel->GetSuperCommander()), nullptr);
    EXPECT_EQ(panel->GetSuperCommander()->GetSuperCommander(), window);
}

// Lays out the areas and makes three devices, with GUIDs 0x51 to 0x53 for Node(0) to Node(2). The
// tests then show lists of their nodes and follow the keyboard target from box to box.
class NodeListTest : public AudioPanelTest {
protected:
    void SetUp() override {
        // The base set-up has to run first, because LayOutAreas works on the panel it provides.
        AudioPanelTest::SetUp();
        LayOutAreas();
        for (std::uint64_t guid : {0x51u, 0x52u, 0x53u}) devices.push_back(graphictest::MakeDevice(guid));
    }

    CTarnBaseNode* Node(std::size_t i) { return devices[i]->GetAudioNode(); }

    // Replaces the whole list on each call. A box pointer taken before a call should be looked up
    // again with ViewOf afterwards, since the new list brings new views.
    void Show(std::vector<strNodeInfo> records) {
        list = std::move(records);
        panel->SetNodeList(&list);
    }

    // Finds a node's box by comparing node pointers over the panel's direct sub-panes; the cast
    // skips the strips and other panes. Null means that the node has no box, which some tests
    // expect.
    CNodeView* ViewOf(CTarnBaseNode* node) {
        for (LPane* pane : panel->GetSubPanes()) {
            auto* view = dynamic_cast<CNodeView*>(pane);
            if (view != nullptr && view->GetNode() == node) return view;
        }
        return nullptr;
    }

    std::vector<std::unique_ptr<CTarnNodeList>> devices;
    std::vector<strNodeInfo> list;
};

TEST_F(NodeListTest, TargetMovesToTheNewViewOfTheSameNode) {
    Show({Record(Node(0), 1, 200, 10), Record(Node(1), 0, 5, 150)});
    LCommander::SwitchTarget(ViewOf(Node(1)));
    // Node(1) holds the target while it goes from the left strip to the right one. Both the live
    // target and the saved one must then be its box from the new list.
    Show({Record(Node(1), 3, 505, 150), Record(Node(0), 1, 200, 10)});
    // Without this check, a missing box and a null target would compare equal below.
    ASSERT_NE(ViewOf(Node(1)), nullptr);
    EXPECT_EQ(LCommander::GetTarget(), ViewOf(Node(1)));
    EXPECT_EQ(panel->GetSavedTarget(), ViewOf(Node(1)));
}

TEST_F(NodeListTest, TargetFallsBackToTheFirstViewWhenItsNodeIsGone) {
    Show({Record(Node(0), 1, 200, 10), Record(Node(1), 0, 5, 150)});
    LCommander::SwitchTarget(ViewOf(Node(0)));
    // Node(0) had the target and is gone. Node(1) is still there but comes second, so the target
    // goes to Node(2), the first record of the new list.
    Show({Record(Node(2), 0, 5, 150), Record(Node(1), 1, 200, 10)});
    EXPECT_EQ(LCommander::GetTarget(), ViewOf(Node(2)));
    EXPECT_EQ(panel->GetCurrentNode(), Node(2));
}

TEST_F(NodeListTest, SaveTargetByGuidKeepsTheOldOneForAnUnknownGuid) {
    Show({Record(Node(0), 1, 200, 10), Record(Node(1), 0, 5, 150)});
    // 0x52 is Node(1)'s GUID. The call moves the live target as well as the saved one.
    EXPECT_TRUE(panel->SetSaveTarget(0x52));
    EXPECT_EQ(panel->GetSavedTarget(), ViewOf(Node(1)));
    EXPECT_EQ(LCommander::GetTarget(), ViewOf(Node(1)));
    // No device has GUID 0x99, so the call reports false and the saved target stays on Node(1).
    EXPECT_FALSE(panel->SetSaveTarget(0x99));
    EXPECT_EQ(panel->GetSavedTarget(), ViewOf(Node(1)));
}

TEST_F(NodeListTest, CurrentNodeIsNullWhenThePanelOrTheWindowIsTheTarget) {
    Show({Record(Node(0), 1, 200, 10)});
    // The box for Node(0) is still shown; the current node is null because it follows the live
    // target, which is no longer a box.
    LCommander::SwitchTarget(panel);
    EXPECT_EQ(panel->GetCurrentNode(), nullptr);
    LCommander::SwitchTarget(window);
    EXPECT_EQ(panel->GetCurrentNode(), nullptr);
}

TEST_F(NodeListTest, RecordOutsideTheStripsAndTheCentreIsLeftOff) {
    // The two records that get no box come first, which shows that they are skipped without ending
    // the pass over the list.
    Show({Record(Node(0), 5, 0, 0), Record(Node(1), 9, 0, 0), Record(Node(2), 1, 200, 10)});
    EXPECT_EQ(ViewOf(Node(0)), nullptr);
    EXPECT_EQ(ViewOf(Node(1)), nullptr);
    EXPECT_NE(ViewOf(Node(2)), nullptr);
}

TEST_F(NodeListTest, CentreBoxKeepsItsPlaceOnScreenWhenThePanelScrolls) {
    Show({Record(Node(0), 4, 0, 0), Record(Node(1), 1, 200, 10)});
    CNodeView* centre = panel->GetCenterNodeView();
    ASSERT_EQ(centre, ViewOf(Node(0)));
    auto portTopLeft = [centre] {
        Rect frame;
        centre->CalcPortFrameRect(frame);
        return std::make_pair(frame.left, frame.top);
    };
    // The centre area is (140, 130) to (500, 350): the box sits at the panel's middle less half a box.
    EXPECT_EQ(portTopLeft(), std::make_pair(SInt16{255}, SInt16{197}));
    Rect top;
    ViewOf(Node(1))->CalcPortFrameRect(top);
    // Scrolled by 40, the box has to lie at 197 + 40 = 237 in the image to stay at 197 on screen.
    // That is still above the limit of 350 - 100 = 250.
    panel->ScrollImageBy(0, 40, false);
    EXPECT_EQ(portTopLeft(), std::make_pair(SInt16{255}, SInt16{197}));
    // The other boxes scroll with the image.
    Rect scrolled;
    ViewOf(Node(1))->CalcPortFrameRect(scrolled);
    EXPECT_EQ(scrolled.top, top.top - 40);
    // Past the centre area's reach the box stops at its bottom margin: 350 - 100 in the image.
    panel->ScrollImageBy(0, 40, false);
    // With 80 scrolled in all, the middle would be 197 + 80 = 277 in the image, past the limit of
    // 250. The box stays at 250, which is 170 on screen.
    EXPECT_EQ(portTopLeft(), std::make_pair(SInt16{255}, SInt16{250 - 80}));
}

TEST_F(NodeListTest, CursorIsACrossOverACableAndAnArrowElsewhere) {
    auto cable = std::make_unique<CConnection>();
    cable->m_Points = {{150, 200}, {450, 200}};
    std::vector<CConnection*> cables{cable.get()};
    CConnectionMap map(CPoint{graphictest::kPanelWidth, graphictest::kPanelHeight}, cables);
    panel->SetConnectionsMap(&map);
    EventRecord event{};
    // A Point takes the vertical coordinate first, so this is x = 300, y = 200, on the cable. The
    // second point is 60 pixels below it.
    panel->AdjustMouse(Point{200, 300}, event, nullptr);
    EXPECT_EQ(TarnQDCurrentThemeCursor(), kThemeCrossCursor);
    panel->AdjustMouse(Point{260, 300}, event, nullptr);
    EXPECT_EQ(TarnQDCurrentThemeCursor(), kThemeArrowCursor);
}

// Tab moves the keyboard from box to box in the order the boxes were made, shift-Tab back, round the panel: never to
// the plug selectors (windows of their own) nor to the panel itself.
TEST_F(NodeListTest, TabMovesTheKeyboardFromBoxToBox) {
    Show({Record(Node(0), 1, 200, 10), Record(Node(1), 0, 5, 150), Record(Node(2), 3, 505, 150)});
    LCommander::SwitchTarget(ViewOf(Node(0)));
    // Each step starts from the box the last one reached. Two Tabs go from box 0 to 1 and 2, the
    // third wraps to 0, and shift-Tab wraps back to 2 and then goes to 1.
    const struct {
        EventModifiers modifiers;
        std::size_t node;
    } steps[] = {{0, 1}, {0, 2}, {0, 0}, {shiftKey, 2}, {shiftKey, 1}};
    for (const auto& step : steps) {
        // As the window system hands the key to the window.
        const bool back = step.modifiers == shiftKey;
        // Qt reports shift-Tab as a key of its own, Key_Backtab, with the shift modifier still
        // set.
        QKeyEvent key(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab,
                      back ? Qt::ShiftModifier : Qt::NoModifier, QStringLiteral("\t"));
        // sendEvent delivers the key before it returns, so the target can be checked at once.
        QCoreApplication::sendEvent(window->GetWidget(), &key);
        EXPECT_EQ(LCommander::GetTarget(), ViewOf(Node(step.node))) << step.node;
        EXPECT_EQ(panel->GetCurrentNode(), Node(step.node));
    }
}

TEST_F(NodeListTest, KeysOtherThanDeleteClimbWithTheSelectorsStillSubCommanders) {
    Show({Record(Node(0), 1, 200, 10)});
    // The key press's result is not looked at; what counts is that both selectors are in the
    // panel's list of sub-commanders once it returns.
    panel->HandleKeyPress(pptest::KeyEvent('a'));
    const auto& subs = panel->GetSubCommanders();
    EXPECT_NE(std::find(subs.begin(), subs.end(), panel->GetInputSelector()), subs.end());
    EXPECT_NE(std::find(subs.begin(), subs.end(), panel->GetOutputSelector()), subs.end());
}

}  // namespace
