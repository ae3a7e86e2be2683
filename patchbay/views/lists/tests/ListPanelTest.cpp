// The audio and MIDI list panels on a model built in code, under a recording commander standing where the main
// window sits: the rows, the two halves of the connection list kept in step, the commands Connect and
// Disconnect post, the sort buttons and directions, and the keys.
#include <memory>
#include <string>
#include <vector>

#include "CCustomList.h"
#include "CListPanels.h"
#include "CTableHeader.h"
#include "LControl.h"
#include "LWindow.h"
#include "ListLayouts.h"
#include "ListModel.h"
#include "PPTestSupport.h"
#include "PatchbayResourceIds.h"
#include "RoutaCommandRecords.h"
#include "TarnQuickDrawQt.h"
#include "UReanimator.h"
#include "URegistrar.h"

using namespace listtest;

namespace {

// One posted command with a copy of its record, taken while the record still lived.
struct Posted {
    CommandT command = 0;
    SConnectParams connect;
    SDisconnectParams disconnect;
};

// Stands at the top of the commander chain, with no supercommander of its own. Both overrides
// return true, so a command or key that gets this far counts as handled; the tests then read what
// arrived, in order, from the two vectors.
class RecordingCommander : public LCommander {
public:
    RecordingCommander() : LCommander(nullptr) {}
    bool ObeyCommand(CommandT command, void* param) override {
        Posted entry;
        entry.command = command;
        if (command == FOUR_CHAR_CODE("ConP")) entry.connect = *static_cast<SConnectParams*>(param);
        if (command == FOUR_CHAR_CODE("DCon")) entry.disconnect = *static_cast<SDisconnectParams*>(param);
        posted.push_back(entry);
        return true;
    }
    bool HandleKeyPress(const EventRecord& event) override {
        keys.push_back(static_cast<char>(event.message & 0xFF));
        return true;
    }
    std::vector<Posted> posted;
    std::vector<char> keys;
};

template <class Panel>
class ListPanelFixture : public pptest::PPTest {
protected:
    // Desk (0) feeds Rack In 1 and Amp In 2 from its Out 1 and Amp In 1 from its Out 2; Amp Out 1 feeds Desk
    // In 1; Box (3) sits in the centre place.
    ListPanelFixture()
        : model({Device(1, "Desk"), Device(2, "Rack"), Device(3, "Amp"), Device(4, "Box")}) {
        // The nickname gives the direction, the device's letter and the plug number from 1, with
        // an m in front for MIDI: AudioIn(2, 1) becomes "iA2" and MIDIOut(0, 0) "moD1". No two
        // plugs share a name, so a cell text identifies its plug.
        const char* names[] = {"D", "R", "A", "B"};
        for (std::size_t n = 0; n < 4; ++n) {
            for (std::uint32_t p = 0; p < 2; ++p) {
                const std::string suffix = std::string(names[n]) + std::to_string(p + 1);
                Nickname(model.AudioIn(n, p), "i" + suffix);
                Nickname(model.AudioOut(n, p), "o" + suffix);
                Nickname(model.MIDIIn(n, p), "mi" + suffix);
                Nickname(model.MIDIOut(n, p), "mo" + suffix);
            }
        }
        Wire(model.AudioOut(0, 0), 1, 0);
        // Wire counts devices and plugs from 0, the nicknames count plugs from 1: this line joins
        // oD1 to iA2. It is the second record on the same output, which therefore takes two rows
        // of the output list.
        Wire(model.AudioOut(0, 0), 2, 1);
        Wire(model.AudioOut(0, 1), 2, 0);
        Wire(model.AudioOut(2, 0), 0, 0);
        Wire(model.AudioOut(3, 0), 0, 1);
        Wire(model.MIDIOut(0, 0), 1, 0);
    }
    template <typename Plug>
    void Wire(Plug* output, std::size_t peer, std::uint32_t plug) {
        // The connection is stored on the output alone, as the peer's GUID and the input's number.
        // The audio node supplies the GUID for MIDI outputs too, and the MIDI panel still finds
        // miR1 as the peer of moD1.
        patchbay_test::AddRecord(*output, model.Audio(peer)->GetGuid(), plug);
    }
    void SetUp() override {
        PPTest::SetUp();
        RegisterListLayouts();
        // CreateView builds the views by the class IDs in the resource, so these classes have to
        // be registered before the panel is made.
        URegistrar::RegisterClass(CTableHeader::class_ID, &TRegistrar<CTableHeader>::CreateFromStream);
        URegistrar::RegisterClass(CCustomList::class_ID, &TRegistrar<CCustomList>::CreateFromStream);
        URegistrar::RegisterClass(Panel::class_ID, &TRegistrar<Panel>::CreateFromStream);
        recorder = std::make_unique<RecordingCommander>();
        window = pptest::MakeWindow(640, 420, recorder.get());
        constexpr bool audio = std::is_same_v<Panel, CListAudioView>;
        const PatchbayResourceIds& ids = PatchbayResources();
        panel = UReanimator::CreateView<Panel>(audio ? ids.PPob_mListAudioView : ids.PPob_mListMIDIView, window,
                                               window);
        ASSERT_NE(panel, nullptr);
        for (std::size_t n = 0; n < 4; ++n) {
            strNodeInfo info;
            info.node = audio ? static_cast<CTarnBaseNode*>(model.Audio(n)) : model.MIDI(n);
            info.area = n == 3 ? 4 : 0;
            nodes.push_back(info);
        }
        panel->SetNodeManager(&model.nodes);
        panel->SetNodeList(&nodes);
        // The tests start with the keyboard on the outputs' list; the first Tab in the Tab test
        // counts on it.
        LCommander::SwitchTarget(panel->GetOutputList());
    }
    void TearDown() override {
        // The target may be a list inside the window, so it is cleared first and no static pointer
        // to a deleted pane remains. The window goes next and takes the panel with it; the
        // recorder goes last, because the window is attached to it as its supercommander.
        LCommander::sTarget = nullptr;
        delete window;
        recorder.reset();
        PPTest::TearDown();
    }
    // Column texts of every row.
    static std::vector<std::string> Column(CCustomList* list, TableIndexT column) {
        std::vector<std::string> texts;
        TableIndexT rows = 0;
        TableIndexT cols = 0;
        list->GetTableSize(rows, cols);
        // Table rows count from 1 and the vector from 0, so Column(list, 3)[0] is row 1.
        // FindItemForRow is dereferenced unchecked, which needs an item behind each row of the
        // table.
        for (TableIndexT row = 1; row <= rows; ++row) texts.push_back(CellText(*list->FindItemForRow(row), column));
        return texts;
    }
    static std::vector<TableIndexT> Selected(CCustomList* list) { return CListConnectionView::SelectedRows(list); }
    void Select(CCustomList* list, std::vector<TableIndexT> rows) {
        for (TableIndexT row : rows) list->SelectCell(STableCell(row, 1));
    }
    bool Enabled(PaneIDT id) { return panel->FindPaneByID(id)->IsEnabled(); }
    void Press(PaneIDT button, SInt32 value) {
        // Sets the value without a mouse click: 1 switches a sort button on, 0 off. The tests read
        // the new order straight after, so the panel has to react within SetValue. A failed
        // assertion leaves only this helper; the calling test goes on.
        auto* control = dynamic_cast<LControl*>(panel->FindPaneByID(button));
        ASSERT_NE(control, nullptr);
        control->SetValue(value);
    }

    ListModel model;
    std::vector<strNodeInfo> nodes;
    std::unique_ptr<RecordingCommander> recorder;
    LWindow* window = nullptr;
    Panel* panel = nullptr;
};

using AudioListTest = ListPanelFixture<CListAudioView>;
using MIDIListTest = ListPanelFixture<CListMIDIView>;

// Both vectors read row by row: oD1 has two connections and takes rows 1 and 2, oD2 has row 3, and
// Rack's unconnected outputs keep one row each, 4 and 5, with dashes on the peer side. Amp takes
// rows 6 and 7. The row numbers in the later tests come from here.
const std::vector<std::string> kNodeOrderOutputs = {"oD1", "oD1", "oD2", "oR1", "oR2", "oA1", "oA2"};
const std::vector<std::string> kNodeOrderPeers = {"iR1", "iA2", "iA1", "----", "----", "iD1", "----"};

TEST_F(AudioListTest, EveryConnectionIsARowAndTheCentreNodeGivesNone) {
    EXPECT_EQ(Column(panel->GetOutputList(), 3), kNodeOrderOutputs);
    EXPECT_EQ(Column(panel->GetPeerList(), 3), kNodeOrderPeers);
    EXPECT_EQ(Column(panel->GetInputList(), 3), (std::vector<std::string>{"iD1", "iD2", "iR1", "iR2", "iA1", "iA2"}));
    EXPECT_EQ(Column(panel->GetPeerList(), 1)[3], "----");
}

// MIDI rows have no clock column, so the plug nickname is in column 2 instead of 3. The one
// connection, moD1 to miR1, gives row 1 its peer; with no output connected twice there are six
// rows.
TEST_F(MIDIListTest, MIDIRowsShowMIDIPlugs) {
    EXPECT_EQ(Column(panel->GetOutputList(), 2),
              (std::vector<std::string>{"moD1", "moD2", "moR1", "moR2", "moA1", "moA2"}));
    EXPECT_EQ(Column(panel->GetPeerList(), 2)[0], "miR1");
    EXPECT_EQ(Column(panel->GetPeerList(), 2)[1], "----");
}

TEST_F(AudioListTest, TheTwoHalvesOfTheConnectionListKeepTheSameSelection) {
    Select(panel->GetOutputList(), {2, 4});
    EXPECT_EQ(Selected(panel->GetPeerList()), (std::vector<TableIndexT>{2, 4}));
    panel->GetOutputList()->UnselectCell(STableCell(4, 1));
    EXPECT_EQ(Selected(panel->GetPeerList()), (std::vector<TableIndexT>{2}));
    EXPECT_EQ(Selected(panel->GetOutputList()), (std::vector<TableIndexT>{2}));
}

// The share of a row's pixels (in the port) that are not the list's white: a filled highlight covers most of it,
// an outline or the text of an unselected row very little.
double FilledShare(CCustomList* list, TableIndexT row, const QImage& port) {
    Rect cell;
    // A cell out of view has no rectangle and counts as not filled, which fails the check of the
    // selected row.
    if (!list->GetLocalCellRect(STableCell(row, 1), cell)) return 0;
    Point topLeft = {cell.top, cell.left};
    list->LocalToPortPoint(topLeft);
    int filled = 0;
    int all = 0;
    for (int v = topLeft.v + 1; v < topLeft.v + (cell.bottom - cell.top) - 1; ++v) {
        for (int h = topLeft.h + 1; h < topLeft.h + (cell.right - cell.left) - 1; ++h) {
            ++all;
            if ((port.pixel(h, v) & 0xFFFFFF) != 0xFFFFFF) ++filled;
        }
    }
    return all > 0 ? static_cast<double>(filled) / all : 0;
}

// A selected row is filled in both halves of the connection list while the window is active, although the peer
// half never takes the keyboard; an unselected row stays white.
TEST_F(AudioListTest, ASelectedRowIsFilledInBothHalvesOfTheConnectionList) {
    Select(panel->GetOutputList(), {2});
    ASSERT_FALSE(panel->GetPeerList()->IsOnDuty());
    window->Refresh();
    window->UpdatePort();
    const QImage& port = TarnQDPortImage(window->GetMacPort());
    for (CCustomList* list : {panel->GetOutputList(), panel->GetPeerList()}) {
        EXPECT_GT(FilledShare(list, 2, port), 0.8);
        EXPECT_LT(FilledShare(list, 3, port), 0.5);
    }
}

TEST_F(AudioListTest, DisconnectPostsOneCommandPerConnectionLowestRowFirst) {
    // Row 4 is oR1, which has no connection, so there is nothing to disconnect and the button
    // stays off. Rows 1, 3 and 6 each have one; adding them turns it on, and the row without a
    // connection posts nothing.
    Select(panel->GetOutputList(), {4});
    EXPECT_FALSE(Enabled(CListConnectionView::kDisconnectButton));
    Select(panel->GetOutputList(), {1, 3, 6});
    ASSERT_TRUE(Enabled(CListConnectionView::kDisconnectButton));
    panel->ListenToMessage(CListConnectionView::msg_Disconnect, nullptr);
    ASSERT_EQ(recorder->posted.size(), 3u);
    // Lowest means furthest down the list: row 6 (oA1 to iD1) comes first, then row 3 (oD2 to
    // iA1), then row 1 (oD1 to iR1).
    const std::vector<std::pair<CTarnBasePlug*, CTarnBasePlug*>> expected = {
        {model.AudioOut(2, 0), model.AudioIn(0, 0)},
        {model.AudioOut(0, 1), model.AudioIn(2, 0)},
        {model.AudioOut(0, 0), model.AudioIn(1, 0)}};
    for (std::size_t i = 0; i < 3; ++i) {
        const Posted& post = recorder->posted[i];
        EXPECT_EQ(post.command, FOUR_CHAR_CODE("DCon"));
        EXPECT_EQ(post.disconnect.byPlugs, 1u);
        EXPECT_EQ(post.disconnect.outputOrPair, reinterpret_cast<std::uintptr_t>(expected[i].first)) << i;
        EXPECT_EQ(post.disconnect.inputOrCable, reinterpret_cast<std::uintptr_t>(expected[i].second)) << i;
    }
}

// One run of ConnectTest, with rows counted from 1. The panel is given one input row and works out
// by itself which further inputs to take; empty expectedInputs means that no command may be posted
// and that the button is off.
struct ConnectCase {
    const char* name;
    std::vector<TableIndexT> outputs;
    TableIndexT input;
    std::vector<TableIndexT> expectedOutputs;  // rows of the output list
    std::vector<TableIndexT> expectedInputs;
};

class ConnectTest : public AudioListTest, public ::testing::WithParamInterface<ConnectCase> {};

TEST_P(ConnectTest, ConnectPairsOutputsOfOneNodeWithInputsOfAnother) {
    const ConnectCase& c = GetParam();
    Select(panel->GetOutputList(), c.outputs);
    Select(panel->GetInputList(), {c.input});
    // Called directly, so it runs even when the button is off; the case without a pair shows that
    // it checks the selection itself.
    panel->ConnectedInList();
    if (c.expectedInputs.empty()) {
        EXPECT_TRUE(recorder->posted.empty());
        EXPECT_FALSE(Enabled(CListConnectionView::kConnectButton));
        return;
    }
    EXPECT_TRUE(Enabled(CListConnectionView::kConnectButton));
    ASSERT_EQ(recorder->posted.size(), 1u);
    const Posted& post = recorder->posted.front();
    EXPECT_EQ(post.command, FOUR_CHAR_CODE("ConP"));
    std::vector<CTarnBasePlug*> outputs;
    for (TableIndexT row : c.expectedOutputs) outputs.push_back(panel->GetConnectionRecords()[row - 1].plug);
    std::vector<CTarnBasePlug*> inputs;
    for (TableIndexT row : c.expectedInputs) inputs.push_back(panel->GetInputRecords()[row - 1].plug);
    EXPECT_EQ(post.connect.outputs, outputs);
    EXPECT_EQ(post.connect.inputs, inputs);
}

// The outputs pair with the selected input and the rows after it. Rows 4 and 5 are oR1 and oR2:
// with input 5 (iA1) they take 5 and 6, with input 6 (iA2) no input is left for oR2. Rows 3 and 4
// are oD2 and oR1, of different devices, so only oD2 goes, although it is connected to iA1
// already. Output 4 and input 3 (iR1) are both Rack's and give no command.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConnectTest,
    ::testing::Values(ConnectCase{"OneToOne", {4}, 1, {4}, {1}},
                      ConnectCase{"TwoOutputsTwoInputs", {4, 5}, 5, {4, 5}, {5, 6}},
                      ConnectCase{"InputAtTheLastRowTakesOnlyTheFirstOutput", {4, 5}, 6, {4}, {6}},
                      ConnectCase{"AnotherNodeStopsTheOutputs", {3, 4}, 5, {3}, {5}},
                      ConnectCase{"SameNodeNeverConnects", {4}, 3, {}, {}}),
    [](const ::testing::TestParamInfo<ConnectCase>& param) { return std::string(param.param.name); });

// The two sort buttons exclude each other, and with both off the lists return to the order of the
// nodes. The direction is a separate state, which has no effect while no sort is on.
TEST_F(AudioListTest, SortButtonsOrderTheListsAndTheDirectionReversesThem) {
    Press(602, 1);  // output plug nickname, descending
    EXPECT_EQ(Column(panel->GetOutputList(), 3),
              (std::vector<std::string>{"oR2", "oR1", "oD2", "oD1", "oD1", "oA2", "oA1"}));
    EXPECT_TRUE(Enabled(309));
    Press(607, 1);  // the peer's plug nickname: the other button goes off
    EXPECT_EQ(dynamic_cast<LControl*>(panel->FindPaneByID(602))->GetValue(), 0);
    // Rows without a connection sort first.
    EXPECT_EQ(Column(panel->GetPeerList(), 3),
              (std::vector<std::string>{"----", "----", "----", "iR1", "iD1", "iA2", "iA1"}));
    // The message turns the direction round: the order becomes the exact reverse of the one
    // before, so the rows without a connection move to the end. Pane 310 takes the place of 309.
    panel->ListenToMessage(FOUR_CHAR_CODE("AuCs"), nullptr);
    EXPECT_FALSE(panel->GetConnectionSortOrder());
    EXPECT_FALSE(panel->FindPaneByID(309)->IsVisible());
    EXPECT_TRUE(panel->FindPaneByID(310)->IsVisible());
    EXPECT_EQ(Column(panel->GetPeerList(), 3),
              (std::vector<std::string>{"iA1", "iA2", "iD1", "iR1", "----", "----", "----"}));
    // Switching off the last sort with the direction still reversed gives the node order, not its
    // reverse.
    Press(607, 0);
    EXPECT_EQ(Column(panel->GetOutputList(), 3), kNodeOrderOutputs);
    EXPECT_EQ(Column(panel->GetPeerList(), 3), kNodeOrderPeers);
    EXPECT_FALSE(Enabled(309));
}

TEST_F(AudioListTest, ARebuildKeepsTheSelectedRecords) {
    Select(panel->GetOutputList(), {2});
    Select(panel->GetInputList(), {5});
    panel->SetNodeList(&nodes);
    EXPECT_EQ(Selected(panel->GetOutputList()), (std::vector<TableIndexT>{2}));
    EXPECT_EQ(Selected(panel->GetPeerList()), (std::vector<TableIndexT>{2}));
    EXPECT_EQ(Selected(panel->GetInputList()), (std::vector<TableIndexT>{5}));
}

TEST_F(AudioListTest, KeysActOnlyWhenTheirButtonIsEnabled) {
    // With nothing selected both buttons are off, so Return (0x0D) and Backspace (0x08) pass up
    // the commander chain to the recorder and post nothing.
    EventRecord event{};
    event.message = 0x0D;
    panel->HandleKeyPress(event);
    event.message = 0x08;
    panel->HandleKeyPress(event);
    EXPECT_TRUE(recorder->posted.empty());
    EXPECT_EQ(recorder->keys, (std::vector<char>{0x0D, 0x08}));
    // The event still holds Backspace. Row 1 is connected, so the Disconnect button is on and the
    // key now posts the command.
    Select(panel->GetOutputList(), {1});
    EXPECT_TRUE(panel->HandleKeyPress(event));
    ASSERT_EQ(recorder->posted.size(), 1u);
    EXPECT_EQ(recorder->posted.front().command, FOUR_CHAR_CODE("DCon"));
}

// oD1 stands in rows 1 and 2. The new name has to be in row 1, and the count of seven shows that
// its item was replaced, not added.
TEST_F(AudioListTest, ANicknameChangeReplacesOnlyTheFirstMatchingRow) {
    Nickname(model.AudioOut(0, 0), "new");
    panel->AttributeChanged(static_cast<CTarnBasePlug*>(model.AudioOut(0, 0)));
    EXPECT_EQ(Column(panel->GetOutputList(), 3)[0], "new");
    EXPECT_EQ(Column(panel->GetOutputList(), 3).size(), 7u);
}

// The user widened a list's module column past the list's edge. A rebuild keeps that width; one in which the format
// grows (the devices now at 44.1 kHz) narrows the widest columns before the format, so the format ends inside the
// list again, and leaves the narrow clock column as it was.
TEST_F(AudioListTest, AFormatThatGrowsInARebuildStaysInsideTheListAndOtherwiseTheUsersWidthsStay) {
    constexpr TableIndexT kClock = 1;
    constexpr TableIndexT kModule = 2;
    constexpr TableIndexT kFormat = 5;
    const auto widths = [](CCustomList* list) {
        std::vector<UInt16> all;
        for (TableIndexT column = 1; column <= kFormat; ++column) all.push_back(list->GetColWidth(column));
        return all;
    };
    const auto total = [](const std::vector<UInt16>& all) {
        SInt32 sum = 0;
        for (UInt16 width : all) sum += width;
        return sum;
    };
    const auto frameWidth = [](CCustomList* list) {
        SDimension16 frame;
        list->GetFrameSize(frame);
        return frame.width;
    };
    const struct {
        const char* name;
        CTableHeader* header;
        CCustomList* list;
        MessageT resized;
    } sides[] = {{"output", panel->GetOutputHeader(), panel->GetOutputList(), CListConnectionView::msg_OutputResized},
                 {"input", panel->GetInputHeader(), panel->GetInputList(), CListConnectionView::msg_InputResized}};
    std::vector<std::vector<UInt16>> chosen;
    for (const auto& side : sides) {
        side.header->SetColWidth(static_cast<UInt16>(side.header->GetColWidth(kModule) + 40), kModule);
        // The width was set on the header only; this message has the panel carry it over to the
        // list, whose widths are then recorded as the user's.
        panel->ListenToMessage(side.resized, nullptr);
        chosen.push_back(widths(side.list));
        // The columns must really reach past the list's edge, or the later narrowing would not be
        // tested.
        ASSERT_GT(total(chosen.back()), frameWidth(side.list)) << side.name;
    }
    panel->SetNodeList(&nodes);
    for (std::size_t i = 0; i < std::size(sides); ++i) EXPECT_EQ(widths(sides[i].list), chosen[i]) << sides[i].name;

    for (std::size_t n = 0; n < 4; ++n) model.Audio(n)->SetCurrentFs(44100);
    panel->SetNodeList(&nodes);
    for (std::size_t i = 0; i < std::size(sides); ++i) {
        const auto& side = sides[i];
        // Makes sure that the rebuild brought the new rate into the format before the widths are
        // judged; the first 8 characters leave the data type out.
        ASSERT_EQ(CellText(*side.list->FindItemForRow(1), kFormat).substr(0, 8), "44.1 kHz") << side.name;
        const std::vector<UInt16> after = widths(side.list);
        EXPECT_GT(after[kFormat - 1], chosen[i][kFormat - 1]) << side.name << ": the format grew";
        EXPECT_GE(after[kFormat - 1], side.list->CalcFitSize(kFormat, 0)) << side.name;
        EXPECT_LE(total(after), frameWidth(side.list)) << side.name << ": the format ends inside the list";
        EXPECT_LT(after[kModule - 1], chosen[i][kModule - 1]) << side.name << ": the widest column gave way";
        EXPECT_EQ(after[kClock - 1], chosen[i][kClock - 1]) << side.name;
        for (TableIndexT column = 1; column <= kFormat; ++column) {
            EXPECT_EQ(side.header->GetColWidth(column), after[column - 1]) << side.name << ", column " << column;
        }
    }
}

// Devices named beyond ASCII and longer than the module column the layout draws: a recording booth in Japanese and
// a narrator in Greek. Every list shows each name whole, whether the names were there when the lists were made or
// came with a rebuild (a device renamed, the network read back): the columns of the devices' and the plugs' names
// are as wide as their widest name, measured as the lists measure their texts; the clock and vendor columns give
// way first.
TEST_F(AudioListTest, LongNamesShowWholeInEveryList) {
    constexpr TableIndexT kModule = 2;
    constexpr TableIndexT kPlug = 3;
    // Both names stay under the 30 characters at which a row cuts a nickname (they have 11 and
    // 17), so whole means the full name here.
    const std::string booth = "\xE9\x8C\xB2\xE9\x9F\xB3\xE3\x83\x96\xE3\x83\xBC\xE3\x82\xB9\xE7\xAC\xAC\xE4\xB8\x80"
                              "\xE3\x82\xB9\xE3\x82\xBF\xE3\x82\xB8\xE3\x82\xAA";  // "録音ブース第一スタジオ"
    const std::string narrator = "\xCE\x91\xCF\x86\xCE\xB7\xCE\xB3\xCE\xB7\xCF\x84\xCE\xAE\xCF\x82 "
                                 "\xCE\x94\xCF\x81\xCE\xAC\xCE\xBC\xCE\xB1\xCF\x84\xCE\xBF\xCF\x82";  // "Αφηγητής Δράματος"
    const auto expectNamesWhole = [&](CListAudioView* view, const char* when) {
        // The peer list shows the devices at the other end, so it is measured on its own: Rack is
        // the peer in row 1 and Desk in row 6, which brings both long names into it.
        for (const auto& [name, list] : {std::pair{"output", view->GetOutputList()}, std::pair{"peer", view->GetPeerList()},
                                         std::pair{"input", view->GetInputList()}}) {
            for (const TableIndexT column : {kModule, kPlug}) {
                EXPECT_GE(list->GetColWidth(column), list->CalcFitSize(column, 0))
                    << when << ", " << name << " list, column " << column << ": a name is cut";
            }
        }
    };
    model.At(0)->SetNickname(patchbay_test::Text(booth));
    model.At(1)->SetNickname(patchbay_test::Text(narrator));
    panel->SetNodeList(&nodes);
    expectNamesWhole(panel, "renamed after the lists were made");
    EXPECT_EQ(Column(panel->GetOutputList(), kModule)[0], booth);

    auto* fresh = UReanimator::CreateView<CListAudioView>(PatchbayResources().PPob_mListAudioView, window, window);
    ASSERT_NE(fresh, nullptr);
    fresh->SetNodeManager(&model.nodes);
    fresh->SetNodeList(&nodes);
    expectNamesWhole(fresh, "named when the lists were made");
}

TEST_F(AudioListTest, GrowingTheViewMovesItsAreas) {
    Rect before405;
    panel->FindPaneByID(405)->CalcPortFrameRect(before405);
    SDimension16 before400;
    panel->FindPaneByID(400)->GetFrameSize(before400);
    // An odd amount shows the rounding: pane 400 grows by half of 31 rounded down, 15, in each
    // direction, while pane 405 moves by the full 31.
    panel->ResizeFrameBy(31, 31, false);
    Rect after405;
    panel->FindPaneByID(405)->CalcPortFrameRect(after405);
    SDimension16 after400;
    panel->FindPaneByID(400)->GetFrameSize(after400);
    EXPECT_EQ(after400.width - before400.width, 15);
    EXPECT_EQ(after400.height - before400.height, 15);
    EXPECT_EQ(after405.left - before405.left, 31);
    EXPECT_EQ(after405.top - before405.top, 31);
}

// Tab moves the keyboard between the outputs' list and the inputs' list, shift-Tab back; the peer half, which only
// follows the outputs' list, never takes it.
TEST_F(AudioListTest, TabMovesTheKeyboardBetweenTheOutputsAndTheInputs) {
    // The target starts at the outputs' list from SetUp. With two lists in the round, shift-Tab
    // from the outputs also arrives at the inputs. A peer half in the round would turn up in one
    // of these steps.
    const struct {
        EventModifiers modifiers;
        CCustomList* expected;
    } steps[] = {{0, panel->GetInputList()}, {0, panel->GetOutputList()}, {shiftKey, panel->GetInputList()}};
    for (const auto& step : steps) {
        EXPECT_TRUE(LCommander::GetTarget()->ProcessKeyPress(pptest::KeyEvent(char_Tab, step.modifiers)));
        EXPECT_EQ(LCommander::GetTarget(), step.expected);
    }
    EXPECT_TRUE(recorder->keys.empty());
}

TEST_F(AudioListTest, HidingAndShowingGivesTheTargetBack) {
    LCommander::SwitchTarget(panel->GetInputList());
    panel->Hide();
    // Moves the target away while the panel is hidden, so that Show has to bring back the list
    // that had it before Hide.
    LCommander::SwitchTarget(recorder.get());
    panel->Show();
    EXPECT_EQ(LCommander::GetTarget(), panel->GetInputList());
}

}  // namespace
