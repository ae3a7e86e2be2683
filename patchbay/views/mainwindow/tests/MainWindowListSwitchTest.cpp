// The list switch (control 1018) over a model built in code: the audio and MIDI panels become lists and back,
// the panel on show stays the one on show, the lists show the model's rows, and their commands reach the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CCustomList.h"
#include "CListPanels.h"
#include "CNodeManager.h"
#include "LControl.h"
#include "LMultiPanelView.h"
#include "LScrollBar.h"
#include "LScrollerView.h"
#include "MainWindowLayouts.h"
#include "MainWindowTestSupport.h"

namespace mainwind_test {
namespace {

// The three racks of the model fixture, shown in the panels.
class ListSwitchTest : public ModelWindowTest {
protected:
    void SetUp() override {
        ModelWindowTest::SetUp();
        window->RefreshContents();
    }

    LControl* Control(PaneIDT id) { return dynamic_cast<LControl*>(window->FindPaneByID(id)); }
    void Lists(bool on) { Control(kMainListSwitch)->SetValue(on ? 1 : 0); }
    template <class View>
    View* ViewOf(SInt16 panel) {
        return dynamic_cast<View*>(window->GetConnectionView(panel));
    }
    static TableIndexT Rows(CCustomList* list) {
        TableIndexT rows = 0;
        TableIndexT columns = 0;
        list->GetTableSize(rows, columns);
        return rows;
    }
    static std::string Text(CCustomList* list, TableIndexT row, TableIndexT column) {
        SOutlineDrawContents contents;
        list->FindItemForRow(row)->GetDrawContents(STableCell(row, column), contents);
        return std::string(reinterpret_cast<const char*>(contents.outTextString + 1), contents.outTextString[0]);
    }
    LView* Shown() { return window->GetMultiPanelView()->GetCurrentPanel(); }
    static std::vector<SInt16> PortFrame(const LPane* pane) {
        Rect frame{};
        pane->CalcPortFrameRect(frame);
        return {frame.left, frame.top, frame.right, frame.bottom};
    }
};

// At the window's default size each list shows its last column, the format, whole for the longest format text
// (a rate with a fraction and the longer data type), as wide as the list itself measures it with the stand-in's
// StringWidth.
TEST_F(ListSwitchTest, AtTheDefaultSizeEveryListShowsTheLongestFormatWhole) {
    Node(1)->SetCurrentFs(44100);
    for (std::uint32_t i = 0; i < 2; ++i) {
        Node(1)->GetAudioOut(i)->SetDataType(manager.GetIEC60958DataCode());
        Node(1)->GetAudioIn(i)->SetDataType(manager.GetIEC60958DataCode());
    }
    ASSERT_EQ(manager.AudioConnect(Node(1)->GetAudioOut(0), Node(1)->GetAudioIn(0)), 0);
    Lists(true);
    window->RefreshContents();
    auto* audio = ViewOf<CListAudioView>(kAudioPanel);
    ASSERT_NE(audio, nullptr);
    ASSERT_EQ(Text(audio->GetOutputList(), 1, 5), "44.1 kHz, IEC60958");
    constexpr TableIndexT kFormat = 5;
    const std::pair<const char*, CCustomList*> lists[] = {
        {"output", audio->GetOutputList()}, {"peer", audio->GetPeerList()}, {"input", audio->GetInputList()}};
    for (const auto& [name, list] : lists) {
        Rect frame{};
        list->CalcLocalFrameRect(frame);
        Rect cell{};
        ASSERT_TRUE(list->GetLocalCellRect(STableCell(1, kFormat), cell) || cell.left < frame.right) << name;
        const SInt16 shown = static_cast<SInt16>(std::min(cell.right, frame.right) - cell.left);
        EXPECT_GE(shown, list->CalcFitSize(kFormat, 0)) << name << ": the format column shows " << shown << " of "
                                                        << list->CalcFitSize(kFormat, 0) << " pixels";
    }
}

// The window at the document's default size, which is not its layout's: the graphic panel made again when the
// lists go keeps the frame the window gives it, its horizontal bar along the window's bottom.
TEST_F(ListSwitchTest, TheGraphicPanelMadeAgainFillsThePanelAsTheOneItReplaces) {
    window->ResizeWindowTo(800, 720);
    const auto scroller = [&] {
        return dynamic_cast<LScrollerView*>(window->FindPaneByID(static_cast<PaneIDT>(kPanelScrollerBase + kAudioPanel)));
    };
    ASSERT_NE(scroller(), nullptr);
    ASSERT_NE(scroller()->GetHorizontalBar(), nullptr);
    const std::vector<SInt16> panel = PortFrame(scroller());
    const std::vector<SInt16> bar = PortFrame(scroller()->GetHorizontalBar());
    const std::vector<SInt16> upright = PortFrame(scroller()->GetVerticalBar());
    EXPECT_EQ(panel, PortFrame(window->GetMultiPanelView()));
    Lists(true);
    Lists(false);
    ASSERT_NE(scroller(), nullptr);
    EXPECT_EQ(PortFrame(scroller()), panel);
    EXPECT_EQ(PortFrame(scroller()->GetHorizontalBar()), bar);
    EXPECT_EQ(PortFrame(scroller()->GetVerticalBar()), upright);
}

TEST_F(ListSwitchTest, TheSwitchReplacesTheAudioAndMIDIPanelsBothWaysAndKeepsTheShownKind) {
    RecordingPanel* clock = Panel(kWordClockPanel);
    ASSERT_NE(Panel(kAudioPanel), nullptr);
    Lists(true);
    EXPECT_TRUE(window->ShowsListPanels());
    auto* audio = ViewOf<CListAudioView>(kAudioPanel);
    auto* midi = ViewOf<CListMIDIView>(kMIDIPanel);
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(midi, nullptr);
    EXPECT_EQ(Panel(kWordClockPanel), clock);
    EXPECT_EQ(audio->GetPaneID(), kAudioPanel);
    EXPECT_EQ(midi->GetPaneID(), kMIDIPanel);
    EXPECT_EQ(window->FindPaneByID(kAudioPanel), audio);
    // The list fills the panel and is the one on show, its output list taking the keyboard.
    EXPECT_EQ(Shown(), audio);
    EXPECT_TRUE(audio->IsVisibleSelf());
    EXPECT_FALSE(midi->IsVisibleSelf());
    EXPECT_EQ(PortFrame(audio), PortFrame(window->GetMultiPanelView()));
    // A graphic panel is its scroller, filling the panel, around the connection view.
    EXPECT_EQ(PortFrame(clock->GetSuperView()), PortFrame(window->GetMultiPanelView()));
    // The list's areas lie within it: the input list's bottom is the panel's less the layout's margin.
    EXPECT_LE(PortFrame(audio->GetInputList())[3], PortFrame(audio)[3]);
    EXPECT_GE(PortFrame(audio->GetOutputList())[1], PortFrame(audio)[1]);
    EXPECT_EQ(LCommander::GetTarget(), audio->GetOutputList());
    // The model's rows: two outputs and two inputs of each device, no connection yet.
    ASSERT_EQ(Rows(audio->GetOutputList()), 6u);
    EXPECT_EQ(Rows(audio->GetInputList()), 6u);
    EXPECT_EQ(Rows(midi->GetOutputList()), 6u);
    EXPECT_EQ(Text(audio->GetPeerList(), 1, 2), "----");
    // The MIDI panel shown: switching back keeps it shown, now graphic again.
    window->ProcessCommand(cmd_RoutaShowMIDI, nullptr);
    EXPECT_EQ(Shown(), midi);
    Lists(false);
    EXPECT_FALSE(window->ShowsListPanels());
    ASSERT_NE(Panel(kAudioPanel), nullptr);
    ASSERT_NE(Panel(kMIDIPanel), nullptr);
    EXPECT_EQ(Panel(kWordClockPanel), clock);
    EXPECT_EQ(Shown(), Panel(kMIDIPanel)->GetSuperView());
    EXPECT_EQ(PortFrame(Panel(kMIDIPanel)->GetSuperView()), PortFrame(window->GetMultiPanelView()));
    EXPECT_EQ(PortFrame(clock->GetSuperView()), PortFrame(window->GetMultiPanelView()));
    EXPECT_EQ(Panel(kMIDIPanel)->GetPaneID(), kMIDIPanel);
    EXPECT_EQ(window->GetMultiPanelView()->GetPanelCount(), 3);
    // The panel on show gets its hit-test map at the next idle time; showing another form edits nothing.
    window->SpendTime(EventRecord{});
    EXPECT_EQ(Panel(kMIDIPanel)->Count("SetConnectionsMap 1"), 1);
    EXPECT_EQ(Panel(kAudioPanel)->Count("SetConnectionsMap 1"), 0);
    EXPECT_FALSE(document->IsModified());
    // The new graphic panels were given the node lists and their cables.
    EXPECT_EQ(Panel(kAudioPanel)->Count("SetNodeList"), 1);
    EXPECT_EQ(Panel(kMIDIPanel)->Count("SetConnectionList"), 1);
    EXPECT_EQ(Panel(kAudioPanel)->areas, 6);
}

TEST_F(ListSwitchTest, WordClockHasNoListFormSoTheSwitchAndItsSelectorExcludeEachOther) {
    Lists(true);
    EXPECT_FALSE(Control(kMainWordClockSelector)->IsEnabled());
    EXPECT_FALSE(Status(cmd_RoutaShowWordClock).first);
    Lists(false);
    EXPECT_TRUE(Control(kMainWordClockSelector)->IsEnabled());
    window->ProcessCommand(cmd_RoutaShowWordClock, nullptr);
    EXPECT_FALSE(Control(kMainListSwitch)->IsEnabled());
    window->ProcessCommand(cmd_RoutaShowAudio, nullptr);
    EXPECT_TRUE(Control(kMainListSwitch)->IsEnabled());
}

TEST_F(ListSwitchTest, TheListsConnectAndDisconnectThroughTheWindowAndShowTheResult) {
    Lists(true);
    auto* audio = ViewOf<CListAudioView>(kAudioPanel);
    ASSERT_NE(audio, nullptr);
    // Rack 1's first output to Rack 2's first input.
    audio->GetOutputList()->SelectCell(STableCell(1, 1));
    audio->GetInputList()->SelectCell(STableCell(3, 1));
    ASSERT_TRUE(audio->FindPaneByID(CListConnectionView::kConnectButton)->IsEnabled());
    audio->ListenToMessage(CListConnectionView::msg_Connect, nullptr);
    CTarnAudioNode* rack1 = manager.SearchAudioNode(1);
    ASSERT_EQ(rack1->GetAudioOut(0)->GetNumberOfConnection(), 1u);
    EXPECT_EQ(rack1->GetAudioOut(0)->GetConnectionPoint(0)->Guid(), 2u);
    EXPECT_TRUE(document->IsModified());
    // The window rebuilt the list: the connection's row names its peer.
    audio = ViewOf<CListAudioView>(kAudioPanel);
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(Text(audio->GetPeerList(), 1, 2), "Rack 2");
    audio->GetOutputList()->UnselectAllCells();
    audio->GetOutputList()->SelectCell(STableCell(1, 1));
    ASSERT_TRUE(audio->FindPaneByID(CListConnectionView::kDisconnectButton)->IsEnabled());
    audio->ListenToMessage(CListConnectionView::msg_Disconnect, nullptr);
    EXPECT_EQ(rack1->GetAudioOut(0)->GetNumberOfConnection(), 0u);
    EXPECT_EQ(Text(audio->GetPeerList(), 1, 2), "----");
}

}  // namespace
}  // namespace mainwind_test
