// The connected-plug list window on a model built in code, offscreen: which side it shows, the sort buttons and
// direction, the title, a refresh that keeps the selected plug, column fitting, and what it says when it goes.
#include <algorithm>
#include <string>
#include <vector>

#include "CConnectedPlugListWindow.h"
#include "CTableHeader.h"
#include "LControl.h"
#include "ListLayouts.h"
#include "ListModel.h"
#include "PPTestSupport.h"
#include "URegistrar.h"

using namespace listtest;

namespace {

using Wnd = CConnectedPlugListWindow;

// Keeps the param of each msg_Closed and drops other messages, so a test can check both that the
// window spoke and which pointer it sent.
struct Ear : LListener {
    void ListenToMessage(MessageT message, void* param) override {
        if (message == Wnd::msg_Closed) closed.push_back(param);
    }
    std::vector<void*> closed;
};

// Each test gets its own model and window. TearDown deletes the window before the model member is
// destroyed, so the window's pointers to nodes and to the node manager stay valid for as long as
// it lives.
class ConnectedPlugListWindowTest : public pptest::PPTest {
protected:
    // Desk (device 0) feeds Rack In 1 and Amp In 2 from its Out 1, Amp In 1 from its Out 2; Amp Out 1 feeds
    // Desk In 1. MIDI: Desk's MIDI Out 1 feeds Rack's MIDI In 1.
    ConnectedPlugListWindowTest() : model({Device(1, "Desk"), Device(2, "Rack"), Device(3, "Amp")}) {
        // Names count from 1 while plug indexes count from 0, so AudioOut(0, 1) is "Out 2". MIDI
        // outputs get no name because no expected row shows one.
        for (std::size_t n = 0; n < 3; ++n) {
            for (std::uint32_t p = 0; p < 2; ++p) {
                model.AudioIn(n, p)->SetPlugName(patchbay_test::Text("In " + std::to_string(p + 1)));
                model.AudioOut(n, p)->SetPlugName(patchbay_test::Text("Out " + std::to_string(p + 1)));
                model.MIDIIn(n, p)->SetPlugName(patchbay_test::Text("MIDI In " + std::to_string(p + 1)));
            }
        }
        // The order of these calls matters: Out 1 holds Rack as its first record and Amp as its
        // second, and the unsorted rows are expected in just that order, followed by what Out 2
        // feeds.
        Both(model.AudioOut(0, 0), 0, model.AudioIn(1, 0), 1);
        Both(model.AudioOut(0, 0), 0, model.AudioIn(2, 1), 2);
        Both(model.AudioOut(0, 1), 0, model.AudioIn(2, 0), 2);
        Both(model.AudioOut(2, 0), 2, model.AudioIn(0, 0), 0);
        // The 2 is the GUID given to Rack and the 0 its first MIDI input. Only the output gets a
        // record here, which is enough for the out list.
        patchbay_test::AddRecord(*model.MIDIOut(0, 0), 2, 0);
    }
    // Records at both ends of a connection.
    template <typename Plug>
    void Both(Plug* output, std::size_t outNode, Plug* input, std::size_t inNode) {
        patchbay_test::AddRecord(*output, model.Audio(inNode)->GetGuid(), input->GetPlugID());
        patchbay_test::AddRecord(*input, model.Audio(outNode)->GetGuid(), output->GetPlugID());
    }
    void SetUp() override {
        PPTest::SetUp();
        // Layouts and pane classes have to be registered before CreateWindow, because a window
        // built from a layout creates its panes by their registered class.
        RegisterListLayouts();
        RegisterConnectionListWindowClass();
        URegistrar::RegisterClass(CTableHeader::class_ID, &TRegistrar<CTableHeader>::CreateFromStream);
        window = dynamic_cast<Wnd*>(Wnd::CreateWindow(nullptr));
        // A failure here skips the test body but TearDown still runs, where deleting the null
        // window does nothing.
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override {
        delete window;
        PPTest::TearDown();
    }
    // The main window's calling order.
    void Open(std::size_t node, bool audio, bool withMIDI = true, bool withAudio = true) {
        // A null node stands for a device that lacks that side. RefreshContents comes last so that
        // the rows are built from the nodes, the manager and the flag just set.
        window->SetAudioNode(withAudio ? model.Audio(node) : nullptr);
        window->SetMIDINode(withMIDI ? model.MIDI(node) : nullptr);
        window->SetNodeManager(&model.nodes);
        window->SetAudioFlag(audio);
        window->RefreshContents();
    }
    // Gives the rows from top to bottom as "device/plug", such as "Rack/In 1". Table rows count
    // from 1, hence the loop runs through count itself.
    static std::vector<std::string> Rows(CConnectedPlugListView* list) {
        std::vector<std::string> rows;
        TableIndexT count = 0;
        TableIndexT cols = 0;
        list->GetTableSize(count, cols);
        for (TableIndexT row = 1; row <= count; ++row) {
            LOutlineItem* item = list->FindItemForRow(row);
            rows.push_back(CellText(*item, 1) + "/" + CellText(*item, 2));
        }
        return rows;
    }
    LControl* Control(PaneIDT id) const { return dynamic_cast<LControl*>(window->FindPaneByID(id)); }
    // The descriptor is a Pascal string: byte 0 holds the length and the text starts at byte 1, so
    // a title can't exceed 255 characters.
    std::string Title() const {
        Str255 title = {0};
        window->GetDescriptor(title);
        return std::string(reinterpret_cast<const char*>(title + 1), title[0]);
    }
    ListModel model;
    Wnd* window = nullptr;
};

using Texts = std::vector<std::string>;

TEST_F(ConnectedPlugListWindowTest, ShowsWhatTheDevicesOutputsFeedAndWhatFeedsItsInputs) {
    Open(0, true);
    // There is one row for each connection, not for each output: Out 1 feeds two inputs and gives
    // two rows, each naming the input at the far end.
    EXPECT_EQ(Rows(window->GetOutList()), (Texts{"Rack/In 1", "Amp/In 2", "Amp/In 1"}));
    EXPECT_EQ(Rows(window->GetInList()), (Texts{"Amp/Out 1"}));
    EXPECT_EQ(Title(), "Connected Plugs : Desk");
    EXPECT_TRUE(Control(Wnd::kAudioSelector)->IsEnabled());
    EXPECT_TRUE(Control(Wnd::kMIDISelector)->IsEnabled());
}

TEST_F(ConnectedPlugListWindowTest, ADeviceWithOnlyOneSideShowsThatSide) {
    Open(0, true, false);
    EXPECT_FALSE(Control(Wnd::kMIDISelector)->IsEnabled());
    EXPECT_TRUE(window->IsAudio());
    EXPECT_EQ(Control(Wnd::kAudioSelector)->GetValue(), 1);

    // The same window is opened again with the sides swapped, so what the first opening disabled
    // must not linger.
    Open(0, false, true, false);
    EXPECT_FALSE(Control(Wnd::kAudioSelector)->IsEnabled());
    EXPECT_EQ(Control(Wnd::kMIDISelector)->GetValue(), 1);
    EXPECT_EQ(Rows(window->GetOutList()), (Texts{"Rack/MIDI In 1"}));
}

TEST_F(ConnectedPlugListWindowTest, TheSelectorsSwitchSides) {
    Open(0, true);
    // Setting the value acts as a click would: the window hears of it, turns the other selector
    // off and refills both lists with no further call.
    Control(Wnd::kMIDISelector)->SetValue(1);
    EXPECT_FALSE(window->IsAudio());
    EXPECT_EQ(Control(Wnd::kAudioSelector)->GetValue(), 0);
    EXPECT_EQ(Rows(window->GetOutList()), (Texts{"Rack/MIDI In 1"}));
    // No record was made at Desk's MIDI inputs.
    EXPECT_TRUE(Rows(window->GetInList()).empty());
}

TEST_F(ConnectedPlugListWindowTest, SortButtonsOrderTheListAndExcludeEachOther) {
    Open(0, true);
    // Orders are descending, so Rack goes before Amp. The two Amp rows tie and the stable sort
    // leaves In 2 ahead of In 1, as the manager had them.
    Control(Wnd::kOutSortDevice)->SetValue(1);
    EXPECT_EQ(Rows(window->GetOutList()), (Texts{"Rack/In 1", "Amp/In 2", "Amp/In 1"})) << "Rack before Amp";
    EXPECT_TRUE(window->FindPaneByID(Wnd::kOutForward)->IsEnabled());
    Control(Wnd::kOutSortPlug)->SetValue(1);
    EXPECT_EQ(Control(Wnd::kOutSortDevice)->GetValue(), 0) << "its partner went off";
    // In 2 leads, and the two rows named In 1 tie, so Rack keeps its place before Amp.
    EXPECT_EQ(Rows(window->GetOutList()), (Texts{"Amp/In 2", "Rack/In 1", "Amp/In 1"}));
    // Reversing turns the sorted rows round as a whole, ties included: Amp/In 1 now precedes
    // Rack/In 1, which an ascending stable sort would not give.
    window->ListenToMessage(Wnd::msg_OutDirection, nullptr);
    EXPECT_EQ(Rows(window->GetOutList()), (Texts{"Amp/In 1", "Rack/In 1", "Amp/In 2"}));
    EXPECT_FALSE(window->FindPaneByID(Wnd::kOutForward)->IsVisibleSelf());
    EXPECT_TRUE(window->FindPaneByID(Wnd::kOutReversed)->IsVisibleSelf());
    Control(Wnd::kOutSortPlug)->SetValue(0);
    EXPECT_EQ(Rows(window->GetOutList()), (Texts{"Rack/In 1", "Amp/In 2", "Amp/In 1"}))
        << "both buttons off keep the manager's order whatever the direction";
    EXPECT_FALSE(window->FindPaneByID(Wnd::kOutForward)->IsEnabled());
}

TEST_F(ConnectedPlugListWindowTest, ARefreshSelectsTheSelectedPlugAgain) {
    Open(0, true);
    // Row 2 is Amp/In 2, the second connection of Desk's Out 1.
    window->GetOutList()->SelectCell(STableCell(2, 2));
    window->RefreshContents();
    EXPECT_EQ(window->GetOutList()->GetFirstSelectedCell().row, 2u);
    // Amp In 2 is no longer fed: nothing is selected after the refresh.
    model.AudioOut(0, 0)->SetNumberOfConnection(1);
    window->RefreshContents();
    // Out 1 now keeps only its Rack record, so the rows are Rack/In 1 and Amp/In 1. Row 2 still
    // exists but is a different plug: the selection follows the plug, not the row number.
    EXPECT_TRUE(window->GetOutList()->GetFirstSelectedCell().IsNullCell());
}

TEST_F(ConnectedPlugListWindowTest, ALongNicknameGivesATitleOf255CharactersEndingInDots) {
    model.At(0)->SetNickname(patchbay_test::Text(std::string(300, 'x')));
    Open(0, true);
    const std::string title = Title();
    // "Connected Plugs : " takes 18 characters, so the full title would be 318. It is cut to 252
    // and three dots make it 255, the most a Pascal string holds.
    EXPECT_EQ(title.size(), 255u);
    EXPECT_EQ(title.substr(252), "...");
    // Element type 0 marks the computer's own node. "Module" is the default module name that
    // Device gives.
    model.At(0)->SetElementType(0);
    window->SetTitle();
    EXPECT_EQ(Title(), "Connected Plugs : Module") << "the computer's own node shows its module name";
}

TEST_F(ConnectedPlugListWindowTest, ADividerDoubleClickFitsTheColumnToAtLeast24Pixels) {
    Open(1, true);  // Rack: no outputs connected, an empty list
    UInt32 column = 2;
    // The param points to the column number as a UInt32, so the variable must live until the call
    // returns.
    window->ListenToMessage(Wnd::msg_OutDivider, &column);
    // With no rows there is no text to measure and the minimum of 24 decides, for header and list
    // alike.
    EXPECT_EQ(window->GetOutHeader()->GetColWidth(2), 24);
    EXPECT_EQ(window->GetOutList()->GetColWidth(2), 24);
    // The width comes first, then the column: column 1 becomes 90 wide.
    window->GetOutHeader()->SetColWidth(90, 1);
    EXPECT_EQ(window->GetOutList()->GetColWidth(1), 90) << "the list follows the header";
}

TEST_F(ConnectedPlugListWindowTest, TellsWhenItGoes) {
    Ear ear;
    window->AddListener(&ear);
    // The address is kept only to compare with what the ear heard; it is not dereferenced after
    // the delete.
    Wnd* gone = window;
    delete window;
    // Without this, TearDown would delete the window a second time.
    window = nullptr;
    EXPECT_EQ(ear.closed, std::vector<void*>{gone});
}

}  // namespace
