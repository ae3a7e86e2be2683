// The plug selectors: their size for the node's plug count, rows that step by 16 pixels, markers that follow
// selection and connection, the partner that never shows the same device, and what a click on a row reports.
#include "CNodeAdapter.h"
#include "CPlugSelectorWind.h"
#include "LCaption.h"
#include "LControl.h"
#include "LPicture.h"
#include "NodeTestSupport.h"
#include "PlugSelectorIds.h"
#include "TarnQuickDraw.h"

using namespace nodetest;
using namespace plugselector;

namespace {

// Each test gets an input and an output selector that are partners, and one listener that hears
// both. Table rows count from 1 while the node's plugs count from 0, so row 2 stands for
// GetAudioIn(1) throughout.
class PlugSelector : public NodeTest {
protected:
    // Both selectors must exist before either SetPartner call, since each is handed the other's
    // pointer.
    void SetUp() override {
        NodeTest::SetUp();
        input = Make(true);
        output = Make(false);
        input->SetPartner(output);
        output->SetPartner(input);
    }
    // The selectors are deleted before the base class tears down and while heard, which listens to
    // both, is still alive; fixture members are destroyed only after TearDown.
    void TearDown() override {
        delete input;
        delete output;
        NodeTest::TearDown();
    }
    // The selector starts hidden and without a node; Open fills and shows it. The mode matters to
    // the marker test: the input selector, made with true, holds one selected row, while the
    // output selector can hold several.
    CPlugSelectorWind* Make(bool single) {
        auto* selector = dynamic_cast<CPlugSelectorWind*>(LWindow::CreateWindow(PPob_PlugSelector, window));
        EXPECT_NE(selector, nullptr);
        selector->Hide();
        selector->SetSelectorMode(single);
        selector->AddListener(&heard);
        return selector;
    }
    // Goes through the order every test uses: node, list, position, visibility. It has to return
    // void because ASSERT_TRUE leaves the function with a plain return. Without cables the list is
    // built from a null cable list.
    void Open(CPlugSelectorWind* selector, CTarnBaseNode* node, std::vector<CConnection*>* cables = nullptr) {
        selector->SetNode(node, selector == input);
        ASSERT_TRUE(selector->CreatePlugSelectList(nullptr, cables));
        selector->SetPosition(CPoint{200, 100});
        selector->SetShowHide(true);
    }
    // Height of the whole window, not of the list alone: the expected values are 30 pixels plus 16
    // for each visible row.
    static SInt16 Height(CPlugSelectorWind* selector) {
        Rect bounds;
        selector->GetGlobalBounds(bounds);
        return static_cast<SInt16>(bounds.bottom - bounds.top);
    }
    // Gives null both for a row that has no cell pane and for an id that the row's view does not
    // contain, because a dynamic_cast of null is null again.
    static LPane* RowPane(CPlugSelectorWind* selector, TableIndexT row, PaneIDT id) {
        auto* view = dynamic_cast<LView*>(selector->GetTable()->GetCellPane(STableCell(row, 1)));
        return view != nullptr ? view->FindPaneByID(id) : nullptr;
    }
    // 0 stands for a row without a marker picture, so a missing row shows up as a failed
    // comparison and not as a crash.
    static ResIDT Marker(CPlugSelectorWind* selector, TableIndexT row) {
        auto* marker = dynamic_cast<LPicture*>(RowPane(selector, row, kRowMarker));
        return marker != nullptr ? marker->GetPictureID() : 0;
    }
    // Clicks the middle of a pane of the selector.
    static void ClickOn(CPlugSelectorWind* selector, LPane* pane) {
        Rect frame;
        pane->CalcPortFrameRect(frame);
        pptest::ClickAt(selector, static_cast<SInt16>((frame.left + frame.right) / 2),
                        static_cast<SInt16>((frame.top + frame.bottom) / 2));
    }

    // The second press of a double click on a pane (the window counts presses close in time and place).
    static void DoubleClickOn(CPlugSelectorWind* selector, LPane* pane) {
        // The click count is static and so shared by all panes. It goes back to 1 afterwards, or
        // later clicks in the same run would count as double clicks too.
        LPane::sClickCount = 2;
        ClickOn(selector, pane);
        LPane::sClickCount = 1;
    }

    RecordingListener heard;
    CPlugSelectorWind* input = nullptr;
    CPlugSelectorWind* output = nullptr;
};

// Three rows of 16 pixels make 48, and the 30 pixels around the list bring the window to 78. Row 4
// must have no cell, which shows that the table holds no spare rows.
TEST_F(PlugSelector, ThreePlugsGiveA78PixelWindow) {
    auto dev = MakeDevice({.guid = 1, .audioIn = Plugs(3)});
    Open(input, dev->GetAudioNode());
    EXPECT_EQ(Height(input), 78);
    EXPECT_EQ(input->GetTable()->GetCellPane(STableCell(3, 1)) != nullptr, true);
    EXPECT_EQ(input->GetTable()->GetCellPane(STableCell(4, 1)), nullptr);
    // A Pascal string: title[0] is the length and the text starts at title + 1.
    Str255 title;
    input->FindPaneByID(kTitle)->GetDescriptor(title);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(title + 1), title[0]), "Input plug");
}

// The window opens with at most 32 rows, 30 + 32 * 16 = 542, although the node has 40 plugs. The
// largest size and the zoomed size have room for all of them: 30 + 40 * 16 = 670.
TEST_F(PlugSelector, FortyPlugsShow32RowsAndZoomToAll) {
    auto dev = MakeDevice({.guid = 1, .audioOut = Plugs(40)});
    Open(output, dev->GetAudioNode());
    EXPECT_EQ(Height(output), 542);
    Rect minMax;
    output->GetMinMaxSize(minMax);
    EXPECT_EQ(minMax.bottom, 670);
    // The smallest and the largest width are the same, so the window can be resized in height
    // only.
    EXPECT_EQ(minMax.right, minMax.left);
    Rect standard;
    output->CalcStandardBounds(standard);
    EXPECT_EQ(standard.bottom - standard.top, 670);
}

// The screen is 400 pixels high, too little for the usual 542. It must be set before Open, which
// is where the window gets its height. The exact row count is left open: the list only has to be a
// whole number of rows, at least one and fewer than 32.
TEST_F(PlugSelector, ASmallScreenShowsWholeRowsThatFit) {
    const Rect screen{0, 0, 400, 1024};
    TarnQDSetScreen(&screen, 22);
    auto dev = MakeDevice({.guid = 1, .audioOut = Plugs(40)});
    Open(output, dev->GetAudioNode());
    const SInt16 list = static_cast<SInt16>(Height(output) - 30);
    EXPECT_EQ(list % 16, 0);
    EXPECT_LT(list, 32 * 16);
    EXPECT_GT(list, 0);
}

TEST_F(PlugSelector, ResizingStepsByWholeRows) {
    auto dev = MakeDevice({.guid = 1, .audioOut = Plugs(40)});
    Open(output, dev->GetAudioNode());
    Rect bounds;
    output->GetGlobalBounds(bounds);
    // A height between two steps goes down to the last whole row: of 100 pixels 70 are left for
    // the list, which holds 4 rows, so 30 + 64 = 94. The heights 110 and 46 are already exact,
    // with 5 rows and 1 row.
    for (auto [asked, got] : {std::pair{100, 94}, std::pair{110, 110}, std::pair{46, 46}}) {
        output->DoSetBounds(Rect{bounds.top, bounds.left, static_cast<SInt16>(bounds.top + asked), bounds.right});
        EXPECT_EQ(Height(output), got) << asked;
    }
}

// Selectors for two different devices may be open together; only when the second one moves to the
// first one's device does the first one close. The last two lines check the same rule in the other
// direction.
TEST_F(PlugSelector, OpeningOneForThePartnersNodeHidesThePartner) {
    auto dev = MakeDevice({.guid = 1, .audioIn = Plugs(2), .audioOut = Plugs(2)});
    auto other = MakeDevice({.guid = 2, .audioIn = Plugs(2)});
    Open(output, dev->GetAudioNode());
    Open(input, other->GetAudioNode());
    EXPECT_TRUE(output->IsVisible());
    Open(input, dev->GetAudioNode());
    EXPECT_FALSE(output->IsVisible());
    // The hidden partner also loses its rows, so no cell is left that refers to the node.
    EXPECT_EQ(output->GetTable()->GetCellPane(STableCell(1, 1)), nullptr);
    Open(output, dev->GetAudioNode());
    EXPECT_FALSE(input->IsVisible());
}

// The two selectors get different adapter objects around the same word clock node. Comparing the
// node pointers passed to SetNode would therefore not find the match; what lies behind the
// adapters has to be compared.
TEST_F(PlugSelector, WordClockSelectorsOfOneDeviceHideEachOther) {
    auto dev = MakeDevice({.guid = 1, .clockIn = Plugs(1), .clockOut = Plugs(1)});
    CNodeAdapter a;
    a.m_pWClkNode = dev->GetAudioNode()->GetWClkNode();
    CNodeAdapter b;
    b.m_pWClkNode = dev->GetAudioNode()->GetWClkNode();
    Open(output, &a);
    EXPECT_EQ(output->GetPlugNum(), 1u);
    Open(input, &b);
    EXPECT_FALSE(output->IsVisible());
}

// One cable runs from the source's first output to the second input of the other device, so output
// row 1 and input row 2 are the connected ones. Each row shows one of three states: plain,
// connected or selected.
TEST_F(PlugSelector, MarkersFollowSelectionAndConnection) {
    auto src = MakeDevice({.guid = 1, .audioOut = Plugs(3)});
    auto dev = MakeDevice({.guid = 2, .audioIn = Plugs(3)});
    CTarnAudioNode* node = dev->GetAudioNode();
    SetConnections(node->GetAudioIn(1), 1);
    SetConnections(src->GetAudioNode()->GetAudioOut(0), 1);
    auto cable = MakeCable({src->GetAudioNode()->GetAudioOut(0)}, {node->GetAudioIn(1)});
    std::vector<CConnection*> cables{cable.get()};
    Open(input, node, &cables);
    Open(output, src->GetAudioNode(), &cables);
    EXPECT_EQ(Marker(input, 1), kMarkerPlain);
    EXPECT_EQ(Marker(input, 2), kMarkerConnectedInput);
    EXPECT_EQ(Marker(output, 1), kMarkerConnectedOutput);
    EXPECT_EQ(Marker(output, 2), kMarkerPlain);

    // Selection wins over connection: the connected row changes to the selected marker.
    input->GetTable()->SelectCell(STableCell(2, 1));
    EXPECT_EQ(Marker(input, 2), kMarkerSelectedInput);
    // With single selection, choosing row 1 lets go of row 2, which falls back to its connected
    // marker and not to the plain one.
    input->GetTable()->SelectCell(STableCell(1, 1));
    EXPECT_EQ(Marker(input, 1), kMarkerSelectedInput);
    EXPECT_EQ(Marker(input, 2), kMarkerConnectedInput);
    // With multiple selection, row 1 stays selected when row 3 is added.
    output->GetTable()->SelectCell(STableCell(1, 1));
    output->GetTable()->SelectCell(STableCell(3, 1));
    EXPECT_EQ(Marker(output, 1), kMarkerSelectedOutput);
    EXPECT_EQ(Marker(output, 3), kMarkerSelectedOutput);
    // Only the selection is dropped. The cable is still there, so row 1 returns to connected and
    // row 3 to plain.
    output->ResetConnectPlug();
    EXPECT_EQ(Marker(output, 1), kMarkerConnectedOutput);
    EXPECT_EQ(Marker(output, 3), kMarkerPlain);

    // The cable goes: the list follows.
    std::vector<CConnection*> none;
    // The connection count set on the plug above is not taken back here, so the plain marker has
    // to come from the empty cable list.
    input->RefreshList(&none);
    EXPECT_EQ(Marker(input, 2), kMarkerPlain);
}

TEST_F(PlugSelector, ARowClickSelectsAndReportsTheSelector) {
    auto dev = MakeDevice({.guid = 1, .audioIn = Plugs(3)});
    Open(input, dev->GetAudioNode());
    ClickOn(input, RowPane(input, 2, kRowMarker));
    EXPECT_TRUE(input->IsPlugClicked());
    ASSERT_EQ(heard.Messages(), std::vector<MessageT>{msg_PlugSelected});
    EXPECT_EQ(heard.heard[0].param, input);
    std::vector<CTarnBasePlug*> plugs;
    // Starts at a value that no row of this node can give, so the check below proves that the call
    // wrote the index: row 2 gives 1.
    UInt32 first = 99;
    EXPECT_TRUE(input->GetSelectedPlugList(plugs, &first));
    EXPECT_EQ(first, 1u);
    EXPECT_EQ(plugs, std::vector<CTarnBasePlug*>{dev->GetAudioNode()->GetAudioIn(1)});
    // Closing hides the window and clears the clicked state but does not delete the selector,
    // which is still read here and deleted in TearDown.
    input->ObeyCommand(kCmdClose, nullptr);
    EXPECT_FALSE(input->IsPlugClicked());
    EXPECT_FALSE(input->IsVisible());
}

// The number is what a person points at to pick a plug: one click on it picks the row, as a click anywhere on the
// row does; only a double click asks for the plug's dialog.
TEST_F(PlugSelector, AClickOnARowsNumberPicksThePlug) {
    auto dev = MakeDevice({.guid = 1, .audioOut = Plugs(3)});
    Open(output, dev->GetAudioNode());
    ClickOn(output, RowPane(output, 3, kRowNumberButton));
    // Comparing the whole message list also proves that a single click sends nothing besides the
    // selection.
    EXPECT_EQ(heard.Messages(), std::vector<MessageT>{msg_PlugSelected});
    EXPECT_TRUE(output->IsPlugClicked());
    std::vector<CTarnBasePlug*> plugs;
    UInt32 first = 0;
    ASSERT_TRUE(output->GetSelectedPlugList(plugs, &first));
    EXPECT_EQ(plugs, std::vector<CTarnBasePlug*>{dev->GetAudioNode()->GetAudioOut(2)});
}

TEST_F(PlugSelector, ADoubleClickOnTheNumberOfAnAudioOutputRowAsksForThatPlug) {
    auto dev = MakeDevice({.guid = 1, .audioOut = Plugs(3)});
    Open(output, dev->GetAudioNode());
    ClickOn(output, RowPane(output, 3, kRowNumberButton));
    // A real double click begins with an ordinary press, which reports a selection of its own.
    // That message is cleared so that only the second press is judged.
    heard.heard.clear();
    DoubleClickOn(output, RowPane(output, 3, kRowNumberButton));
    ASSERT_EQ(heard.Messages(), std::vector<MessageT>{msg_AudioOutputPlug});
    // The parameter is the plug itself here, while msg_PlugSelected carries the selector.
    // Listeners must cast according to the message.
    EXPECT_EQ(heard.heard[0].param, dev->GetAudioNode()->GetAudioOut(2));
}

TEST_F(PlugSelector, ADoubleClickOnTheNumberOfAWordClockRowAsksForNothing) {
    auto dev = MakeDevice({.guid = 1, .clockOut = Plugs(2)});
    CNodeAdapter adapter;
    adapter.m_pWClkNode = dev->GetAudioNode()->GetWClkNode();
    Open(output, &adapter);
    ClickOn(output, RowPane(output, 2, kRowNumberButton));
    heard.heard.clear();
    DoubleClickOn(output, RowPane(output, 2, kRowNumberButton));
    // Nothing at all may arrive, neither a request for a dialog nor a second selection message.
    EXPECT_TRUE(heard.heard.empty());
}

// One selected row and a wanted count give a run of plugs: row 5 with a count of 3 gives indexes
// 4, 5 and 6. From row 8, the last, the run stops at the end of the node and yields one plug
// instead of three. With no selection the call returns false.
TEST_F(PlugSelector, SelectedPlugsRunOnFromTheFirstSelectedRow) {
    auto dev = MakeDevice({.guid = 1, .audioIn = Plugs(8)});
    CTarnAudioNode* node = dev->GetAudioNode();
    Open(input, node);
    input->GetTable()->SelectCell(STableCell(5, 1));
    std::vector<CTarnBasePlug*> plugs;
    UInt32 first = 0;
    EXPECT_TRUE(input->GetSelectedPlugList(plugs, 3, &first));
    EXPECT_EQ(first, 4u);
    EXPECT_EQ(plugs, (std::vector<CTarnBasePlug*>{node->GetAudioIn(4), node->GetAudioIn(5), node->GetAudioIn(6)}));
    input->GetTable()->SelectCell(STableCell(8, 1));
    plugs.clear();
    EXPECT_TRUE(input->GetSelectedPlugList(plugs, 3, &first));
    EXPECT_EQ(plugs, std::vector<CTarnBasePlug*>{node->GetAudioIn(7)});
    input->ResetConnectPlug();
    plugs.clear();
    EXPECT_FALSE(input->GetSelectedPlugList(plugs, 3, &first));
}

// The title's traits depend on how light the device colour is. They are read again after a second
// Open, which takes over the changed colour.
TEST_F(PlugSelector, TheTitleTakesTheTraitsForTheNodeColour) {
    auto dev = MakeDevice({.guid = 1, .audioIn = Plugs(1)});
    dev->SetBackColor(COLORREF{250, 250, 200});
    Open(input, dev->GetAudioNode());
    EXPECT_EQ(dynamic_cast<LCaption*>(input->FindPaneByID(kTitle))->GetTextTraitsID(), kTxtrTitleOnLight);
    RGBColor fore;
    RGBColor back;
    input->GetForeAndBackColors(&fore, &back);
    // An 8-bit component is widened to 16 bits by multiplying with 257, so that 255 becomes
    // exactly 65535; here 250 becomes 64250.
    EXPECT_EQ(back.red, 250 * 257);
    dev->SetBackColor(COLORREF{20, 20, 60});
    Open(input, dev->GetAudioNode());
    EXPECT_EQ(dynamic_cast<LCaption*>(input->FindPaneByID(kTitle))->GetTextTraitsID(), kTxtrTitleOnDark);
}

}  // namespace
