// Tables: clicks select through the selector (single, multi with its anchor, whole rows), the helpers follow rows
// and columns that come and go, cells scroll into the frame, panes stay in their cells, and the selection is
// highlighted actively or inactively.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QImage>

#include "LMarqueeTask.h"
#include "LTableGeometry.h"
#include "LTableSelector.h"
#include "LTableStorage.h"
#include "LOutlineTable.h"
#include "LScrollerView.h"
#include "LTableView.h"
#include "PPobLayout.h"
#include "UReanimator.h"
#include "PPTestSupport.h"
#include "QDRegions.h"
#include "TarnQuickDrawQt.h"
#include "UMouseTracking.h"

namespace {

// The table's corner in the port and the cell size, from which the expected positions are worked
// out. Unscrolled, cell (2, 3) starts at h 10 + 2 * 40 = 90 and v 10 + 16 = 26.
constexpr SInt16 kLeft = 10;
constexpr SInt16 kTop = 10;
constexpr UInt16 kColWidth = 40;
constexpr UInt16 kRowHeight = 16;

using Cells = std::set<std::pair<TableIndexT, TableIndexT>>;

// Counts the changes the selectors report.
class CountingTable : public LTableView {
public:
    using LTableView::LTableView;
    void SelectionChanged() override { ++changes; }
    void ClickCell(const STableCell& cell, const SMouseDownEvent&) override { clicked.push_back(cell); }
    void UnselectCell(const STableCell& cell) override {
        unselected.push_back(cell);
        // The base class does the actual unselecting; without this call the cell would be reported
        // but stay selected.
        LTableView::UnselectCell(cell);
    }
    int changes = 0;
    std::vector<STableCell> clicked;
    std::vector<STableCell> unselected;
};

// Three columns and five rows take 120 x 80 of a 200 x 100 frame, which leaves empty space to
// click below the rows. No selector is set here, so a test that needs more than one selected cell
// must install its own.
class TableTest : public pptest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        table = new CountingTable(In(1, kLeft, kTop, 200, 100), SViewInfo{});
        table->SetTableGeometry(new LTableMultiGeometry(table, kColWidth, kRowHeight));
        table->InsertCols(3, 0);
        table->InsertRows(5, 0);
    }
    // A press in the middle of the cell.
    void Click(TableIndexT row, TableIndexT col, EventModifiers modifiers = 0) {
        // Takes the scroll position off, so a cell is pressed where it now shows: cell (3, 1) has
        // its middle at v 50, or 34 after scrolling by 16. The cell must be inside the frame for
        // the press to reach it.
        SPoint32 scroll;
        table->GetScrollPosition(scroll);
        // Cells count from 1 and offsets from 0. The offsets are signed, as taking off the scroll
        // position can give a negative result.
        const auto c = static_cast<SInt32>(col - 1);
        const auto r = static_cast<SInt32>(row - 1);
        pptest::ClickAt(window, static_cast<SInt16>(kLeft + c * kColWidth + kColWidth / 2 - scroll.h),
                        static_cast<SInt16>(kTop + r * kRowHeight + kRowHeight / 2 - scroll.v), modifiers);
    }
    Cells Selected() const {
        Cells cells;
        // A default cell is the null cell, which starts the walk; each call then moves on to the
        // next selected one. Collecting into a set makes the comparison independent of the order.
        STableCell cell;
        while (table->GetNextSelectedCell(cell)) {
            cells.insert({cell.row, cell.col});
        }
        return cells;
    }
    CountingTable* table = nullptr;
};

struct ClickStep {
    TableIndexT row;
    TableIndexT col;
    EventModifiers modifiers;
};

struct SelectCase {
    const char* name;
    bool rows;  // whole-row selector
    std::vector<ClickStep> clicks;
    Cells expected;
};

class MultiSelectorCases : public TableTest, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(MultiSelectorCases, ClicksSelectAsTheModifiersSay) {
    const SelectCase& c = GetParam();
    // The selector is chosen per case, before the first click, and replaces the table's default
    // one.
    if (c.rows) {
        table->SetTableSelector(new LOutlineRowSelector(table));
    } else {
        table->SetTableSelector(new LTableMultiSelector(table));
    }
    for (const ClickStep& step : c.clicks) {
        Click(step.row, step.col, step.modifiers);
    }
    EXPECT_EQ(Selected(), c.expected);
}

// Each case lists its clicks and the selection left at the end. In ShiftAgainKeepsTheAnchor, the
// click on row 3 sets the anchor and shift on row 5 selects 3 to 5. Shift on row 1 then selects 1
// to 3: the block is built anew from the anchor, and rows 4 and 5 drop out. In RowsCommandToggles,
// the last click hits another column than the first one did and still turns the whole of row 1
// off.
const SelectCase kSelectCases[] = {
    {"PlainClickSelectsOneCell", false, {{2, 2, 0}}, {{2, 2}}},
    {"PlainClickReplacesTheSelection", false, {{2, 2, 0}, {4, 1, 0}}, {{4, 1}}},
    {"ShiftExtendsABlockFromTheAnchor", false, {{2, 1, 0}, {4, 2, shiftKey}},
     {{2, 1}, {2, 2}, {3, 1}, {3, 2}, {4, 1}, {4, 2}}},
    {"ShiftAgainKeepsTheAnchor", false, {{3, 1, 0}, {5, 1, shiftKey}, {1, 1, shiftKey}}, {{1, 1}, {2, 1}, {3, 1}}},
    {"CommandAddsACell", false, {{1, 1, 0}, {3, 3, cmdKey}}, {{1, 1}, {3, 3}}},
    {"CommandTogglesASelectedCellOff", false, {{1, 1, 0}, {3, 3, cmdKey}, {1, 1, cmdKey}}, {{3, 3}}},
    {"RowsSelectEveryCellOfTheRow", true, {{2, 3, 0}}, {{2, 1}, {2, 2}, {2, 3}}},
    {"RowsShiftExtendsRowByRow", true, {{2, 3, 0}, {4, 1, shiftKey}},
     {{2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}, {4, 1}, {4, 2}, {4, 3}}},
    {"RowsCommandToggles", true, {{1, 2, 0}, {3, 2, cmdKey}, {1, 3, cmdKey}}, {{3, 1}, {3, 2}, {3, 3}}},
};

INSTANTIATE_TEST_SUITE_P(Clicks, MultiSelectorCases, ::testing::ValuesIn(kSelectCases),
                         [](const ::testing::TestParamInfo<SelectCase>& param) {
                             // The name becomes part of the test's name, so it must be unique and
                             // hold only letters, digits and underscores.
                             return std::string(param.param.name);
                         });

TEST_F(TableTest, SingleSelectorKeepsOneCellWhateverTheModifiers) {
    Click(1, 1);
    Click(3, 2, shiftKey);
    Click(4, 3, cmdKey);
    EXPECT_EQ(Selected(), (Cells{{4, 3}}));
    EXPECT_EQ(table->GetFirstSelectedCell(), STableCell(4, 3));
    // Selecting everything cannot be met by a selector that holds one cell, so the selection stays
    // as it was.
    table->SelectAllCells();
    EXPECT_EQ(Selected(), (Cells{{4, 3}}));
    EXPECT_EQ(table->clicked, (std::vector<STableCell>{{1, 1}, {3, 2}, {4, 3}}));
}

TEST_F(TableTest, CommandClickUnselectsThroughTheTableAndTheHiliteRegionCoversTheSelection) {
    table->SetTableSelector(new LTableMultiSelector(table));
    Click(1, 1);
    Click(2, 3, cmdKey);
    // The second command-click on (1, 1) toggles it off and goes through the table's UnselectCell,
    // which is how the override gets to record it. Only (2, 3) is left, and with three clicks
    // there are three changes.
    Click(1, 1, cmdKey);
    EXPECT_EQ(table->unselected, (std::vector<STableCell>{{1, 1}})) << "a table that reports unselected cells hears it";
    EXPECT_EQ(table->changes, 3);
    RgnHandle region = NewRgn();
    // The region is in port coordinates: cell (2, 3) gives left 90, top 26, right 130, bottom 42.
    // The test allocated the region, so it disposes of it once the bounds are read.
    table->GetHiliteRgn(region);
    Rect bounds;
    GetRegionBounds(region, &bounds);
    DisposeRgn(region);
    EXPECT_EQ(bounds.left, kLeft + 2 * kColWidth);
    EXPECT_EQ(bounds.top, kTop + kRowHeight);
    EXPECT_EQ(bounds.right, kLeft + 3 * kColWidth);
    EXPECT_EQ(bounds.bottom, kTop + 2 * kRowHeight);
}

TEST_F(TableTest, ClickBelowTheLastRowSelectsNothing) {
    // The point is at v 94, which is still inside the table's frame (down to 110) but past the
    // fifth row, which ends at 90.
    pptest::ClickAt(window, kLeft + 5, kTop + 5 * kRowHeight + 4);
    EXPECT_TRUE(table->GetFirstSelectedCell().IsNullCell());
    EXPECT_TRUE(table->clicked.empty());
}

TEST_F(TableTest, DelayedSelectKeepsASelectedBlockForADrag) {
    table->SetTableSelector(new LTableMultiSelector(table));
    table->SelectCell({1, 1});
    table->SelectCell({2, 1});
    SMouseDownEvent event{};
    // With delaySelect, a press on a selected cell leaves the block alone, so that a drag can take
    // all of it. A press on the unselected cell (3, 1) has nothing to keep and replaces the block
    // at once.
    event.delaySelect = true;
    EXPECT_TRUE(table->ClickSelect({2, 1}, event));
    EXPECT_EQ(Selected(), (Cells{{1, 1}, {2, 1}}));
    table->ClickSelect({3, 1}, event);
    EXPECT_EQ(Selected(), (Cells{{3, 1}}));
}

TEST_F(TableTest, SelectionFollowsRowsInsertedAndRemovedAbove) {
    table->SetTableSelector(new LTableMultiSelector(table));
    table->SelectCell({3, 2});
    // The count comes first, then the row to insert after. Two rows after row 1 push the selection
    // from row 3 to 5, and one column before the first pushes it from 2 to 3. Removing row 5 then
    // takes the selected cell away, leaving 5 + 2 - 1 = 6 rows.
    table->InsertRows(2, 1);
    EXPECT_EQ(Selected(), (Cells{{5, 2}}));
    table->InsertCols(1, 0);
    EXPECT_EQ(Selected(), (Cells{{5, 3}}));
    table->RemoveRows(1, 5);
    EXPECT_TRUE(Selected().empty());
    TableIndexT rows = 0;
    TableIndexT cols = 0;
    table->GetTableSize(rows, cols);
    EXPECT_EQ(rows, 6u);
    EXPECT_EQ(cols, 4u);
    SDimension32 image;
    table->GetImageSize(image);
    EXPECT_EQ(image.width, 4 * kColWidth);
    EXPECT_EQ(image.height, 6 * kRowHeight);
}

TEST_F(TableTest, GetNextCellWalksRowsLeftToRight) {
    // Removes rows 1 to 3, so two rows of three cells remain to be walked.
    table->RemoveRows(3, 1);
    std::vector<STableCell> walk;
    STableCell cell;
    while (table->GetNextCell(cell)) {
        walk.push_back(cell);
    }
    EXPECT_EQ(walk, (std::vector<STableCell>{{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}}));
    table->RemoveAllRows(true);
    // The walk must start from the null cell again; in a table without rows the first step already
    // fails.
    cell = {};
    EXPECT_FALSE(table->GetNextCell(cell));
}

TEST_F(TableTest, ColumnWidthsAndRowHeightsPlaceTheCells) {
    // The width comes first, then the first and last column it applies to; SetRowHeight takes its
    // arguments the same way. Cell (3, 3) so starts at h 40 + 70 = 110 and v 30 + 30 = 60.
    table->SetColWidth(70, 2, 2);
    table->SetRowHeight(30, 1, 2);
    SInt32 left = 0;
    SInt32 top = 0;
    SInt32 right = 0;
    SInt32 bottom = 0;
    table->GetImageCellBounds({3, 3}, left, top, right, bottom);
    EXPECT_EQ(left, kColWidth + 70);
    EXPECT_EQ(top, 60);
    EXPECT_EQ(right, kColWidth + 70 + kColWidth);
    EXPECT_EQ(bottom, 60 + kRowHeight);
    STableCell hit;
    // (109, 59) is the last pixel of cell (2, 2), as a cell's right and bottom edges belong to its
    // neighbours.
    EXPECT_TRUE(table->GetCellHitBy({kColWidth + 69, 59}, hit));
    EXPECT_EQ(hit, STableCell(2, 2));
}

TEST_F(TableTest, ScrollCellIntoFrameScrollsTheLeastThatShowsTheCell) {
    table->InsertRows(10, 5);  // 15 rows of 16 in a 100-pixel frame
    SPoint32 position;
    // Row 12 ends at 12 * 16 = 192, so the least scrolling that shows it is 192 - 100 = 92. Rows 7
    // to 12 then show in full, which is why row 10 needs none. Row 2 lies above the frame and is
    // brought to its top edge, at 16.
    table->ScrollCellIntoFrame({12, 1});
    table->GetScrollPosition(position);
    EXPECT_EQ(position.v, 12 * kRowHeight - 100);
    table->ScrollCellIntoFrame({10, 1});  // already shown: no scrolling
    table->GetScrollPosition(position);
    EXPECT_EQ(position.v, 12 * kRowHeight - 100);
    table->ScrollCellIntoFrame({2, 1});
    table->GetScrollPosition(position);
    EXPECT_EQ(position.v, kRowHeight);
    Click(3, 1);  // clicks find cells in the scrolled image
    EXPECT_EQ(table->GetFirstSelectedCell(), STableCell(3, 1));
}

TEST_F(TableTest, HostedPanesStayInTheirCellsAndGoWithThem) {
    auto* geometry = new LTablePaneHostingGeometry(table, kColWidth, kRowHeight);
    table->SetTableGeometry(geometry);
    auto* pane = new LPane(PaneInfoAt(7, 0, 0, 30, 10));
    // The pane has to be a sub pane of the table before the geometry can place it in a cell.
    pane->PutInside(table);
    geometry->SetCellPane({2, 2}, pane);
    // A row inserted at the top moves cell (2, 2) to (3, 2), and the pane moves along: its top
    // becomes 10 + 2 * 16 = 42, its left stays 10 + 40 = 50.
    table->InsertRows(1, 0);
    EXPECT_EQ(geometry->GetCellPane({3, 2}), pane);
    EXPECT_EQ(geometry->GetCellPane({2, 2}), nullptr);
    Rect frame;
    pane->CalcPortFrameRect(frame);
    EXPECT_EQ(frame.left, kLeft + kColWidth);
    EXPECT_EQ(frame.top, kTop + 2 * kRowHeight);
    // Removing the row takes its pane out of the table too, so the pointer is not used after this.
    table->RemoveRows(1, 3);
    EXPECT_EQ(table->FindPaneByID(7), nullptr);
}

TEST_F(TableTest, ArrayStorageKeepsBytesPerCellAndFindsThem) {
    // Each cell holds four bytes, and the texts below are exactly that long, without a terminating
    // zero.
    table->SetTableStorage(new LTableArrayStorage(table, 4));
    table->SetCellData({2, 3}, "abcd", 4);
    table->InsertRows(1, 0, "zzzz", 4);
    char data[4] = {};
    // Goes in as the room in the buffer and comes back as the number of bytes in the cell.
    UInt32 size = sizeof data;
    table->GetCellData({3, 3}, data, size);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(std::string(data, 4), "abcd");
    STableCell found;
    // The first bytes of a cell are enough for a match, but five bytes can match no cell of four.
    // The second search gives (1, 1) although found still holds (3, 3) from the first.
    EXPECT_TRUE(table->FindCellData(found, "ab", 2));
    EXPECT_EQ(found, STableCell(3, 3));
    EXPECT_TRUE(table->FindCellData(found, "zz", 2));
    EXPECT_EQ(found, STableCell(1, 1));
    EXPECT_FALSE(table->FindCellData(found, "abcde", 5));
}

// The highlight is what shows the selection: active fills the cell, inactive frames it.
TEST_F(TableTest, SelectionHighlightsActivelyOrInactively) {
    table->SelectCell({2, 2});
    window->UpdatePort();
    const QImage& active = TarnQDPortImage(window->GetMacPort());
    // The middle of cell (2, 2), at (70, 34). One row height lower is the middle of (3, 2), which
    // is not selected and serves for comparison.
    const int h = kLeft + kColWidth + kColWidth / 2;
    const int v = kTop + kRowHeight + kRowHeight / 2;
    // The colours are taken as values now, because the next UpdatePort draws into the same port.
    const QRgb inside = active.pixel(h, v);
    const QRgb otherCell = active.pixel(h, v + kRowHeight);
    EXPECT_NE(inside, otherCell);
    table->Deactivate();
    window->UpdatePort();
    const QImage& inactive = TarnQDPortImage(window->GetMacPort());
    EXPECT_EQ(inactive.pixel(h, v), inactive.pixel(h, v + kRowHeight)) << "inactive: the cell is not filled";
    EXPECT_NE(inactive.pixel(kLeft + kColWidth, v), inactive.pixel(h, v)) << "inactive: the cell is framed";
}

}  // namespace

namespace {

// A selector that drags a marquee, as an application's block selector does.
class MarqueeSelector : public LTableMultiSelector {
public:
    using LTableMultiSelector::LTableMultiSelector;
    bool DragSelect(const STableCell&, const SMouseDownEvent& event) override {
        // The regions have to be in place before the task runs on this selector, and are cleared
        // only when it is done. The rectangle is copied out first, as the task ends with this
        // method.
        SetMarqueeRegions(NewRgn(), NewRgn(), NewRgn());
        LMarqueeTask task(*this, event);
        task.DoMarquee();
        marquee = task.GetMarqueeRect();
        ClearMarqueeRegions();
        return true;
    }
    Rect marquee = {0, 0, 0, 0};
};

TEST_F(TableTest, DraggingAcrossCellsSelectsTheBlock) {
    table->SetTableSelector(new LTableMultiSelector(table));
    table->SetUseDragSelect(true);
    // A Point holds v first. Here v is 62 and h 54, which is 52 and 44 inside the table: row 52 /
    // 16 + 1 = 4, column 44 / 40 + 1 = 2.
    Point over = {kTop + 3 * kRowHeight + 4, kLeft + kColWidth + 4};  // cell (4, 2)
    window->PortToGlobalPoint(over);
    // The drag is tracked inside the Click call, so the mouse position must be queued before it.
    TarnPPQueueMouse(over, true);
    Click(2, 1);
    EXPECT_EQ(Selected(), (Cells{{2, 1}, {2, 2}, {3, 1}, {3, 2}, {4, 1}, {4, 2}}));
}

TEST_F(TableTest, MarqueeSelectsTheCellsItCoversAndLeavesNoTrace) {
    auto* selector = new MarqueeSelector(table);
    table->SetTableSelector(selector);
    table->SetUseDragSelect(true);
    window->UpdatePort();
    // A deep copy, as the port's own image changes when the marquee is drawn.
    const QImage before = TarnQDPortImage(window->GetMacPort()).copy();
    Point corner = {kTop + 2 * kRowHeight + 2, kLeft + 2 * kColWidth + 2};  // in cell (3, 3)
    window->PortToGlobalPoint(corner);
    TarnPPQueueMouse(corner, true);
    TarnPPQueueMouse(corner, true);
    Click(1, 2);  // the press in cell (1, 2) selects it, then the marquee runs
    EXPECT_EQ(Selected(), (Cells{{1, 2}, {1, 3}, {2, 2}, {2, 3}, {3, 2}, {3, 3}}));
    // The rectangle is in image coordinates. The press in the middle of column 2 gives left 40 +
    // 20 = 60. The corner is at v 34 in the image, and the bottom edge lies one past it, at 35.
    EXPECT_EQ(selector->marquee.left, kColWidth + kColWidth / 2);
    EXPECT_EQ(selector->marquee.bottom, 2 * kRowHeight + 3);
    // Selecting only asks for a redraw; the marquee drew straight into the port and must have erased itself.
    EXPECT_TRUE(TarnQDPortImage(window->GetMacPort()) == before) << "the marquee's outline was erased";
}

}  // namespace

namespace {

// A table that draws its own highlight records each call instead.
class CustomHiliteTable : public LTableView {
public:
    using LTableView::LTableView;
    std::vector<std::string> calls;

protected:
    void HiliteCellActively(const STableCell& cell, bool hilite) override { Note("active", cell, hilite); }
    void HiliteCellInactively(const STableCell& cell, bool hilite) override { Note("inactive", cell, hilite); }

private:
    void Note(const char* how, const STableCell& cell, bool hilite) {
        calls.push_back(std::string(how) + " " + std::to_string(cell.row) + "," + std::to_string(cell.col) +
                        (hilite ? " on" : " off"));
    }
};

TEST_F(TableTest, CustomHighlightIsDrawnByTheTableForEachChangeAndEachDraw) {
    // Placed below the fixture's table, which ends at v 110, so the two do not overlap in the
    // window.
    auto* custom = new CustomHiliteTable(In(5, 10, 120, 120, 48), SViewInfo{});
    // Must be on before the first selection, or that change would not come to the overrides.
    custom->SetCustomHilite(true);
    custom->InsertCols(1, 0);
    custom->InsertRows(3, 0);
    custom->SelectCell({1, 1});
    // The default selector keeps one cell, so the old one is switched off before the new one is
    // switched on, and both calls show up in that order.
    custom->SelectCell({3, 1});
    EXPECT_EQ(custom->calls, (std::vector<std::string>{"active 1,1 on", "active 1,1 off", "active 3,1 on"}));
    custom->calls.clear();
    // Deactivating and redrawing together give a single call, for the selected cell only and in
    // the inactive style.
    custom->Deactivate();
    window->UpdatePort();
    EXPECT_EQ(custom->calls, (std::vector<std::string>{"inactive 3,1 on"}));
}

void tableLayout(PPobLayout& l) {
    l.View(PaneInfoAt(1, 0, 0, 300, 200));
    l.BeginSubs();
    l.TableView(PaneInfoAt(2, 0, 0, 100, 100));
    l.OutlineTable(PaneInfoAt(3, 100, 0, 100, 100));
    // The -1 stands in the vertical bar's place this time, so only a horizontal bar is made. The
    // class id at the end asks for an LScroller, and no view is named for it to scroll.
    l.ScrollerView(PaneInfoAt(4, 200, 0, 100, 100), SViewInfo{}, 0, 0, -1, 0, PaneIDT_Undefined, true, 16,
                   LScroller::class_ID);
    l.EndSubs();
}

TEST_F(TableTest, LayoutsMakeTablesOutlinesAndScrollers) {
    UReanimator::RegisterLayout(4701, &tableLayout);
    auto* made = UReanimator::CreateView<LView>(4701, window, window);
    ASSERT_NE(made, nullptr);
    auto* plain = dynamic_cast<LTableView*>(made->FindPaneByID(2));
    ASSERT_NE(plain, nullptr);
    // The layout sets no selector, so these are the defaults: one cell for a plain table, whole
    // rows for an outline.
    EXPECT_NE(dynamic_cast<LTableSingleSelector*>(plain->GetTableSelector()), nullptr);
    auto* outline = dynamic_cast<LOutlineTable*>(made->FindPaneByID(3));
    ASSERT_NE(outline, nullptr);
    EXPECT_NE(dynamic_cast<LOutlineRowSelector*>(outline->GetTableSelector()), nullptr);
    auto* scroller = dynamic_cast<LScroller*>(made->FindPaneByID(4));
    ASSERT_NE(scroller, nullptr);
    EXPECT_EQ(scroller->GetVerticalBar(), nullptr);
    EXPECT_NE(scroller->GetHorizontalBar(), nullptr);
}

}  // namespace
