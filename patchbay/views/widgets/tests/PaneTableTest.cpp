// The pane table: panes in cells, arrow keys and type-ahead as tables of cases, clicks that select and reach the
// control in the cell, the click message, highlight and focus ring.
#include <cstring>

#include "CCicnPushButton.h"
#include "CPaneTable.h"
#include "LStream.h"
#include "LString.h"
#include "LTableSelector.h"
#include "PPTestSupport.h"
#include "QDPen.h"
#include "QDShapes.h"
#include "UPPobFormat.h"
#include "WidgetTestSupport.h"

namespace {

using widgettest::Ear;
using widgettest::Pixel;
using widgettest::Render;

// A pane table is built from a layout stream, filled with small cell panes and then driven by
// keys, typed text and clicks, with the selection read back as a list of rows. MakeTable has to
// run first in nearly every test, since the other helpers work on the table pointer it sets. One
// kind of cell pane offers a text and takes over its own highlighting; the other only draws
// itself, which shows what the table does by itself. Drawing is judged from pixels of the rendered
// window.
constexpr MessageT kCellClicked = FOUR_CHAR_CODE("CCLt");
constexpr EventModifiers kShift = 0x0200;

// A cell pane with a text for typing.
struct TextCell : LPane, CPaneTable::CCell {
    // Smaller than the 120 x 20 cell, so a test can tell that the pane keeps its own size.
    explicit TextCell(const char* text) : mText(text) { ResizeFrameTo(100, 18, false); }
    // Nothing is drawn; the calls are kept in order, so the last entry is the latest state the
    // table asked for.
    void HiliteCellPane(bool active, bool hilite) override { hilites.emplace_back(active, hilite); }
    bool GetCellText(Str255 text) override {
        // The extra byte is the length byte in front of the characters: "Alpha" copies 6 bytes.
        std::memcpy(text, mText.ConstTextPtr(), mText.Length() + 1u);
        return true;
    }
    LStr255 mText;
    std::vector<std::pair<bool, bool>> hilites;
};

// A cell pane without a text, drawing itself grey.
struct GreyCell : LPane {
    GreyCell() { ResizeFrameTo(120, 20, false); }
    void DrawSelf() override {
        Rect frame;
        CalcLocalFrameRect(frame);
        const RGBColor grey = {0xC0C0, 0xC0C0, 0xC0C0};
        RGBForeColor(&grey);
        PaintRect(&frame);
    }
};

class PaneTableTest : public pptest::WindowTest {
protected:
    // Made from layout data at (10, 10), 120 x 100, cells 120 x 20, rows x 1 cells.
    CPaneTable* MakeTable(TableIndexT rows, SInt16 hiliteFlag = 1) {
        LDataStream data;
        SPaneInfo info = PaneInfoAt(1, 10, 10, 120, 100);
        WritePaneInfo(data, info);
        WriteViewInfo(data, SViewInfo{});
        // After the pane and view info come the column width, row height, a further long, the
        // highlight flag and the click message. The order and sizes must match what the table's
        // stream constructor reads.
        data << UInt32{120} << UInt32{20} << SInt32{0} << hiliteFlag << UInt32{kCellClicked};
        // Writing leaves the marker at the end, so it is put back for the constructor to read from
        // the start.
        data.SetMarker(0, streamFrom_Start);
        // The stream constructor puts the new pane into the default view. It is reset right after,
        // so that panes made later do not land in the window unasked.
        LPane::SetDefaultView(window);
        table = new CPaneTable(&data);
        LPane::SetDefaultView(nullptr);
        // Cells exist only after both inserts. With 0 rows the table keeps its column but has no
        // cells, which the empty-table cases use.
        table->InsertCols(1, 0);
        table->InsertRows(rows, 0);
        return table;
    }
    // The texts go into column 1 from row 1 down. There must be at least as many rows as texts,
    // because SetCellPane ignores a cell outside the table.
    void FillTexts(const std::vector<const char*>& texts) {
        TableIndexT row = 1;
        for (const char* text : texts) table->SetCellPane(STableCell(row++, 1), new TextCell(text));
    }
    std::vector<TableIndexT> SelectedRows() const {
        std::vector<TableIndexT> rows;
        // The search goes on from the given cell and moves it to the next selected one, so it
        // starts before the first cell, (1, 1).
        STableCell cell(0, 0);
        while (table->GetNextSelectedCell(cell)) rows.push_back(cell.row);
        return rows;
    }
    void Key(UInt8 character, EventModifiers modifiers = 0) {
        table->HandleKeyPress(pptest::KeyEvent(character, modifiers));
    }
    CPaneTable* table = nullptr;
};

TEST_F(PaneTableTest, LayoutDataAndCellPanes) {
    MakeTable(3);
    EXPECT_EQ(table->GetHiliteFlag(), 1);
    EXPECT_EQ(table->GetClickMessage(), kCellClicked);
    EXPECT_EQ(table->GetColWidth(1), 120);
    EXPECT_EQ(table->GetRowHeight(1), 20);
    auto* pane = new TextCell("Alpha");
    table->SetCellPane(STableCell(2, 1), pane);
    EXPECT_EQ(table->GetCellPane(STableCell(2, 1)), pane);
    EXPECT_EQ(pane->GetSuperView(), table);
    Rect frame;
    pane->CalcPortFrameRect(frame);
    EXPECT_EQ(frame.top, 10 + 20);  // at the cell's top-left, keeping its own size
    EXPECT_EQ(frame.left, 10);
    EXPECT_EQ(frame.right - frame.left, 100);
    STableCell found;
    EXPECT_TRUE(table->FindCellPane(found, pane));
    EXPECT_EQ(found, STableCell(2, 1));
    EXPECT_FALSE(table->FindCellPane(found, table));
    // Outside the table or without a pane: nothing changes.
    auto* stray = new TextCell("Stray");
    // Given a home in the window first, so that a wrong move into the table would show in its
    // superview.
    stray->PutInside(window, false);
    // The table has 3 rows and 1 column: row 4 and column 2 are each one past the end.
    table->SetCellPane(STableCell(4, 1), stray);
    table->SetCellPane(STableCell(1, 2), stray);
    table->SetCellPane(STableCell(1, 1), nullptr);
    EXPECT_EQ(stray->GetSuperView(), window);
    EXPECT_EQ(table->GetCellPane(STableCell(1, 1)), nullptr);
    EXPECT_EQ(table->GetCellPane(STableCell(2, 1)), pane);
}

struct ArrowCase {
    const char* name;
    TableIndexT rows;
    std::vector<TableIndexT> before;
    UInt8 key;
    EventModifiers modifiers;
    // Whether to put in a selector that can hold several cells; without it, shift cannot extend
    // the selection.
    bool multiSelector;
    std::vector<TableIndexT> after;
};

class PaneTableArrowTest : public PaneTableTest, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(PaneTableArrowTest, ArrowsMoveTheSelection) {
    const ArrowCase& c = GetParam();
    MakeTable(c.rows);
    // The selector is replaced before any cell is selected, so that it holds the whole starting
    // selection.
    if (c.multiSelector) table->SetTableSelector(new LTableMultiSelector(table));
    for (TableIndexT row : c.before) table->SelectCell(STableCell(row, 1));
    Key(c.key, c.modifiers);
    EXPECT_EQ(SelectedRows(), c.after);
}

// Up starts from the first selected row and Down from the last. A plain arrow replaces the
// selection, so {1, 2} with Down gives {3}; shift with a multi-selector adds the neighbour, so {2,
// 3} with Up gives {1, 2, 3}. At either end the selection stays, and with no rows nothing is
// selected.
INSTANTIATE_TEST_SUITE_P(
    Keys, PaneTableArrowTest,
    ::testing::Values(ArrowCase{"UpWithNothingSelectsTheLastRow", 4, {}, char_UpArrow, 0, false, {4}},
                      ArrowCase{"DownWithNothingSelectsTheFirstRow", 4, {}, char_DownArrow, 0, false, {1}},
                      ArrowCase{"UpInAnEmptyTable", 0, {}, char_UpArrow, 0, false, {}},
                      ArrowCase{"DownInAnEmptyTable", 0, {}, char_DownArrow, 0, false, {}},
                      ArrowCase{"UpMovesUp", 4, {3}, char_UpArrow, 0, false, {2}},
                      ArrowCase{"DownMovesDown", 4, {2}, char_DownArrow, 0, false, {3}},
                      ArrowCase{"UpOnRowOneStays", 4, {1}, char_UpArrow, 0, false, {1}},
                      ArrowCase{"DownOnTheLastRowStays", 4, {4}, char_DownArrow, 0, false, {4}},
                      ArrowCase{"ShiftAddsWithAMultiSelector", 4, {2}, char_DownArrow, kShift, true, {2, 3}},
                      ArrowCase{"ShiftUpAddsAboveTheFirst", 4, {2, 3}, char_UpArrow, kShift, true, {1, 2, 3}},
                      ArrowCase{"DownFromTheLastSelected", 4, {1, 2}, char_DownArrow, 0, true, {3}},
                      ArrowCase{"ShiftStillMovesTheSingleSelection", 4, {2}, char_DownArrow, kShift, false, {3}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(PaneTableTest, TypingSelectsByCellTextIgnoringCase) {
    MakeTable(4);
    FillTexts({"Alpha", "beta", "Bass", "gamma"});
    struct Case {
        const char* typed;
        std::vector<TableIndexT> selected;
    };
    // "b" takes row 2, the first text in row order that begins with it, although Bass sorts before
    // beta. The cases share one table, so each starts from the last one's selection: "et" begins
    // no text, and row 4, left by "G", is still selected.
    const Case cases[] = {{"b", {2}}, {"BA", {3}}, {"G", {4}}, {"et", {4}}, {"alp", {1}}};
    for (const Case& c : cases) {
        table->DoStringSelection(c.typed, static_cast<unsigned>(std::strlen(c.typed)));
        EXPECT_EQ(SelectedRows(), c.selected) << c.typed;
    }
}

TEST_F(PaneTableTest, TypingFallsBackToTheCellData) {
    MakeTable(3);
    table->SetCellPane(STableCell(1, 1), new TextCell("Alpha"));
    const char data[4] = {'Z', 'u', 'l', 'u'};
    // Row 3 has no pane, only four raw bytes without a terminator, so its size must come from the
    // cell data. Row 2 has neither and must be passed over.
    table->SetCellData(STableCell(3, 1), data, sizeof data);
    table->DoStringSelection("Zu", 2);
    EXPECT_EQ(SelectedRows(), std::vector<TableIndexT>{3});
}

TEST_F(PaneTableTest, ClickSelectsTheCellThenOperatesItsControl) {
    MakeTable(3);
    Ear tableEar;
    table->AddListener(&tableEar);
    auto* control = new CTransparentCtrl(SPaneInfo{0, 120, 20}, 880, CTransparentCtrl::kRespondAtOnce);
    table->SetCellPane(STableCell(2, 1), control);
    Ear controlEar;
    control->AddListener(&controlEar);
    // The table starts at v 10 and rows are 20 high, so row 2 covers v 30 to 49 and 35 falls
    // inside it.
    pptest::ClickAt(window, 20, 35);  // inside row 2
    EXPECT_EQ(SelectedRows(), std::vector<TableIndexT>{2});
    ASSERT_EQ(tableEar.heard.size(), 1u);
    EXPECT_EQ(tableEar.heard[0].first, kCellClicked);
    EXPECT_EQ(tableEar.heard[0].second, table);
    EXPECT_EQ(controlEar.Messages(), std::vector<MessageT>{880});
    // The click also makes the table the target, so keys typed next go to it.
    EXPECT_TRUE(table->IsTarget());
}

TEST_F(PaneTableTest, HighlightFlagZeroDrawsNoHighlightButStillReportsClicks) {
    for (SInt16 flag : {SInt16{1}, SInt16{0}}) {
        MakeTable(2, flag);
        table->SetCellPane(STableCell(2, 1), new GreyCell);
        Ear ear;
        table->AddListener(&ear);
        pptest::ClickAt(window, 20, 15);
        EXPECT_EQ(SelectedRows(), std::vector<TableIndexT>{1}) << flag;
        EXPECT_EQ(ear.heard.size(), 1u) << flag;
        const QImage port = Render(window);
        // The selected cell's white turns to the highlight colour, or stays white; the grey cell pane below it
        // is drawn either way.
        EXPECT_EQ(Pixel(port, 20, 15), flag != 0 ? 0xB5D5FFu : 0xFFFFFFu);
        EXPECT_EQ(Pixel(port, 20, 35), 0xC0C0C0u);
        // The ear ends with this pass, and the next pass makes a new table at the same place, so
        // both are taken away here.
        table->RemoveListener(&ear);
        delete table;
        LCommander::SwitchTarget(nullptr);
    }
}

TEST_F(PaneTableTest, CustomCellsHighlightThemselves) {
    MakeTable(2);
    auto* cell = new TextCell("Alpha");
    table->SetCellPane(STableCell(1, 1), cell);
    table->SelectCell(STableCell(1, 1));
    Render(window);
    ASSERT_FALSE(cell->hilites.empty());
    // The second value is the hilite flag; rendering the selected cell must have passed true last.
    EXPECT_TRUE(cell->hilites.back().second);
}

TEST_F(PaneTableTest, FocusRingFollowsTheTargetUnlessRemoved) {
    // Inside a view, so that the ring surrounds that view.
    auto* holder = new LView(In(9, 10, 10, 140, 120), SViewInfo{});
    LDataStream data;
    WritePaneInfo(data, PaneInfoAt(1, 0, 0, 120, 100));
    WriteViewInfo(data, SViewInfo{});
    data << UInt32{120} << UInt32{20} << SInt32{0} << SInt16{1} << UInt32{0};
    data.SetMarker(0, streamFrom_Start);
    LPane::SetDefaultView(holder);
    table = new CPaneTable(&data);
    LPane::SetDefaultView(nullptr);
    LFocusBox* box = table->GetFocusBox();
    ASSERT_NE(box, nullptr);
    // The ring lies around the holder, so the box belongs to the holder's superview and not to the
    // holder.
    EXPECT_EQ(box->GetSuperView(), window);
    EXPECT_FALSE(box->IsVisible());
    LCommander::SwitchTarget(table);
    EXPECT_TRUE(box->IsVisible());
    LCommander::SwitchTarget(window);
    EXPECT_FALSE(box->IsVisible());

    // Removing the box must also stop the ring from being drawn: the two renderings, without and
    // with the table as target, are compared pixel for pixel.
    table->SetFocusBox(nullptr);
    EXPECT_EQ(table->GetFocusBox(), nullptr);
    const QImage before = Render(window);
    LCommander::SwitchTarget(table);
    const QImage after = Render(window);
    EXPECT_EQ(before, after);  // no ring
}

}  // namespace
