// The popup menu adapter: items with commands, marks and literal texts, the placement that keeps a menu on the
// screen and off the mouse, and the choice going to the target. Popups are answered through the answerer.
#include <cstring>
#include <memory>

#include "Answerer.h"
#include "CLMenuAdapter.h"
#include "LCommander.h"
#include "PPTestSupport.h"
#include "UMouseTracking.h"

namespace {

namespace answerer = platform::answerer;

// An adapter wraps a Mac menu, and these tests check how it fills the menu, where it pops it up
// and what it does with the choice. No real popup appears: a test queues an answer, calls the
// adapter, then reads from the answerer what was asked and where. A chosen item's command goes to
// LCommander::sTarget, for which a recording commander stands in. The placement arithmetic is a
// static function and is checked on its own from a table of cases.
constexpr MenuID kMenuID = 700;

struct Target : LCommander {
    Target() : LCommander(nullptr) {}
    // The parameter is read as an SInt32, so a sender must pass a pointer to one or null; null is
    // recorded as 0. Returning true reports the command as handled.
    bool ObeyCommand(CommandT command, void* param) override {
        obeyed.push_back(command);
        lastParam = param == nullptr ? 0 : *static_cast<SInt32*>(param);
        return true;
    }
    std::vector<CommandT> obeyed;
    SInt32 lastParam = 0;
};

class MenuAdapterTest : public pptest::PPTest {
protected:
    void SetUp() override {
        PPTest::SetUp();
        menu = std::make_unique<LMenu>(kMenuID, "Node");
        adapter = std::make_unique<CLMenuAdapter>(menu.get());
    }
    void TearDown() override {
        // The adapter was built on the raw menu pointer, so it goes before the menu it refers to.
        adapter.reset();
        menu.reset();
        PPTest::TearDown();
    }
    // Makes a Pascal string, a length byte followed by the characters: "Rename" becomes 6 and six
    // letters. All calls share one static buffer, so a result holds only until the next call, and
    // a text may have at most 255 characters for its length to fit the byte.
    static const unsigned char* P(const char* text) {
        static unsigned char buffer[256];
        buffer[0] = static_cast<unsigned char>(std::strlen(text));
        std::memcpy(buffer + 1, text, buffer[0]);
        return buffer;
    }
    std::unique_ptr<LMenu> menu;
    std::unique_ptr<CLMenuAdapter> adapter;
};

TEST_F(MenuAdapterTest, ItemsCarryCommandsMarksAndLiteralTexts) {
    adapter->AppendMenu(P("Rename"), 1001, false);
    adapter->AppendMenu(P("-"), 0, false);
    adapter->AppendMenu(P("-"), 1002, true);
    // Without the literal flag the semicolon separates two items, so five calls give six items:
    // Rename, the separator, "-", Delete, Copy and "A/B(C".
    adapter->AppendMenu(P("Delete;Copy"), 1003, false);
    // With the literal flag the slash and the parenthesis stay in the text instead of setting a
    // command key or disabling the item.
    adapter->AppendMenu(P("A/B(C"), 1004, true);
    EXPECT_EQ(adapter->GetItemCount(), 6);
    auto itemText = [&](SInt16 item) {
        Str255 text;
        const unsigned char* got = adapter->GetMenuItemText(item, text);
        return std::string(reinterpret_cast<const char*>(got + 1), got[0]);
    };
    EXPECT_EQ(itemText(3), "-");
    EXPECT_EQ(itemText(6), "A/B(C");
    // Item 9 does not exist among the six, and its text comes back empty.
    EXPECT_EQ(itemText(9), "");
    EXPECT_EQ(menu->CommandFromIndex(6), 1004);

    // The popup shows the literal "-" as a choice and the definition "-" as a separator.
    answerer::queue(platform::Answer::button(-1));
    adapter->PopupMenuSelect(Point{100, 100}, false);
    ASSERT_EQ(answerer::asked().size(), 1u);
    const auto& choices = answerer::asked().back().choices;
    ASSERT_EQ(choices.size(), 6u);
    // Choices count from 0 and menu items from 1, so choices[1] is item 2 and choices[2] is item
    // 3.
    EXPECT_TRUE(choices[1].separator);
    EXPECT_FALSE(choices[2].separator);
    EXPECT_EQ(choices[2].text, "-");

    EXPECT_EQ(adapter->GetFirstCheckedItem(), 0);
    SetItemMark(menu->GetMacMenuH(), 5, '*');  // any mark counts, not only the check mark
    adapter->CheckItem(6, true);
    // Items 5 and 6 are both marked now, and the lower one is returned.
    EXPECT_EQ(adapter->GetFirstCheckedItem(), 5);
    adapter->CheckItem(5, false);
    SetItemMark(menu->GetMacMenuH(), 5, noMark);
    EXPECT_EQ(adapter->GetFirstCheckedItem(), 6);

    // Cleared first, so that the true checked below can only come from deleting the items.
    LCommander::sUpdateCommandStatus = false;
    adapter->DeleteAllMenuItems();
    EXPECT_EQ(adapter->GetItemCount(), 0);
    EXPECT_TRUE(LCommander::sUpdateCommandStatus);
}

TEST_F(MenuAdapterTest, EmptyMenuShowsNothing) {
    EXPECT_EQ(adapter->PopupMenuSelect(Point{100, 100}, true), 0);
    EXPECT_TRUE(answerer::asked().empty());
    // An adapter without a menu accepts the same calls: appending is ignored, and counts and
    // choices are 0.
    CLMenuAdapter none(nullptr);
    none.AppendMenu(P("Lost"), 1, false);
    EXPECT_EQ(none.GetItemCount(), 0);
    EXPECT_EQ(none.GetFirstCheckedItem(), 0);
    EXPECT_EQ(none.PopupMenuSelect(Point{100, 100}, true), 0);
}

TEST_F(MenuAdapterTest, ChoiceGoesToTheTargetAsACommand) {
    adapter->AppendMenu(P("Rename"), 1001, false);
    adapter->AppendMenu(P("Delete"), 1002, false);
    Target target;
    LCommander::sTarget = &target;
    answerer::queue(platform::Answer::button(1));
    const SInt32 result = adapter->PopupMenuSelect(Point{100, 120}, false);
    // The menu id is in the high word and the item in the low one. Answer 1 is the second choice,
    // item 2, so the result is 700 * 65536 + 2 = 45875202 and the command is 1002.
    EXPECT_EQ(result, (SInt32{kMenuID} << 16) | 2);
    EXPECT_EQ(target.obeyed, std::vector<CommandT>{1002});
    EXPECT_EQ(target.lastParam, result);
    // A Point holds v before h, so {100, 120} is asked for at x 120, y 100.
    EXPECT_EQ(answerer::asked().back().x, 120);
    EXPECT_EQ(answerer::asked().back().y, 100);
    // Nothing chosen: nothing obeyed.
    EXPECT_EQ(adapter->PopupMenuSelect(Point{100, 120}, false), 0);
    EXPECT_EQ(target.obeyed.size(), 1u);
    // The target is a local of this test, so the static pointer must not keep it after the test
    // ends.
    LCommander::sTarget = nullptr;
}

TEST_F(MenuAdapterTest, PressOnTheHostPopsUpAtThePress) {
    adapter->AppendMenu(P("Rename"), 1001, false);
    SMouseDownEvent event{};
    event.macEvent.where = Point{300, 200};
    TarnPPMouseMoved(Point{300, 200}, true);
    EXPECT_FALSE(adapter->Execute(msg_Click, &event));  // the host does not handle the press
    ASSERT_EQ(answerer::asked().size(), 1u);
    EXPECT_EQ(answerer::asked().back().x, 200);
    EXPECT_EQ(answerer::asked().back().y, 300);
}

// On a 1024 x 768 screen with a 22-pixel menu bar; a menu of 100 x 90 pixels.
struct PlacementCase {
    const char* name;
    Point where;  // (v, h)
    Point mouse;
    SInt16 height;
    Point expected;
};

class PlacementTest : public MenuAdapterTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(PlacementTest, KeepsTheMenuOnTheScreenAndOffTheMouse) {
    const PlacementCase& c = GetParam();
    // The width is 100 in every case; only the height varies.
    const Point got = CLMenuAdapter::AdjustedTopLeft(c.where, 100, c.height, c.mouse);
    EXPECT_EQ(got.v, c.expected.v);
    EXPECT_EQ(got.h, c.expected.h);
}

// The lower limit is 760, so a height of 90 moves v 700 up to 670. The right limit is 1024, so h
// 980 becomes 924. If the menu would then cover the mouse, it opens one pixel right of it (250
// gives 251), or, where that does not fit, ends at it: 960 - 100 = 860. A mouse on the menu's top
// edge does not count as covered, as RightEdgeAligns shows. The top is never above 22 nor the left
// below 0.
INSTANTIATE_TEST_SUITE_P(
    Screen, PlacementTest,
    ::testing::Values(PlacementCase{"FitsBelowThePoint", {300, 200}, {300, 200}, 90, {300, 200}},
                      PlacementCase{"PastTheBottomMovesUp", {700, 200}, {700, 150}, 90, {670, 200}},
                      PlacementCase{"MovedUpOverTheMouseOpensRightOfIt", {700, 200}, {700, 250}, 90, {670, 251}},
                      PlacementCase{"MovedUpNearTheRightOpensLeftOfIt", {700, 950}, {700, 960}, 90, {670, 860}},
                      PlacementCase{"RightEdgeAligns", {300, 980}, {300, 980}, 90, {300, 924}},
                      PlacementCase{"RightEdgeOverTheMouseGoesLeftOfIt", {300, 980}, {350, 990}, 90, {300, 890}},
                      PlacementCase{"NeverAboveTheMenuBar", {5, 100}, {5, 100}, 90, {22, 100}},
                      PlacementCase{"TallerThanTheScreenStartsBelowTheBar", {300, 100}, {300, 100}, 800, {22, 100}},
                      PlacementCase{"NeverLeftOfZero", {300, -30}, {300, -30}, 90, {300, 0}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(MenuAdapterTest, AdjustedPopupUsesTheMenuSize) {
    adapter->AppendMenu(P("Rename"), 1001, false);
    // The height is only known once the menu has been measured, so this comes before
    // GetMenuHeight.
    CalcMenuSize(menu->GetMacMenuH());
    const SInt16 height = GetMenuHeight(menu->GetMacMenuH());
    ASSERT_GT(height, 0);
    // The mouse is far left of the menu, so only the move up to 760 - height applies and x stays
    // 400.
    TarnPPMouseMoved(Point{755, 10}, false);
    adapter->PopupMenuSelect(Point{755, 400}, true);
    ASSERT_EQ(answerer::asked().size(), 1u);
    EXPECT_EQ(answerer::asked().back().y, 760 - height);
    EXPECT_EQ(answerer::asked().back().x, 400);
}

}  // namespace
