/*
 * Drives the menu calls from building a menu to choosing from it, with queued answers standing in
 * for the user. A test queues an answer, calls PopUpMenuSelect, then checks the returned number
 * and the question that was recorded. Answers, questions and registered menus outlive a single
 * call, so the fixture clears them around each test. Item positions count from 1 in the menu calls
 * but from 0 in answers and recorded choices.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Answerer.h"
#include "Menus.h"
#include "PascalText.h"
#include "TarnResources.h"

namespace {

// Byte 0 of a Str255 is its length and the characters start at byte 1. The buffer starts
// uninitialised, so GetMenuItemText has to set the length even for an item that doesn't exist.
std::string itemText(MenuRef menu, MenuItemIndex item) {
    Str255 text;
    GetMenuItemText(menu, item, text);
    return std::string(reinterpret_cast<char*>(text + 1), text[0]);
}

class Menus : public testing::Test {
protected:
    void SetUp() override {
        platform::answerer::reset();
        TarnForgetResources();
    }
    void TearDown() override {
        platform::answerer::reset();
        TarnForgetResources();
    }
};

TEST_F(Menus, PopUpMenuFromAResourceAnswersMenuAndItem) {
    ASSERT_TRUE(TarnRegisterMenu(501, "Cable", {"Disconnect", "-", "Disconnect All"}));
    MenuRef menu = GetMenu(10501);  // the Japanese id falls back to the base menu
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(GetMenuID(menu), 501);
    EXPECT_EQ(CountMenuItems(menu), 3);
    EXPECT_FALSE(IsMenuItemEnabled(menu, 2));
    InsertMenu(menu, hierMenu);
    EXPECT_EQ(GetMenuHandle(501), menu);

    struct Case {
        int queued;  // -2: nothing queued
        SInt32 expected;
    };
    // The result packs the menu id in the high 16 bits and the item in the low 16: answer 2 gives
    // 501 * 65536 + 3 = 32833539. Answer 1 lands on the separator and gives 0, as does having no
    // answer queued.
    const Case cases[] = {{0, (501 << 16) | 1}, {2, (501 << 16) | 3}, {1, 0}, {-2, 0}};
    for (const Case& c : cases) {
        platform::answerer::reset();
        if (c.queued >= 0) platform::answerer::queue(platform::Answer::button(c.queued));
        EXPECT_EQ(PopUpMenuSelect(menu, 100, 40, 0), c.expected) << c.queued;
    }
    // The last pass queued no answer, yet its question must still be recorded.
    const platform::Question& q = platform::answerer::asked()[0];
    EXPECT_EQ(q.kind, platform::QuestionKind::Menu);
    ASSERT_EQ(q.choices.size(), 3u);
    EXPECT_EQ(q.choices[0].text, "Disconnect");
    EXPECT_TRUE(q.choices[1].separator);
    // PopUpMenuSelect takes top before left, so the arguments 100, 40 come back as y 100 and x 40.
    EXPECT_EQ(q.x, 40);
    EXPECT_EQ(q.y, 100);

    DisableMenuItem(menu, 1);
    platform::answerer::reset();
    platform::answerer::queue(platform::Answer::button(0));
    EXPECT_EQ(PopUpMenuSelect(menu, 0, 0, 0), 0);  // a disabled item chooses nothing

    // Takes the menu out of the list GetMenuHandle searches but leaves it allocated, so
    // DisposeMenu still has to follow.
    DeleteMenu(501);
    EXPECT_EQ(GetMenuHandle(501), nullptr);
    DisposeMenu(menu);
    EXPECT_EQ(CountMenuItems(menu), 0);  // disposed: refused, not followed
    EXPECT_EQ(GetMenu(502), nullptr);
}

TEST_F(Menus, DefinitionsAndLiteralTexts) {
    MenuRef menu = NewMenu(200, Pascal("File").bytes);
    // Semicolons split the text into four items: "/O" is a command key, "(" disables, "!" takes
    // the next byte (0x12, the check mark) as the mark, and "(-" is a disabled separator.
    AppendMenu(menu, Pascal("Open/O;(Close;!\x12Live;(-").bytes);
    ASSERT_EQ(CountMenuItems(menu), 4);
    EXPECT_EQ(itemText(menu, 1), "Open");
    EXPECT_TRUE(IsMenuItemEnabled(menu, 1));
    EXPECT_FALSE(IsMenuItemEnabled(menu, 2));
    UInt16 mark = 0;
    GetItemMark(menu, 3, &mark);
    EXPECT_EQ(mark, checkMark);
    CheckMenuItem(menu, 3, false);
    GetItemMark(menu, 3, &mark);
    EXPECT_EQ(mark, noMark);
    EXPECT_FALSE(IsMenuItemEnabled(menu, 4));

    // A text with metacharacters goes in as a placeholder item and then as the item's text.
    AppendMenu(menu, Pascal("x").bytes);
    SetMenuItemText(menu, 5, Pascal("A;B (1/2)").bytes);
    EXPECT_EQ(itemText(menu, 5), "A;B (1/2)");
    // Later items move down one, so "Close" goes from 2 to 1. Four items remain, which puts 9 past
    // the end.
    DeleteMenuItem(menu, 1);
    EXPECT_EQ(itemText(menu, 1), "Close");
    EXPECT_EQ(itemText(menu, 9), "");
    DisposeMenu(menu);
}

// The copied string belongs to the caller, so its bytes go into the local buffer before the
// release.
std::string copiedText(MenuRef menu, MenuItemIndex item) {
    CFStringRef text = nullptr;
    if (CopyMenuItemTextAsCFString(menu, item, &text) != noErr || text == nullptr) return "<none>";
    char buffer[256] = {0};
    CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8);
    CFRelease(text);
    return buffer;
}

// An item given as Unicode keeps every character: the pop-up shows it whole and the CFString call gives it back
// whole; the Pascal call gives its Mac Roman form. A Mac Roman item shows its own characters either way.
TEST_F(Menus, ItemTextsInUnicodeStayWhole) {
    MenuRef menu = NewMenu(300, Pascal("Plugs").bytes);
    AppendMenu(menu, Pascal("x;x").bytes);
    CFStringRef name = CFStringCreateWithCString(nullptr, "Sal\xC4\x83 Mare \xE2\x80\x93 In 1", kCFStringEncodingUTF8);
    EXPECT_EQ(SetMenuItemTextWithCFString(menu, 1, name), noErr);
    // The literal is split before "d" because that letter is a hex digit and would extend the \x9F
    // escape.
    SetMenuItemText(menu, 2, Pascal("B\x9Fhne S\x9F" "d").bytes);  // Mac Roman u-umlaut
    EXPECT_EQ(copiedText(menu, 1), "Sal\xC4\x83 Mare \xE2\x80\x93 In 1");
    // Mac Roman has no a-breve, so it becomes "?", while the en dash does exist there as 0xD0.
    EXPECT_EQ(itemText(menu, 1), "Sal? Mare \xD0 In 1");
    EXPECT_EQ(copiedText(menu, 2), "B\xC3\xBChne S\xC3\xBC" "d");
    EXPECT_EQ(itemText(menu, 2), "B\x9Fhne S\x9F" "d");

    PopUpMenuSelect(menu, 10, 10, 1);
    ASSERT_EQ(platform::answerer::asked().size(), 1u);
    const platform::Question& q = platform::answerer::asked()[0];
    ASSERT_EQ(q.choices.size(), 2u);
    EXPECT_EQ(q.choices[0].text, "Sal\xC4\x83 Mare \xE2\x80\x93 In 1");
    EXPECT_EQ(q.choices[1].text, "B\xC3\xBChne S\xC3\xBC" "d");

    // The menu has two items, so 3 is the first position past the end.
    EXPECT_EQ(SetMenuItemTextWithCFString(menu, 3, name), menuItemNotFoundErr);
    CFStringRef none = nullptr;
    EXPECT_EQ(CopyMenuItemTextAsCFString(menu, 3, &none), menuItemNotFoundErr);
    EXPECT_EQ(none, nullptr);
    CFRelease(name);
    DisposeMenu(menu);
}

TEST_F(Menus, HelpMenuTakesTheProgramsItems) {
    MenuRef help = nullptr;
    MenuItemIndex first = 0;
    ASSERT_EQ(HMGetHelpMenu(&help, &first), noErr);
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(GetMenuID(help), kHMHelpMenuID);
    AppendMenu(help, Pascal("x").bytes);
    // The item just appended is last, so the count is also its position.
    SetMenuItemText(help, CountMenuItems(help), Pascal("TarnRouta Manual").bytes);
    MenuRef again = nullptr;
    HMGetHelpMenu(&again, &first);
    EXPECT_EQ(again, help);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(GetMenuHandle(kHMHelpMenuID), help);
    DisposeMenu(help);  // the system's menu stays
    EXPECT_EQ(itemText(help, 1), "TarnRouta Manual");
}

TEST_F(Menus, CancelMenuTrackingClosesOnlyAMenuBeingTracked) {
    const unsigned char title[] = {6, 'S', 't', 'a', 't', 'u', 's'};
    MenuRef menu = NewMenu(1, title);
    EXPECT_EQ(CancelMenuTracking(menu, false, 1), noErr);  // not tracked: nothing to close
    {
        // The menu counts as tracked while this object lives; the closing brace ends that.
        const TarnMenuTracking tracking(menu);
        EXPECT_FALSE(tracking.cancelled());
        EXPECT_EQ(CancelMenuTracking(menu, false, 1), noErr);
        EXPECT_TRUE(tracking.cancelled());
    }
    const TarnMenuTracking later(menu);
    EXPECT_FALSE(later.cancelled());  // a cancel belongs to the tracking it came in
    DisposeMenu(menu);
    // A disposed menu is refused even though a tracking object for it is still in scope, and that
    // object stays uncancelled.
    EXPECT_EQ(CancelMenuTracking(menu, false, 1), paramErr);
    EXPECT_EQ(CancelMenuTracking(nullptr, false, 1), paramErr);
    EXPECT_FALSE(later.cancelled());
}

}  // namespace
