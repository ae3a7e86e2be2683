// Row selectors: one row at a time, a row only when not yet selected, and one contiguous block grown from its
// anchor, over an outline table of six rows.
#include <string>
#include <vector>

#include "CRowSelectors.h"
#include "LOutlineTable.h"
#include "LTableGeometry.h"
#include "PPTestSupport.h"

namespace {

// Counts how often a row's first cell was highlighted.
class CountingTable : public LOutlineTable {
public:
    explicit CountingTable(const SPaneInfo& pane) : LOutlineTable(pane, SViewInfo{}) {}
    // A row is highlighted cell by cell, so only column 1 is counted and each row adds one.
    // Switching the highlight off does not count, and the call is passed on so that the table
    // still draws.
    void HiliteCell(const STableCell& cell, bool hilite) override {
        if (hilite && cell.col == 1) {
            ++hilites;
        }
        LOutlineTable::HiliteCell(cell, hilite);
    }
    int hilites = 0;
};

class RowSelectorsTest : public pptest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        table = new CountingTable(In(1, 10, 10, 200, 120));
        // The geometry has to be in place before columns and rows are inserted, since it holds
        // their sizes. Two columns of 100 and six rows of 16 fit the 200 x 120 frame.
        table->SetTableGeometry(new LTableMultiGeometry(table, 100, 16));
        table->InsertCols(2, 0);
        LOutlineItem* after = nullptr;
        for (int i = 0; i < 6; ++i) {
            auto* item = new LEditableOutlineItem;
            // A null parent makes each item a top-level row, and inserting it after the previous
            // one keeps rows 1 to 6 in order.
            table->InsertItem(item, nullptr, after);
            after = item;
        }
    }
    // Puts the selector under test into the table and returns it with its own type, so that a test
    // can also call methods such as GetAnchorCell.
    template <class Selector>
    Selector* Use() {
        auto* selector = new Selector(table);
        table->SetTableSelector(selector);
        return selector;
    }
    std::vector<TableIndexT> Selected() const {
        std::vector<TableIndexT> rows;
        for (TableIndexT row = 1; row <= 6; ++row) {
            // Asks about column 2, although the tests mostly select in column 1: a row selector
            // has to select the whole row, whichever cell was named.
            if (table->CellIsSelected(STableCell(row, 2))) {
                rows.push_back(row);
            }
        }
        return rows;
    }
    CountingTable* table = nullptr;
};

using Rows = std::vector<TableIndexT>;

TEST_F(RowSelectorsTest, SingleRowSelectorKeepsOneRowAndIgnoresSelectAllAndDrags) {
    auto* selector = Use<COutlineSingleRowSelector>();
    table->SelectCell(STableCell(2, 2));
    table->SelectCell(STableCell(4, 1));
    EXPECT_EQ(Selected(), Rows{4});
    table->SelectAllCells();
    EXPECT_EQ(Selected(), Rows{4});
    // The drag is reported as handled but changes nothing.
    EXPECT_TRUE(selector->DragSelect(STableCell(5, 1), SMouseDownEvent{}));
    EXPECT_EQ(Selected(), Rows{4});
}

TEST_F(RowSelectorsTest, TableSingleRowSelectorSelectsOnlyWhatIsNotSelected) {
    Use<CTableSingleRowSelector>();
    table->SelectCell(STableCell(3, 2));
    // The count is taken after the first selection, so only a repeated highlight of row 3 could
    // raise it.
    const int hilites = table->hilites;
    table->SelectCell(STableCell(3, 1));
    EXPECT_EQ(table->hilites, hilites) << "an already selected row is not highlighted again";
    table->SelectCell(STableCell(5, 1));
    EXPECT_EQ(Selected(), (Rows{3, 5})) << "it unselects nothing by itself";
    // The table has six rows; a cell outside them is ignored and leaves the selection alone.
    table->SelectCell(STableCell(9, 1));
    EXPECT_EQ(Selected(), (Rows{3, 5}));
}

TEST_F(RowSelectorsTest, BlockSelectorExtendsDownFromTheFirstSelectedRow) {
    Use<COutlineBlockRowSelector>();
    table->SelectCell(STableCell(2, 1));
    table->SelectCell(STableCell(3, 1));
    // Row 4 was never named: the block is filled from its first row, 2, down to the new row, 5.
    table->SelectCell(STableCell(5, 1));
    EXPECT_EQ(Selected(), (Rows{2, 3, 4, 5}));
}

TEST_F(RowSelectorsTest, BlockSelectorExtendsUpToTheBlocksLastRow) {
    Use<COutlineBlockRowSelector>();
    table->SelectCell(STableCell(5, 1));
    table->SelectCell(STableCell(4, 1));
    // Choosing a row above the block keeps the last row, 5, as the far end, so row 3 is filled in
    // as well.
    table->SelectCell(STableCell(2, 1));
    EXPECT_EQ(Selected(), (Rows{2, 3, 4, 5}));
}

TEST_F(RowSelectorsTest, UnselectingAboveTheAnchorTakesTheRowsDownToIt) {
    auto* selector = Use<COutlineBlockRowSelector>();
    table->SelectCell(STableCell(1, 1));
    table->SelectCell(STableCell(5, 1));
    // The anchor is the row selected last, here the lower end of the block 1 to 5.
    ASSERT_EQ(selector->GetAnchorCell().row, 5u);
    // Row 3 lies above the anchor at 5, so rows 3 to 5 go together. Removing row 3 alone would
    // leave two blocks, 1 to 2 and 4 to 5.
    table->UnselectCell(STableCell(3, 1));
    EXPECT_EQ(Selected(), (Rows{1, 2}));
    EXPECT_EQ(selector->GetAnchorCell().row, 1u) << "the anchor moves to the first selected row";
}

TEST_F(RowSelectorsTest, UnselectingBelowTheAnchorTakesTheRestOfTheBlockSoOneBlockStays) {
    auto* selector = Use<COutlineBlockRowSelector>();
    table->SelectCell(STableCell(5, 1));
    table->SelectCell(STableCell(2, 1));
    ASSERT_EQ(selector->GetAnchorCell().row, 2u);
    // The anchor is at 2 this time, so row 4 lies below it and takes row 5 with it. The anchor's
    // row is not touched.
    table->UnselectCell(STableCell(4, 1));
    EXPECT_EQ(Selected(), (Rows{2, 3}));
    table->UnselectCell(STableCell(2, 1));
    EXPECT_EQ(Selected(), (Rows{3})) << "the anchor's own row goes alone";
}

}  // namespace
