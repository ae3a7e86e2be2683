// The list table in an offscreen window: what it broadcasts on selection, unselection and scrolling, the
// no-focus state, resizing, and the width a column's texts need.
#include <string>
#include <vector>

#include "CCustomList.h"
#include "CPlugItem.h"
#include "CRowSelectors.h"
#include "LFocusBox.h"
#include "LTableGeometry.h"
#include "ListModel.h"
#include "PPTestSupport.h"
#include "QDText.h"
#include "UDrawingState.h"

using namespace listtest;

namespace {

// The list has no fixed numbers for these events: SetUp hands it all three, and the tests expect
// the same values back. They need only differ from one another.
constexpr MessageT kSelectionChanged = 1003;
constexpr MessageT kRowUnselected = 1006;
constexpr MessageT kScrolled = FOUR_CHAR_CODE("CScl");

// Entries of heard and params match by index until a test clears heard alone. The row number is
// copied at once, since its param is just a pointer to it; other params are kept without being
// read.
struct Ear : LListener {
    void ListenToMessage(MessageT message, void* param) override {
        heard.push_back(message);
        if (message == kRowUnselected) rows.push_back(*static_cast<TableIndexT*>(param));
        params.push_back(param);
    }
    std::vector<MessageT> heard;
    std::vector<TableIndexT> rows;
    std::vector<void*> params;
};

// Measures in the font of the current port, so the port and its text traits must be set first. The
// length goes in byte 0, which limits the text to 255 characters.
SInt16 Width(const std::string& text) {
    Str255 pascal = {static_cast<UInt8>(text.size())};
    std::copy(text.begin(), text.end(), pascal + 1);
    return StringWidth(pascal);
}

class CustomListTest : public pptest::WindowTest {
protected:
    CustomListTest() : model({Device(1, "Desk"), Device(2, "Rack")}) {}
    void SetUp() override {
        WindowTest::SetUp();
        // The frame is 64 high and rows are 16, so four of the eight rows show and there is room
        // to scroll.
        list = new CCustomList(In(1, 10, 10, 200, 64), SViewInfo{});
        // Geometry and selector are set before columns and rows go in, so that they take part in
        // each insertion.
        list->SetTableGeometry(new LTableMultiGeometry(list, 100, 16));
        list->SetTableSelector(new COutlineSingleRowSelector(list));
        list->InsertCols(2, 0);
        LOutlineItem* after = nullptr;
        // Desk and Rack alternate, with Desk on the odd rows. Passing the previous item as the one
        // to follow keeps rows in the order of creation.
        for (int i = 0; i < 8; ++i) {
            auto* item = new CMIDIPlugItem(i % 2 == 0 ? model.MIDIOut(0, 0) : model.MIDIOut(1, 1));
            list->InsertItem(item, nullptr, after);
            after = item;
        }
        list->FinishCreate();
        list->SetSelectionChangedMessage(kSelectionChanged);
        list->SetRowUnselectedMessage(kRowUnselected);
        list->SetScrolledMessage(kScrolled);
        // The ear is added last, so nothing sent while the table is being built reaches the tests.
        list->AddListener(&ear);
    }
    SPoint32 Position() const {
        SPoint32 at;
        list->GetScrollPosition(at);
        return at;
    }
    ListModel model;
    CCustomList* list = nullptr;
    Ear ear;
};

TEST_F(CustomListTest, SelectingAndUnselectingBroadcastTheOwnersMessages) {
    list->SelectCell(STableCell(3, 1));
    EXPECT_EQ(ear.heard, std::vector<MessageT>{kSelectionChanged});
    EXPECT_EQ(ear.params[0], list);
    ear.heard.clear();
    // Row 3 was selected through column 1 and is unselected through column 2: the selector works
    // on whole rows, so the column makes no difference.
    list->UnselectCell(STableCell(3, 2));
    EXPECT_EQ(ear.heard, (std::vector<MessageT>{kSelectionChanged, kRowUnselected}));
    EXPECT_EQ(ear.rows, std::vector<TableIndexT>{3});
}

TEST_F(CustomListTest, AClickMakesTheListTheTargetAndSelects) {
    // The list starts at 10 and the first row takes 16, so this point is 5 pixels into row 2.
    pptest::ClickAt(window, 20, 10 + 16 + 5);
    EXPECT_TRUE(list->IsTarget());
    EXPECT_TRUE(list->CellIsSelected(STableCell(2, 1)));
    EXPECT_TRUE(list->GetFocusBox()->IsVisible());
}

TEST_F(CustomListTest, ClicksOnAListWithTheKeyboardReachItThroughItsFocusFrame) {
    pptest::ClickAt(window, 20, 10 + 16 + 5);
    ASSERT_TRUE(list->GetFocusBox()->IsVisible());
    // Now 63, which is 5 pixels into row 4, the last one in view. The first click has brought up
    // the focus box, and this one must still get to the list and replace row 2 in the single
    // selection.
    pptest::ClickAt(window, 20, 10 + 3 * 16 + 5);
    EXPECT_TRUE(list->CellIsSelected(STableCell(4, 1)));
    EXPECT_FALSE(list->CellIsSelected(STableCell(2, 1)));
}

TEST_F(CustomListTest, AListInTheNoFocusStateIgnoresClicksAndIsNeverTheTarget) {
    // Three ways to become the target are tried in turn: a click, a direct SwitchTarget and
    // tabbing. Leaving the state must make tabbing work again.
    list->SetNoFocusState(true);
    pptest::ClickAt(window, 20, 10 + 16 + 5);
    EXPECT_FALSE(list->IsTarget());
    EXPECT_FALSE(list->CellIsSelected(STableCell(2, 1)));
    EXPECT_FALSE(LCommander::SwitchTarget(list));
    EXPECT_FALSE(list->ObeyCommand(cmd_TabSelection, nullptr)) << "tabbing passes over it";
    list->SetNoFocusState(false);
    EXPECT_TRUE(list->ObeyCommand(cmd_TabSelection, nullptr));
}

TEST_F(CustomListTest, OnlyVerticalScrollsAreBroadcastAndResizingShowsTheTopLeft) {
    // Two rows down, with no sideways movement.
    list->ScrollImageBy(0, 32, false);
    ASSERT_EQ(ear.heard, std::vector<MessageT>{kScrolled});
    EXPECT_EQ(ear.params[0], static_cast<LView*>(list));
    ear.heard.clear();
    list->ScrollImageBy(20, 0, false);
    EXPECT_TRUE(ear.heard.empty()) << "a horizontal scroll alone says nothing";
    list->ResizeFrameBy(0, 20, false);
    EXPECT_TRUE(ear.heard.empty()) << "resizing does not report a scroll";
    // The scrolls above had moved the image 32 down and 20 across; the resize brings both back to
    // 0 without a broadcast.
    EXPECT_EQ(Position().v, 0);
    EXPECT_EQ(Position().h, 0);
}

TEST_F(CustomListTest, FitSizeIsTheWidestTextPlusMarginOrTheMinimum) {
    window->EstablishPort();
    // Width and CalcFitSize must measure in the same font for the sums below to agree.
    UTextTraits::SetPortTextTraits(0);
    const SInt16 desk = Width("Desk");
    const SInt16 rack = Width("Rack");
    const SInt16 offset = list->FindItemForRow(1)->GetLeftOffset();
    // The margin is 9 pixels and the offset is the row's indentation: a widest text of 28 with an
    // offset of 5 would give 42. Row 1 can stand for the others, as all items are at the top
    // level.
    EXPECT_EQ(list->CalcFitSize(1, 10), std::max(desk, rack) + 9 + offset);
    EXPECT_EQ(list->CalcFitSize(1, 500), 500) << "cells shorter than the minimum give the minimum";
    const SInt16 midi = Width("MIDI");
    // A minimum of 0 lets the text alone decide; these items show "MIDI" in column 4.
    EXPECT_EQ(list->CalcFitSize(4, 0), midi + 9) << "only column 1 adds the indentation";
}

}  // namespace
