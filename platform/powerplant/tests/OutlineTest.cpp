// Outline tables: items under parents get rows in insertion order and go with their parent; the keyboard moves the
// selection and scrolls it into view, and typing selects the row whose text begins with what was typed.
#include <string>
#include <vector>

#include "LNavigableTable.h"
#include "LOutlineKeySelector.h"
#include "LOutlineTable.h"
#include "LTableGeometry.h"
#include "LTableSelector.h"
#include "PPTestSupport.h"
#include "PlatformClock.h"
#include "TarnQuickDrawQt.h"

#include <QImage>

namespace {

using pptest::KeyEvent;

// An outline row with a fixed text that counts its own destruction. The counter is not owned and
// must outlive the item; with a null pointer, the default, nothing is counted.
class TextItem : public LEditableOutlineItem {
public:
    explicit TextItem(std::string text, int* deleted = nullptr) : mText(std::move(text)), mDeleted(deleted) {}
    ~TextItem() override {
        if (mDeleted != nullptr) {
            ++*mDeleted;
        }
    }
    const std::string& Text() const { return mText; }

protected:
    void GetDrawContentsSelf(const STableCell& cell, SOutlineDrawContents& contents) override {
        const std::string text = cell.col == 1 ? mText : mText + " " + std::to_string(cell.col);
        // Pascal string: the length goes in byte 0 and the characters follow without a terminator,
        // so a text may have at most 255 characters. Item "b" gives length 1 in column 1; in
        // column 2 it gives "b 2", length 3.
        contents.outTextString[0] = static_cast<UInt8>(text.size());
        std::copy(text.begin(), text.end(), contents.outTextString + 1);
    }

private:
    std::string mText;
    int* mDeleted;
};

// Adds only a place in the chain of commanders: the keys themselves are handled by the two base
// classes, and those they leave go on to the super commander.
class KeyTable : public LOutlineTable, public LNavigableTable {
public:
    KeyTable(const SPaneInfo& pane, LCommander* super) : LOutlineTable(pane, SViewInfo{}) {
        SetSuperCommander(super);
    }
};

class OutlineTest : public pptest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Rows are 16 high in a frame of 64, so row 5 is the first that needs scrolling; the two
        // columns of 100 fill the width of 200.
        table = new KeyTable(In(1, 10, 10, 200, 64), window);  // four rows show
        table->SetTableGeometry(new LTableMultiGeometry(table, 100, 16));
        table->InsertCols(2, 0);
    }
    // Reads the rows from the top, numbered from 1, so items under a collapsed parent are left
    // out. The cast holds only while every item in the table is a TextItem.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        TableIndexT count = 0;
        TableIndexT cols = 0;
        table->GetTableSize(count, cols);
        for (TableIndexT row = 1; row <= count; ++row) {
            rows.push_back(static_cast<TextItem*>(table->FindItemForRow(row))->Text());
        }
        return rows;
    }
    // Without `after` the item becomes the first under its parent, or the first row of the table
    // when `parent` is null too. Each item made here shares the fixture's counter.
    TextItem* Add(const char* text, LOutlineItem* parent = nullptr, LOutlineItem* after = nullptr) {
        auto* item = new TextItem(text, &deleted);
        table->InsertItem(item, parent, after);
        return item;
    }
    // Keys go to whichever commander is the target, so a test calls SwitchTarget before its first
    // key.
    void Key(UInt8 c, EventModifiers modifiers = 0) {
        LCommander::GetTarget()->ProcessKeyPress(KeyEvent(c, modifiers));
    }
    TableIndexT SelectedRow() const { return table->GetFirstSelectedCell().row; }
    SInt32 ScrollTop() const {
        SPoint32 position;
        table->GetScrollPosition(position);
        return position.v;
    }

    KeyTable* table = nullptr;
    int deleted = 0;
};

TEST_F(OutlineTest, RowsFollowInsertionUnderParentsAndGoWithTheirParent) {
    TextItem* a = Add("a");
    TextItem* b = Add("b", nullptr, a);
    Add("first", nullptr, nullptr);  // no sibling given: the first row
    a->Expand();                     // nothing to show yet
    // The call above came while a had no sub items and left it collapsed, so these two get no rows
    // until the second Expand.
    TextItem* a1 = Add("a1", a);
    TextItem* a2 = Add("a2", a, a1);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"first", "a", "b"})) << "a collapsed parent shows no sub items";
    a->Expand();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"first", "a", "a1", "a2", "b"}));
    Add("a1x", a1);
    a1->Expand();
    // No sibling given, so a0 goes in ahead of a1 and moves it from row 3 to row 4.
    Add("a0", a);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"first", "a", "a0", "a1", "a1x", "a2", "b"}));
    EXPECT_EQ(a2->GetIndentDepth(), 1u);
    EXPECT_GT(a2->GetLeftOffset(), a->GetLeftOffset());

    // The rows now are first 1, a 2, a0 3, a1 4, a1x 5, a2 6, b 7. The selected row lies in the
    // branch about to go, so the selection must end up empty and not pass to the row that takes
    // its place.
    table->SelectCell({6, 1});  // a2
    table->RemoveItem(a);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"first", "b"}));
    EXPECT_EQ(deleted, 5) << "a and its four sub items";
    EXPECT_TRUE(table->GetFirstSelectedCell().IsNullCell());
    SDimension32 image;
    table->GetImageSize(image);
    EXPECT_EQ(image.height, 2 * 16);
    EXPECT_EQ(table->FindRowForItem(b), 2u);
}

TEST_F(OutlineTest, CollapsingRemovesTheSubRowsAndKeepsTheItems) {
    TextItem* a = Add("a");
    Add("a1", a);
    Add("b", nullptr, a);
    a->Expand();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"a", "a1", "b"}));
    a->Collapse();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(deleted, 0);
    // The collapsed a1 has no row at this point, yet it is deleted with the others: a, a1 and b
    // make three.
    table->RemoveAllItems();
    EXPECT_EQ(deleted, 3);
}

TEST_F(OutlineTest, ArrowKeysMoveTheRowSelectionAndScrollItIntoView) {
    table->AddAttachment(new LOutlineKeySelector(table, msg_AnyMessage));
    for (const char* text : {"r1", "r2", "r3", "r4", "r5", "r6"}) {
        // Each item goes in after the present last row; without a sibling each would become the
        // first row and the order would be r6 to r1.
        Add(text, nullptr, table->FindItemForRow(static_cast<TableIndexT>(Rows().size())));
    }
    LCommander::SwitchTarget(table);
    Key(char_DownArrow);
    EXPECT_EQ(SelectedRow(), 1u) << "down with nothing selected takes the first row";
    // From row 1 to row 6. The bottom of row 6 is at 96, so the frame of 64 has to scroll by 32 to
    // show it.
    for (int i = 0; i < 5; ++i) {
        Key(char_DownArrow);
    }
    EXPECT_EQ(SelectedRow(), 6u);
    EXPECT_EQ(ScrollTop(), 6 * 16 - 64) << "the last row was scrolled into the frame";
    Key(char_DownArrow);
    EXPECT_EQ(SelectedRow(), 6u) << "down on the last row stays";
    Key(char_UpArrow, shiftKey);
    STableCell cell;
    std::vector<TableIndexT> selected;
    // The loop goes cell by cell, so a row selected in both columns can come up twice in
    // succession; comparing with the last entry notes it once.
    while (table->GetNextSelectedCell(cell)) {
        if (selected.empty() || selected.back() != cell.row) {
            selected.push_back(cell.row);
        }
    }
    EXPECT_EQ(selected, (std::vector<TableIndexT>{5, 6})) << "shift adds the row above";
    // Five presses are enough from either selected row: from row 6 they end on row 1, and from row
    // 5 one is left over at the top.
    for (int i = 0; i < 5; ++i) {
        Key(char_UpArrow);
    }
    EXPECT_EQ(SelectedRow(), 1u);
    EXPECT_EQ(ScrollTop(), 0);
}

TEST_F(OutlineTest, TypingSelectsTheRowWhoseTextBeginsWithIt) {
    // Whether a key extends the typed string or starts a new one depends on the time between keys,
    // which virtual time lets the test set. No LOutlineKeySelector is attached, so matching typed
    // text does not depend on it.
    platform::VirtualTimeScope virtualTime;
    for (const char* text : {"Alpha", "Bravo", "Brick", "Charlie", "Delta", "Echo"}) {
        Add(text, nullptr, table->FindItemForRow(static_cast<TableIndexT>(Rows().size())));
    }
    LCommander::SwitchTarget(table);
    Key('b');
    EXPECT_EQ(SelectedRow(), 2u);
    Key('r');
    // "br" still fits Bravo in row 2; only "bri" singles out Brick.
    Key('i');
    EXPECT_EQ(SelectedRow(), 3u) << "characters typed together make one string";
    // Two seconds. Were the e still joined to the earlier keys, "brie" would match no row and the
    // selection would stay on row 3.
    platform::Clock::advanceUs(2'000'000);
    Key('e');
    EXPECT_EQ(SelectedRow(), 6u) << "after a pause typing starts afresh";
    EXPECT_EQ(ScrollTop(), 6 * 16 - 64);
    Key('z');
    EXPECT_EQ(SelectedRow(), 6u) << "no match keeps the selection";
}

// A plain table that is its own commander: the navigable table's arrows move a single selection.
class CellTable : public LTableView, public LNavigableTable {
public:
    explicit CellTable(const SPaneInfo& pane) : LTableView(pane, SViewInfo{}) {}
};

TEST_F(OutlineTest, NavigableTableArrowsOnEmptyAndEdgeRows) {
    auto* cells = new CellTable(In(2, 10, 100, 100, 48));
    cells->SetSuperCommander(window);
    // Columns without rows: there is no cell to select yet.
    cells->InsertCols(2, 0);
    LCommander::SwitchTarget(cells);
    Key(char_UpArrow);
    EXPECT_TRUE(cells->GetFirstSelectedCell().IsNullCell()) << "an empty table selects nothing";
    cells->InsertRows(3, 0);
    Key(char_UpArrow);
    EXPECT_EQ(cells->GetFirstSelectedCell(), STableCell(3, 1)) << "up with nothing selected takes the last row";
    Key(char_RightArrow);
    EXPECT_EQ(cells->GetFirstSelectedCell(), STableCell(3, 2));
    Key(char_DownArrow);
    EXPECT_EQ(cells->GetFirstSelectedCell(), STableCell(3, 2));
    Key(char_UpArrow, shiftKey);  // single selector: the selection still moves
    EXPECT_EQ(cells->GetFirstSelectedCell(), STableCell(2, 2));
    EXPECT_FALSE(cells->CellIsSelected({3, 2}));
    // False means that neither the table nor the window above it took the key.
    EXPECT_FALSE(LCommander::GetTarget()->ProcessKeyPress(KeyEvent(char_Tab))) << "other keys go up the chain";
}

}  // namespace

namespace {

TEST_F(OutlineTest, SideArrowsOpenAndCloseTheSelectedItemOrGoOn) {
    table->AddAttachment(new LOutlineKeySelector(table, msg_AnyMessage));
    TextItem* a = Add("a");
    Add("a1", a);
    Add("b", nullptr, a);
    LCommander::SwitchTarget(table);
    table->SelectCell({1, 1});
    Key(char_RightArrow);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"a", "a1", "b"}));
    Key(char_LeftArrow);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"a", "b"}));
    // Clearing first leaves b as the only selected row; it is row 2 again because a1's row went
    // with the collapse.
    table->UnselectAllCells();
    table->SelectCell({2, 1});
    Key(char_RightArrow);  // b has nothing to show: the key goes on to the table
    EXPECT_EQ(Rows(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(table->GetFirstSelectedCell(), STableCell(2, 1));
}

}  // namespace

namespace {

// Shows the selection in column 1 only.
class FirstColumnItem : public TextItem {
public:
    using TextItem::TextItem;

protected:
    void GetDrawContentsSelf(const STableCell& cell, SOutlineDrawContents& contents) override {
        TextItem::GetDrawContentsSelf(cell, contents);
        contents.outShowSelection = cell.col == 1;
    }
};

TEST_F(OutlineTest, CellsWhoseItemHidesTheSelectionAreNotHighlighted) {
    table->InsertItem(new FirstColumnItem("row"), nullptr, nullptr);
    LCommander::SwitchTarget(table);  // on duty: the selection shows actively
    window->UpdatePort();
    // A deep copy, since the second update draws into the same port. The target is switched before
    // this picture so that the selection alone differs between the two.
    const QImage plain = TarnQDPortImage(window->GetMacPort()).copy();
    table->SelectCell({1, 1});
    window->UpdatePort();
    const QImage& selected = TarnQDPortImage(window->GetMacPort());
    // Points right of the text in each column: (h, v) in port coordinates.
    EXPECT_NE(selected.pixel(10 + 95, 10 + 8), plain.pixel(10 + 95, 10 + 8)) << "column 1 shows the selection";
    // Column 1 spans 10 to 109 across and column 2 spans 110 to 209, so 105 and 205 lie near their
    // right ends; 18 is about halfway down row 1.
    EXPECT_EQ(selected.pixel(10 + 195, 10 + 8), plain.pixel(10 + 195, 10 + 8)) << "column 2 does not";
}

}  // namespace
