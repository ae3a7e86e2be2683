// Controls and text: popups pick through the answerer, edit fields follow their key filter's statuses, multi-panel
// views show one panel, scroll bars report their tracking, and the menu bar follows the commanders.
#include <string>
#include <vector>

#include "Answerer.h"
#include "CarbonSound.h"
#include "LApplication.h"
#include "LEditText.h"
#include "LMenu.h"
#include "LMultiPanelView.h"
#include "LPopupButton.h"
#include "LScrollBar.h"
#include "PPTestSupport.h"
#include "TarnCarbonTesting.h"
#include "UMouseTracking.h"
#include "UReanimator.h"
#include "UControlRegistry.h"
#include "UScrap.h"
#include "PPobLayout.h"

namespace {

using pptest::PPTest;

constexpr MessageT kPopupMessage = static_cast<MessageT>(FOUR_CHAR_CODE("popv"));
constexpr MessageT kTextMessage = static_cast<MessageT>(FOUR_CHAR_CODE("text"));
constexpr MessageT kSwitchMessage = static_cast<MessageT>(FOUR_CHAR_CODE("swit"));

class Ear : public LListener {
public:
    void ListenToMessage(MessageT message, void* param) override {
        if (message == msg_BroadcasterDied) {
            return;
        }
        heard.push_back(message);
        if (message == msg_ScrollAction) {
            // The action is copied, as the tests look at it after the tracking that sent it is
            // over. The cast holds for msg_ScrollAction only.
            actions.push_back(*static_cast<SScrollBarAction*>(param));
        }
    }
    std::vector<MessageT> heard;
    std::vector<SScrollBarAction> actions;
};

using ControlsTest = pptest::WindowTest;

TEST_F(ControlsTest, PopUpMenuSelectAnswersMenuIdAndItemOrNothing) {
    LPopupButton popup(In(5, 10, 10, 120, 20), kPopupMessage, 300, {"Low", "Middle", "High"}, 1);
    Ear ear;
    popup.AddListener(&ear);
    platform::answerer::queue(platform::Answer::button(2));  // the third item
    // Answers count from 0 and menu items from 1: button(2) is item 3. The menu id goes in the
    // high 16 bits, so the result is 300 * 65536 + 3 = 19660803. The direct call leaves the
    // popup's value alone and broadcasts nothing, which the single message checked below depends
    // on.
    EXPECT_EQ(PopUpMenuSelect(popup.GetMacMenuH(), 100, 100, 1), (300 << 16) | 3);
    // Through a click on the button: the chosen item becomes the value and is broadcast.
    platform::answerer::queue(platform::Answer::button(1));
    pptest::ClickAt(window, 20, 15);
    EXPECT_EQ(popup.GetValue(), 2);
    EXPECT_EQ(ear.heard, std::vector<MessageT>{kPopupMessage});
    // Nothing queued: the menu is dismissed, the result is 0 and nothing changes.
    EXPECT_EQ(PopUpMenuSelect(popup.GetMacMenuH(), 100, 100, 1), 0);
    pptest::ClickAt(window, 20, 15);
    EXPECT_EQ(popup.GetValue(), 2);
    EXPECT_EQ(ear.heard.size(), 1u);
    // The menu was shown with the current item checked.
    const auto& asked = platform::answerer::asked();
    ASSERT_FALSE(asked.empty());
    EXPECT_TRUE(asked.back().choices[1].checked);
}

struct KeyCase {
    const char* name;
    EKeyStatus status;
    UInt8 character;
    const char* before;
    SInt16 selStart;
    SInt16 selEnd;
    const char* after;
    SInt16 caretAfter;
    int beeps;
    bool changed;   // UserChangedText broadcast
    bool handled;   // false: passed up and not taken
};

// The key filter is a plain function pointer and can carry no state, so the case's status reaches
// FixedFilter through this global, set before the field gets its key.
EKeyStatus gStatus = keyStatus_Input;
EKeyStatus FixedFilter(TEHandle, UInt16, UInt16&, EventModifiers) { return gStatus; }

class EditTextKeys : public ControlsTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EditTextKeys, StatusDecidesWhatTheKeyDoes) {
    const KeyCase& c = GetParam();
    gStatus = c.status;
    LEditText field(In(7, 10, 10, 150, 22), window, c.before, 8, kTextMessage, &FixedFilter);
    field.SetSelection(c.selStart, c.selEnd);
    Ear ear;
    field.AddListener(&ear);
    LCommander::SwitchTarget(&field);
    // The beep count outlives a single case, so an earlier case's beeps would be counted without
    // this.
    TarnSysBeepReset();
    const bool handled = field.ProcessKeyPress(pptest::KeyEvent(c.character));
    EXPECT_EQ(field.GetText(), c.after);
    SInt16 start = 0;
    SInt16 end = 0;
    field.GetSelection(start, end);
    EXPECT_EQ(start, c.caretAfter);
    EXPECT_EQ(static_cast<int>(TarnSysBeepCount()), c.beeps);
    EXPECT_EQ(!ear.heard.empty(), c.changed);
    EXPECT_EQ(handled, c.handled);
}

// Each row gives the filter's status, the key, the text with its selection, and what must follow.
// In InputReplacesSelection the selected ab of abc gives way to x: the text is xc and the caret 1.
// In ForwardDeleteErases the caret at 1 stays while b goes, leaving ac. A key that changes nothing
// is still handled, even when it beeps; only keyStatus_PassUp leaves it unhandled. A beep and a
// change message never occur together.
const KeyCase kKeyCases[] = {
    {"InputInserts", keyStatus_Input, 'x', "abc", 1, 1, "axbc", 2, 0, true, true},
    {"InputReplacesSelection", keyStatus_Input, 'x', "abc", 0, 2, "xc", 1, 0, true, true},
    {"InputPastMaximumBeeps", keyStatus_Input, 'x', "abcdefgh", 8, 8, "abcdefgh", 8, 1, false, true},
    {"DeleteErasesBack", keyStatus_TEDelete, char_Backspace, "abc", 2, 2, "ac", 1, 0, true, true},
    {"DeleteAtStartDoesNothing", keyStatus_TEDelete, char_Backspace, "abc", 0, 0, "abc", 0, 0, false, true},
    {"CursorMoves", keyStatus_TECursor, char_LeftArrow, "abc", 2, 2, "abc", 1, 0, false, true},
    {"HomeGoesToStart", keyStatus_ExtraEdit, char_Home, "abc", 2, 2, "abc", 0, 0, false, true},
    {"EndGoesToEnd", keyStatus_ExtraEdit, char_End, "abc", 0, 0, "abc", 3, 0, false, true},
    {"ForwardDeleteErases", keyStatus_ExtraEdit, char_FwdDelete, "abc", 1, 1, "ac", 1, 0, true, true},
    {"ForwardDeleteAtEndDoesNothing", keyStatus_ExtraEdit, char_FwdDelete, "abc", 3, 3, "abc", 3, 0, false, true},
    {"IgnoreDoesNothing", keyStatus_Ignore, 'x', "abc", 1, 1, "abc", 1, 0, false, true},
    {"RejectBeeps", keyStatus_Reject, 'x', "abc", 1, 1, "abc", 1, 1, false, true},
    {"PassUpGoesToTheWindow", keyStatus_PassUp, 'x', "abc", 1, 1, "abc", 1, 0, false, false},
};

INSTANTIATE_TEST_SUITE_P(Statuses, EditTextKeys, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& param) { return std::string(param.param.name); });

TEST_F(ControlsTest, DefaultFilterPassesCommandKeysAndReturnUp) {
    // No filter is given, so the default one decides. The caret starts after the initial text: d
    // lands at the end, and abcd also proves that neither key passed up was inserted.
    LEditText field(In(7, 10, 10, 150, 22), window, "abc", 31);
    LCommander::SwitchTarget(&field);
    EXPECT_FALSE(field.ProcessKeyPress(pptest::KeyEvent('v', cmdKey)));
    EXPECT_FALSE(field.ProcessKeyPress(pptest::KeyEvent(char_Return)));
    EXPECT_TRUE(field.ProcessKeyPress(pptest::KeyEvent('d')));
    EXPECT_EQ(field.GetText(), "abcd");
}

TEST_F(ControlsTest, CommandASelectsTheWholeTextSoThatTypingReplacesIt) {
    LEditText field(In(7, 10, 10, 150, 22), window, "Tarn Test Node A", 31);
    LCommander::SwitchTarget(&field);
    // With a bare caret at 5, typing b would give Tarn bTest Node A; the single b left proves that
    // the whole text was selected.
    field.SetSelection(5, 5);
    EXPECT_TRUE(field.ProcessKeyPress(pptest::KeyEvent('a', cmdKey)));
    EXPECT_TRUE(field.ProcessKeyPress(pptest::KeyEvent('b')));
    EXPECT_EQ(field.GetText(), "b");
}

TEST_F(ControlsTest, PasteAndClearGoThroughActionsAndKeepTheMaximum) {
    LEditText field(In(7, 10, 10, 150, 22), window, "ab", 5, kTextMessage);
    Ear ear;
    field.AddListener(&ear);
    field.SetSelection(1, 1);
    UScrap::SetText("xy");
    Handle data = NewHandle(0);
    // The handle starts empty and GetData fills it, returning the number of bytes. The string is
    // built with that length because the bytes need not end in a zero.
    EXPECT_EQ(UScrap::GetData(FOUR_CHAR_CODE("TEXT"), data), 2);
    EXPECT_EQ(std::string(*data, 2), "xy");
    DisposeHandle(data);
    TarnSysBeepReset();
    EXPECT_TRUE(field.ObeyCommand(cmd_Paste, nullptr));
    EXPECT_EQ(field.GetText(), "axyb");
    EXPECT_EQ(ear.heard.size(), 1u);
    // 4 characters plus 2 exceed the maximum of 5: nothing is pasted, not even the one that would
    // fit, and the field beeps. The command still counts as obeyed.
    EXPECT_TRUE(field.ObeyCommand(cmd_Paste, nullptr));  // would make 6 characters of 5
    EXPECT_EQ(field.GetText(), "axyb");
    EXPECT_EQ(TarnSysBeepCount(), 1u);
    field.SetSelection(0, 2);
    EXPECT_TRUE(field.ObeyCommand(cmd_Clear, nullptr));
    EXPECT_EQ(field.GetText(), "yb");
}

// The pane ids 1 to 3 equal the panels' places, which lets the test compare visible ids with the
// index it switched to.
void buildPanel1(PPobLayout& l) { l.View(PaneInfoAt(1, 0, 0, 100, 50)); }
void buildPanel2(PPobLayout& l) { l.View(PaneInfoAt(2, 0, 0, 100, 50)); }
void buildPanel3(PPobLayout& l) { l.View(PaneInfoAt(3, 0, 0, 100, 50)); }

TEST_F(ControlsTest, MultiPanelViewShowsOnePanelAtATime) {
    UReanimator::RegisterLayout(3001, &buildPanel1);
    UReanimator::RegisterLayout(3002, &buildPanel2);
    UReanimator::RegisterLayout(3003, &buildPanel3);
    auto* panels = new LMultiPanelView(In(1001, 0, 0, 100, 50), SViewInfo{}, window);
    panels->AddPanel(3001);
    panels->AddPanel(3002);
    panels->AddPanel(3003);
    panels->SetSwitchMessage(kSwitchMessage);
    Ear ear;
    panels->AddListener(&ear);
    panels->CreateAllPanels();
    auto visible = [&] {
        std::vector<PaneIDT> shown;
        for (UInt16 i = 1; i <= panels->GetPanelCount(); ++i) {
            if (panels->GetPanel(i) != nullptr && panels->GetPanel(i)->IsVisible()) {
                shown.push_back(panels->GetPanel(i)->GetPaneID());
            }
        }
        return shown;
    };
    EXPECT_TRUE(visible().empty());
    // Each switch must hide the panel before it and broadcast once; going 2, 3, 1 covers both
    // directions. The refused switch to 4 adds no message, so three are heard.
    for (UInt16 index : {UInt16{2}, UInt16{3}, UInt16{1}}) {
        EXPECT_TRUE(panels->SwitchToPanel(index));
        EXPECT_EQ(visible(), std::vector<PaneIDT>{static_cast<PaneIDT>(index)});
        EXPECT_EQ(panels->GetCurrentIndex(), index);
    }
    EXPECT_FALSE(panels->SwitchToPanel(4));
    EXPECT_EQ(ear.heard.size(), 3u);
    // Panels count from 1: index 0 gives none; removing hands the panel over and renumbers the rest.
    EXPECT_EQ(panels->RemovePanel(0), nullptr);
    // Panel 1 is the current one after the loop, so removing it leaves no current panel (index 0).
    // The panel with id 2 moves to index 1, and the caller owns the removed view.
    LView* first = panels->RemovePanel(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetSuperView(), nullptr);
    EXPECT_EQ(panels->GetPanelCount(), 2);
    EXPECT_EQ(panels->GetPanel(1)->GetPaneID(), 2);
    EXPECT_EQ(panels->GetCurrentIndex(), 0);
    delete first;
}

TEST_F(ControlsTest, ScrollBarThumbBroadcastsActionsWhileDraggedThenRelease) {
    // A vertical bar 200 high: arrows of 16, thumb of 16, a track of 152 for values 0..152.
    LScrollBar bar(In(9, 280, 0, 16, 200), 0, 0, 0, 152, true);
    Ear ear;
    bar.AddListener(&ear);
    // Point is vertical first. At value 0 the thumb spans 16 to 32, right after the arrow, so 24
    // is its middle. The track's 152 pixels stand for 152 values, so each pixel dragged is one
    // value: 10 and 30 below.
    Point global{24, 288};  // on the thumb
    window->PortToGlobalPoint(global);
    // The moves are queued before the click because HandleClick tracks the mouse until it is
    // released. The last entry, with the button up, ends the tracking; at the same place as the
    // one before, it brings msg_ThumbDragged but no third action.
    TarnPPQueueMouse({static_cast<SInt16>(global.v + 10), global.h}, true);
    TarnPPQueueMouse({static_cast<SInt16>(global.v + 30), global.h}, true);
    TarnPPQueueMouse({static_cast<SInt16>(global.v + 30), global.h}, false);
    EventRecord press{};
    press.what = mouseDown;
    press.where = global;
    TarnPPMouseMoved(global, true);
    window->HandleClick(press, 3);
    ASSERT_EQ(ear.heard, (std::vector<MessageT>{msg_ScrollAction, msg_ScrollAction, msg_ThumbDragged}));
    EXPECT_EQ(ear.actions[0].hotSpot, kControlIndicatorPart);
    EXPECT_EQ(ear.actions[0].value, 10);
    EXPECT_EQ(ear.actions[1].value, 30);
    EXPECT_EQ(ear.actions[0].scrollBar, &bar);
    EXPECT_EQ(bar.GetValue(), 30);
    // An arrow reports its part for the listener to scroll; the bar's value is the listener's to change.
    ear.heard.clear();
    ear.actions.clear();
    pptest::ClickAt(window, 288, 195);
    ASSERT_EQ(ear.actions.size(), 1u);
    EXPECT_EQ(ear.actions[0].hotSpot, kControlDownButtonPart);
    EXPECT_EQ(bar.GetValue(), 30);
}

TEST_F(ControlsTest, MenuBarFindsCommandsAndFollowsCommandStatus) {
    LApplication app;
    app.MakeMenuBar();
    LMenu file(128, "File");
    // Pascal strings: the first byte is the length, 4 for Quit and 5 for Close.
    const unsigned char quit[] = {4, 'Q', 'u', 'i', 't'};
    const unsigned char close[] = {5, 'C', 'l', 'o', 's', 'e'};
    // The last argument is the item to insert after: 0 puts Close first, 1 puts Quit behind it as
    // item 2.
    file.InsertCommand(close, cmd_Close, 0);
    file.InsertCommand(quit, cmd_Quit, 1);
    LMenuBar::GetCurrentMenuBar()->InstallMenu(&file, 0);
    EXPECT_EQ(LMenuBar::GetCurrentMenuBar()->FindCommand(128, 2), cmd_Quit);
    // Neither an item past the end nor a menu that is not installed is an error; both give
    // cmd_Nothing.
    EXPECT_EQ(LMenuBar::GetCurrentMenuBar()->FindCommand(128, 3), cmd_Nothing);
    EXPECT_EQ(LMenuBar::GetCurrentMenuBar()->FindCommand(129, 1), cmd_Nothing);
    LCommander::SwitchTarget(&app);
    app.UpdateMenus();
    EXPECT_FALSE(IsMenuItemEnabled(file.GetMacMenuH(), 1));  // nobody closes
    EXPECT_TRUE(IsMenuItemEnabled(file.GetMacMenuH(), 2));
    EXPECT_FALSE(LCommander::sUpdateCommandStatus);
    MenuTrackingData data;
    EXPECT_EQ(GetMenuTrackingData(nullptr, &data), -5620);
    EXPECT_TRUE(app.ProcessCommand(cmd_Quit));
    EXPECT_EQ(app.GetState(), programState_Quitting);
    // file is a local declared after app and dies before it, so it leaves the menu bar first.
    LMenuBar::GetCurrentMenuBar()->RemoveMenu(&file);
}

}  // namespace
