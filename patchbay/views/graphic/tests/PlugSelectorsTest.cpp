// The plug selectors as the panel opens, places and pairs them: picks in both become one 'ConP' whose pairs
// stay within both lists, or, on the word-clock panel, master and slave requests and a word-clock cable. They float
// above the main window, the one opened or clicked last in front, and close by their close boxes or Escape.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <vector>

#include "CNodeAdapter.h"
#include "CNodeView.h"
#include "CPlugSelectorWind.h"
#include "GraphicPanelTestSupport.h"
#include "PlugSelectorIds.h"
#include "QDRegions.h"
#include "QDWindows.h"
#include "TarnAudioNode.h"
#include "TarnWClkNode.h"

namespace {

using graphictest::PanelFixture;
using graphictest::Record;

// A person's click on a row (from 1) of a selector, on the row's marker (a second click on its number would ask
// for the plug's dialog).
void ClickRow(CPlugSelectorWind* selector, TableIndexT row) {
    // GetCellPane hands back a pane of unknown kind, so the cast also catches a row that has no
    // view. The assertion leaves this helper alone: the failure is recorded, but the calling test
    // runs on.
    auto* view = dynamic_cast<LView*>(selector->GetTable()->GetCellPane(STableCell(row, 1)));
    ASSERT_NE(view, nullptr);
    Rect frame;
    // The click is aimed at the middle of the marker, in port coordinates. A marker from 10 to 20
    // across is hit at 15.
    view->FindPaneByID(plugselector::kRowMarker)->CalcPortFrameRect(frame);
    pptest::ClickAt(selector, static_cast<SInt16>((frame.left + frame.right) / 2),
                    static_cast<SInt16>((frame.top + frame.bottom) / 2));
}

// Picks rows (from 1) of a selector as a person's clicks would, the last click reporting the pick.
void Pick(CPlugSelectorWind* selector, const std::vector<TableIndexT>& rows) {
    // The cells are selected directly, without mouse events, so by themselves they do not go
    // through the click path that ClickRow exercises.
    for (TableIndexT row : rows) selector->GetTable()->SelectCell(STableCell(row, 1));
    // Sent once, after the whole set is selected. Were it sent after each row, a pick waiting in
    // the other selector would be paired with the first row alone.
    selector->ListenToMessage(plugselector::msg_RowClicked, nullptr);
}

// Shared by the audio and word-clock tests. The base class depends on the template parameter, so
// its members have to be reached through this-> in here, while the two concrete fixtures below can
// name them plainly.
template <class Panel>
class SelectorFixture : public PanelFixture<Panel> {
protected:
    // The panel and its areas come first, then the devices. The source offers six outputs and the
    // target six inputs, so rows 1 to 6 of either selector stand for plugs 0 to 5.
    void SetUp() override {
        PanelFixture<Panel>::SetUp();
        this->LayOutAreas();
        source = graphictest::MakeDevice(0x71, 0, 6);
        target = graphictest::MakeDevice(0x72, 6, 0);
    }

    // Shows the two devices (or their word-clock adapters) in the strips and answers their views.
    void ShowBoth(CTarnBaseNode* out, CTarnBaseNode* in) {
        // The records are kept in a member, so the address given to SetNodeList stays valid after
        // this function returns.
        records = {Record(out, 0, 5, 150), Record(in, 3, 505, 150)};
        this->panel->SetNodeList(&records);
        // Every node view that does not show the output node is taken for the input view. That
        // holds because the list has just these two nodes; a third record would need a real
        // comparison.
        for (LPane* pane : this->panel->GetSubPanes()) {
            auto* view = dynamic_cast<CNodeView*>(pane);
            if (view == nullptr) continue;
            (view->GetNode() == out ? outView : inView) = view;
        }
        // Later messages pass these views as their parameter, so a missing one is reported here.
        ASSERT_NE(outView, nullptr);
        ASSERT_NE(inView, nullptr);
    }

    // The order matters twice: the word-clock panel refuses an input selector until an output
    // selector is open, and the selector opened last, here the input one, ends up in front.
    void OpenBoth() {
        this->panel->ListenToMessage(FOUR_CHAR_CODE("SOPs"), outView);
        this->panel->ListenToMessage(FOUR_CHAR_CODE("SIPs"), inView);
    }

    CPlugSelectorWind* In() { return this->panel->GetInputSelector(); }
    CPlugSelectorWind* Out() { return this->panel->GetOutputSelector(); }

    // These own the devices whose nodes the records and expected plug lists point to, so they must
    // last as long as a test uses either.
    std::unique_ptr<CTarnNodeList> source;
    std::unique_ptr<CTarnNodeList> target;
    std::vector<strNodeInfo> records;
    CNodeView* outView = nullptr;
    CNodeView* inView = nullptr;
};

class AudioSelectorsTest : public SelectorFixture<CGUIAudioView> {
protected:
    // ShowBoth has to run before OpenBoth, which sends the views it finds. Each audio test
    // therefore starts with both selectors visible, the input one in front and nothing picked.
    void SetUp() override {
        SelectorFixture<CGUIAudioView>::SetUp();
        ShowBoth(source->GetAudioNode(), target->GetAudioNode());
        OpenBoth();
        ASSERT_TRUE(In()->IsVisible());
        ASSERT_TRUE(Out()->IsVisible());
    }

    // Takes plug indices from 0, whereas Pick and ClickRow take rows from 1: rows 1, 2 and 4 are
    // expected as Outputs({0, 1, 3}).
    std::vector<CTarnBasePlug*> Outputs(std::vector<std::uint32_t> plugs) {
        std::vector<CTarnBasePlug*> out;
        for (std::uint32_t i : plugs) out.push_back(source->GetAudioNode()->GetAudioOut(i));
        return out;
    }
    // The same count from 0 for the target's inputs: row 3 is Inputs({2}).
    std::vector<CTarnBasePlug*> Inputs(std::vector<std::uint32_t> plugs) {
        std::vector<CTarnBasePlug*> out;
        for (std::uint32_t i : plugs) out.push_back(target->GetAudioNode()->GetAudioIn(i));
        return out;
    }
    // A finished pairing must leave nothing behind, or the next single pick would connect at once.
    // The vector is just a place for the call to write; the false result is what says that no plug
    // is selected.
    void ExpectBothReset() {
        EXPECT_FALSE(In()->IsPlugClicked());
        EXPECT_FALSE(Out()->IsPlugClicked());
        std::vector<CTarnBasePlug*> none;
        EXPECT_FALSE(In()->GetSelectedPlugList(none, nullptr));
        EXPECT_FALSE(Out()->GetSelectedPlugList(none, nullptr));
    }
};

TEST_F(AudioSelectorsTest, OpeningShowsTheNodesPlugsInEachSelector) {
    EXPECT_EQ(In()->GetNode(), target->GetAudioNode());
    EXPECT_TRUE(In()->IsInput());
    EXPECT_EQ(Out()->GetNode(), source->GetAudioNode());
    EXPECT_FALSE(Out()->IsInput());
    // The target was made with six inputs, and the selector counts the plugs of its own direction.
    EXPECT_EQ(In()->GetPlugNum(), 6u);
    // Closing them all reports that some were open; a second time that none was.
    EXPECT_TRUE(panel->CloseAllSelectorWind());
    EXPECT_FALSE(In()->IsVisible());
    EXPECT_FALSE(Out()->IsVisible());
    EXPECT_FALSE(panel->CloseAllSelectorWind());
}

// Both selectors float above the main window, each with its close box; the one opened last is in front.
TEST_F(AudioSelectorsTest, TheSelectorOpenedLastIsInFrontAndEachShowsItsCloseBox) {
    // SetUp opened the output selector first and the input selector second.
    EXPECT_EQ(FrontWindow(), In()->GetMacWindow());
    for (CPlugSelectorWind* selector : {In(), Out()}) {
        EXPECT_TRUE(selector->IsFloating());
        EXPECT_FALSE(pptest::DrawnCloseBox(selector).isEmpty()) << (selector == In() ? "input" : "output");
    }
    pptest::RaisedWindows raised;
    // Asking again for a selector that is already open brings it forward instead of closing it.
    panel->ListenToMessage(FOUR_CHAR_CODE("SOPs"), outView);
    EXPECT_EQ(FrontWindow(), Out()->GetMacWindow());
    EXPECT_EQ(raised.LastOf({window, In(), Out()}), Out());
    EXPECT_TRUE(window->IsActive()) << "the main window stays active beside them";
}

TEST_F(AudioSelectorsTest, AClickOnTheSelectorBehindBringsItForwardAndPicksThePlug) {
    pptest::RaisedWindows raised;
    // The output selector is behind at this point, so one click has to do both things: raise the
    // window and pick the row. Row 2 is plug index 1.
    ClickRow(Out(), 2);
    EXPECT_EQ(FrontWindow(), Out()->GetMacWindow());
    EXPECT_EQ(raised.LastOf({window, In(), Out()}), Out());
    EXPECT_TRUE(Out()->IsPlugClicked());
    std::vector<CTarnBasePlug*> picked;
    EXPECT_TRUE(Out()->GetSelectedPlugList(picked, nullptr));
    EXPECT_EQ(picked, Outputs({1}));
    EXPECT_TRUE(window->IsActive());
}

TEST_F(AudioSelectorsTest, EscapeClosesTheFrontSelectorAndACloseBoxItsOwn) {
    // The key goes to the main window, not to a selector, and is posted, so the event loop must
    // run before its effect can be checked.
    const auto escape = [this] {
        pptest::PostKey(window, Qt::Key_Escape);
        QCoreApplication::processEvents();
    };
    escape();
    EXPECT_FALSE(In()->IsVisible());
    EXPECT_EQ(In()->GetTable()->GetCellPane(STableCell(1, 1)), nullptr) << "its list goes with it";
    EXPECT_TRUE(Out()->IsVisible());
    // With the input selector gone, the output selector is the front one and takes the second
    // Escape.
    escape();
    EXPECT_FALSE(Out()->IsVisible());

    // Reopening puts the input selector in front again, so the close box clicked next belongs to
    // the one behind. This tells closing by box apart from closing by Escape.
    OpenBoth();
    ASSERT_TRUE(pptest::PostClickOnCloseBox(Out()));
    QCoreApplication::processEvents();
    EXPECT_FALSE(Out()->IsVisible());
    EXPECT_TRUE(In()->IsVisible());
    EXPECT_TRUE(window->IsVisible());
    // Closing selectors is a matter of the view and must not post a command.
    EXPECT_TRUE(recorder->posted.empty());
}

TEST_F(AudioSelectorsTest, OnePickAloneConnectsNothing) {
    // The pick is held, waiting for one on the other side.
    Pick(Out(), {2});
    EXPECT_TRUE(recorder->posted.empty());
    EXPECT_TRUE(Out()->IsPlugClicked());
}

TEST_F(AudioSelectorsTest, ThreeOutputsTakeThreeConsecutiveInputsFromThePickedOne) {
    // Input row 3 is index 2 and sets where the run starts. Three outputs need three inputs, so it
    // grows to 2, 3, 4, while the outputs stay exactly as picked, 0, 1, 3, gap included.
    Pick(In(), {3});
    Pick(Out(), {1, 2, 4});
    ASSERT_EQ(recorder->Commands(), std::vector<CommandT>{cmd_RoutaConnect});
    EXPECT_EQ(recorder->posted[0].connect.outputs, Outputs({0, 1, 3}));
    EXPECT_EQ(recorder->posted[0].connect.inputs, Inputs({2, 3, 4}));
    ExpectBothReset();
}

TEST_F(AudioSelectorsTest, OneOutputAgainstThreeInputsTakesThreeConsecutiveOutputs) {
    // The panel's input selector takes one row; one that takes several pairs as the output selector does.
    In()->SetSelectorMode(false);
    // Row 2 is output index 1, which grows to 1, 2, 3 to match three inputs. The inputs keep their
    // picked gaps: 0, 2, 4.
    Pick(Out(), {2});
    Pick(In(), {1, 3, 5});
    ASSERT_EQ(recorder->Commands(), std::vector<CommandT>{cmd_RoutaConnect});
    EXPECT_EQ(recorder->posted[0].connect.outputs, Outputs({1, 2, 3}));
    EXPECT_EQ(recorder->posted[0].connect.inputs, Inputs({0, 2, 4}));
    ExpectBothReset();
}

TEST_F(AudioSelectorsTest, TableEndingEarlyConnectsOnlyWholePairs) {
    // The last output against three inputs: only one output row is left from there, so one pair.
    In()->SetSelectorMode(false);
    // Row 6 is output index 5, the last. A run of three would need 5, 6 and 7, so it stops after 5
    // and the inputs are cut to the first one.
    Pick(Out(), {6});
    Pick(In(), {1, 2, 3});
    ASSERT_EQ(recorder->Commands(), std::vector<CommandT>{cmd_RoutaConnect});
    EXPECT_EQ(recorder->posted[0].connect.outputs, Outputs({5}));
    EXPECT_EQ(recorder->posted[0].connect.inputs, Inputs({0}));
    ExpectBothReset();
}

TEST_F(AudioSelectorsTest, SelectorsFollowTheMainWindowAndHideWithThePanel) {
    Rect before;
    In()->GetGlobalBounds(before);
    // The arguments are an offset, not a position. The main window itself is not moved here, so
    // the change measured comes from the panel shifting its selectors.
    panel->WindowMoved(12, -7);
    Rect after;
    In()->GetGlobalBounds(after);
    EXPECT_EQ(after.left - before.left, 12);
    EXPECT_EQ(after.top - before.top, -7);
    panel->Hide();
    EXPECT_FALSE(In()->IsVisible());
    EXPECT_FALSE(Out()->IsVisible());
}

TEST_F(AudioSelectorsTest, RemovingANodeOrAskingForAttributesClosesTheSelectors) {
    // Both messages carry the node itself, unlike the messages that open selectors, which carry
    // its view.
    panel->ListenToMessage(FOUR_CHAR_CODE("RmvN"), inView->GetNode());
    EXPECT_FALSE(In()->IsVisible());
    EXPECT_FALSE(Out()->IsVisible());
    OpenBoth();
    panel->ListenToMessage(FOUR_CHAR_CODE("AAtr"), inView->GetNode());
    EXPECT_FALSE(In()->IsVisible());
    // Closing the selectors does not swallow the requests: each still posts its own command, in
    // the order sent.
    EXPECT_EQ(recorder->Commands(), (std::vector<CommandT>{cmd_RoutaRemoveNode, cmd_RoutaAudioAttributes}));
}

// One position asked for and, for each axis, whether it should be left alone. The corrected value
// is worked out in the test, since it depends on the window's size.
struct ScreenCase {
    const char* name;
    CPoint asked;
    bool keepX;  // else pulled to the right edge (x > 0) or to 0
    bool keepY;  // else pulled to the bottom edge (y > 0) or below the menu bar
};

class ScreenBoundsTest : public AudioSelectorsTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenBoundsTest, SelectorStaysOnTheScreenBelowTheMenuBar) {
    const ScreenCase& c = GetParam();
    RgnHandle structure = NewRgn();
    // The structure region includes the title bar and frame, so the size measured is that of the
    // whole window and not of its contents alone.
    GetWindowRegion(In()->GetMacWindow(), kWindowStructureRgn, structure);
    Rect bounds;
    GetRegionBounds(structure, &bounds);
    DisposeRgn(structure);
    const std::int32_t width = bounds.right - bounds.left;
    const std::int32_t height = bounds.bottom - bounds.top;
    CPoint p = c.asked;
    // The point is corrected in place. Asked for 1000, 760, it becomes 1024 less the width and 768
    // less the height; -40 across becomes 0, and 5 down becomes 22.
    panel->CalcScreenBounds(p, true);
    // The test screen is 1024 x 768 with a 22-pixel menu bar.
    EXPECT_EQ(p.x, c.keepX ? c.asked.x : (c.asked.x > 0 ? 1024 - width : 0));
    // The 100 merely tells the two corrected cases apart: 760 is pulled up from the bottom, 5 is
    // pushed down below the menu bar.
    EXPECT_EQ(p.y, c.keepY ? c.asked.y : (c.asked.y > 100 ? 768 - height : 22));
}

INSTANTIATE_TEST_SUITE_P(Edges, ScreenBoundsTest,
                         ::testing::Values(ScreenCase{"OnScreen", CPoint{300, 300}, true, true},
                                           ScreenCase{"PastTheRightAndBottom", CPoint{1000, 760}, false, false},
                                           ScreenCase{"AboveTheMenuBar", CPoint{300, 5}, true, false},
                                           ScreenCase{"LeftOfTheScreen", CPoint{-40, 300}, false, true}),
                         [](const ::testing::TestParamInfo<ScreenCase>& param) {
                             // Names the cases in the test output. The framework needs each name
                             // to be unique and free of spaces and punctuation.
                             return std::string(param.param.name);
                         });

// Leaves the selectors closed, because the order in which they may open is itself under test.
class WordClockSelectorsTest : public SelectorFixture<CGUIWCView> {
protected:
    void SetUp() override {
        SelectorFixture<CGUIWCView>::SetUp();
        // The panel is given adapters around the word-clock nodes in place of audio nodes. Source
        // comes first, so adapters[0] is the output side and adapters[1] the input side.
        for (CTarnNodeList* device : {source.get(), target.get()}) {
            auto adapter = std::make_unique<CNodeAdapter>();
            adapter->m_pWClkNode = device->GetAudioNode()->GetWClkNode();
            // Moving the pointer leaves the adapter where it is, so the raw pointers taken below
            // remain good as the vector grows.
            adapters.push_back(std::move(adapter));
        }
        ShowBoth(adapters[0].get(), adapters[1].get());
    }

    std::vector<std::unique_ptr<CNodeAdapter>> adapters;
};

TEST_F(WordClockSelectorsTest, InputSelectorOpensOnlyAfterAnOutputSelectorOfAnotherDevice) {
    // There is no output selector yet, hence no master to follow, and the request is ignored.
    panel->ListenToMessage(FOUR_CHAR_CODE("SIPs"), inView);
    EXPECT_FALSE(In()->IsVisible());
    panel->ListenToMessage(FOUR_CHAR_CODE("SOPs"), outView);
    ASSERT_TRUE(Out()->IsVisible());
    panel->ListenToMessage(FOUR_CHAR_CODE("SIPs"), outView);  // the master's own device
    EXPECT_FALSE(In()->IsVisible());
    // The output selector is still open from above, and this view belongs to the other device, so
    // both conditions are now met.
    panel->ListenToMessage(FOUR_CHAR_CODE("SIPs"), inView);
    EXPECT_TRUE(In()->IsVisible());
}

TEST_F(WordClockSelectorsTest, PicksMakeMasterThenSlaveThenTheCableAndNeverAConnection) {
    // Expects three commands in a fixed order: the source becomes master, the target becomes a
    // slave that refers to it, then the cable joins them. All of them name the audio nodes,
    // although the views show adapters.
    OpenBoth();
    Pick(Out(), {1});
    Pick(In(), {1});
    ASSERT_EQ(recorder->Commands(), (std::vector<CommandT>{cmd_RoutaSetWordClockMaster, cmd_RoutaSetWordClockMaster,
                                                           cmd_RoutaWCConnect}));
    EXPECT_EQ(recorder->posted[0].master.node, source->GetAudioNode());
    EXPECT_EQ(recorder->posted[0].master.master, 1);
    EXPECT_EQ(recorder->posted[1].master.node, target->GetAudioNode());
    EXPECT_EQ(recorder->posted[1].master.master, 0);
    EXPECT_EQ(recorder->posted[1].master.reference, source->GetAudioNode());
    EXPECT_EQ(recorder->posted[2].wcConnect.master, source->GetAudioNode());
    EXPECT_EQ(recorder->posted[2].wcConnect.slaves, std::vector<CTarnAudioNode*>{target->GetAudioNode()});
    // The picks are cleared once the cable is asked for, as after an audio connection.
    EXPECT_FALSE(In()->IsPlugClicked());
    EXPECT_FALSE(Out()->IsPlugClicked());
}

}  // namespace
