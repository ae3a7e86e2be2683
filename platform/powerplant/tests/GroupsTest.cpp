// Radio groups keep one button on, tab groups move the target among their fields, command buttons send their
// command to the target, a picture that does not exist shows its gray frame, and captions wrap to their frame.
#include <QImage>

#include "LCaption.h"
#include "LCicnButton.h"
#include "LEditText.h"
#include "LKeyScrollAttachment.h"
#include "LPicture.h"
#include "LPlaceHolder.h"
#include "LRadioGroup.h"
#include "LStdButton.h"
#include "LTabGroup.h"
#include "PPTestSupport.h"
#include "QDPorts.h"
#include "QDText.h"
#include "TarnQuickDrawQt.h"

namespace {

using pptest::PPTest;

// Builds controls and commanders straight into the fixture's window with In(), drives them by
// value, key press or click, and reads the result back. Key presses go to LCommander's one static
// target, so the keyboard tests set it with SwitchTarget before the first key. Drawing tests call
// UpdatePort first and then sample pixels of the window's port image. Panes are made with new and
// left to the window, while the catching commanders are locals of their test.
constexpr CommandT kApply = static_cast<CommandT>(FOUR_CHAR_CODE("Aply"));

using GroupsTest = pptest::WindowTest;

TEST_F(GroupsTest, RadioGroupKeepsOneButtonOn) {
    auto* a = new LCheckBox(In(1, 0, 0, 80, 18), 1, 1, "A");
    auto* b = new LCheckBox(In(2, 0, 20, 80, 18), 2, 0, "B");
    auto* c = new LCheckBox(In(3, 0, 40, 80, 18), 3, 0, "C");
    auto* group = new LRadioGroup;
    window->AddAttachment(group);
    group->AddRadio(a);
    group->AddRadio(b);
    group->AddRadio(c);
    // A starts at 1 and nothing here clears it, so only the group can bring it back to 0.
    c->SetValue(1);
    EXPECT_EQ(a->GetValue(), 0);
    EXPECT_EQ(group->GetCurrentRadioID(), 3);
    b->SetValue(1);
    EXPECT_EQ(c->GetValue(), 0);
    EXPECT_EQ(group->GetCurrentRadioID(), 2);
}

TEST_F(GroupsTest, TabMovesTheTargetAmongTheFieldsInOrder) {
    auto* tabs = new LTabGroup(window);
    auto* first = new LEditText(In(1, 0, 0, 100, 22), tabs, "", 10);
    auto* second = new LEditText(In(2, 0, 30, 100, 22), tabs, "", 10);
    auto* third = new LEditText(In(3, 0, 60, 100, 22), tabs, "", 10);
    LCommander::SwitchTarget(first);
    // The steps build on each other: three Tabs from first reach second, third and then wrap to
    // first, and Shift-Tab wraps backwards to third before going on to second.
    const struct {
        EventModifiers modifiers;
        LCommander* expected;
    } steps[] = {{0, second}, {0, third}, {0, first}, {shiftKey, third}, {shiftKey, second}};
    for (const auto& step : steps) {
        EXPECT_TRUE(LCommander::GetTarget()->ProcessKeyPress(pptest::KeyEvent(char_Tab, step.modifiers)));
        EXPECT_EQ(LCommander::GetTarget(), step.expected);
    }
}

// Accepts whatever command it is sent and remembers the last one; last starts at 0, which differs
// from kApply, so a command that never arrived shows.
class CommandCatcher : public LCommander {
public:
    explicit CommandCatcher(LCommander* super) : LCommander(super) {}
    bool ObeyCommand(CommandT command, void*) override {
        last = command;
        return true;
    }
    CommandT last = 0;
};

// A commander of the group that holds commanders of its own (a panel and its node views) is stepped into: Tab moves
// among what it holds, not to the panel itself; a hidden field is passed over.
TEST_F(GroupsTest, TabStepsIntoACommanderThatHoldsOthersAndPassesOverAHiddenField) {
    auto* tabs = new LTabGroup(window);
    // Locals are destroyed in reverse order, so second and first go before panel, the commander
    // that holds them.
    CommandCatcher panel(tabs);
    CommandCatcher first(&panel);
    CommandCatcher second(&panel);
    auto* hidden = new LEditText(In(1, 0, 0, 100, 22), tabs, "", 10);
    hidden->Hide();
    auto* field = new LEditText(In(2, 0, 30, 100, 22), tabs, "", 10);
    LCommander::SwitchTarget(&first);
    // Tab from second leaves the panel for field, skipping hidden, and the next one wraps to first
    // rather than to panel. Shift-Tab takes the same ring backwards: first, field, second.
    const struct {
        EventModifiers modifiers;
        LCommander* expected;
    } steps[] = {{0, &second}, {0, field}, {0, &first}, {shiftKey, field}, {shiftKey, &second}};
    for (const auto& step : steps) {
        EXPECT_TRUE(LCommander::GetTarget()->ProcessKeyPress(pptest::KeyEvent(char_Tab, step.modifiers)));
        EXPECT_EQ(LCommander::GetTarget(), step.expected);
    }
    // The last step leaves second as the target, and second dies with this scope, so the target is
    // handed to the window.
    LCommander::SwitchTarget(window);
}

TEST_F(GroupsTest, CommandButtonSendsItsCommandToTheTarget) {
    CommandCatcher catcher(window);
    LCommander::SwitchTarget(&catcher);
    new LCmdBevelButton(In(1012, 10, 10, 80, 24), kApply, "Apply");
    // The button spans x 10 to 90 and y 10 to 34, so this point lies inside it.
    pptest::ClickAt(window, 20, 20);
    EXPECT_EQ(catcher.last, kApply);
}

// Rows of the caption's frame that hold ink, by line height: which lines were drawn.
std::vector<bool> InkedLines(const QImage& image, const Rect& frame, int lineHeight) {
    std::vector<bool> lines;
    // Only whole lines are judged; a strip at the bottom lower than lineHeight is left out.
    for (int top = frame.top; top + lineHeight <= frame.bottom; top += lineHeight) {
        bool ink = false;
        // Both loops end at the first dark pixel. The low byte of a QRgb is blue, and a value
        // below 128 counts as ink.
        for (int y = top; y < top + lineHeight && !ink; ++y)
            for (int x = frame.left; x < frame.right && !ink; ++x) ink = (image.pixel(x, y) & 0xFF) < 0x80;
        lines.push_back(ink);
    }
    return lines;
}

TEST_F(GroupsTest, CaptionsWrapAtWordsWithinTheirFrame) {
    struct Case {
        const char* text;
        std::vector<bool> lines;  // three lines of the 48-pixel frame
    };
    // The four texts cover one that fits a line, one too wide for 120 pixels, a carriage return
    // that breaks a text with room to spare, and an empty one that leaves no ink.
    const Case cases[] = {
        {"Short", {true, false, false}},
        {"The FireWire bus speed does not match the devices", {true, true, true}},
        {"One\rTwo", {true, true, false}},
        {"", {false, false, false}},
    };
    // GetFontInfo measures the font of the current port, so port, font and size must be set before
    // it is called.
    SetPort(window->GetMacPort());
    TextFont(0);  // the caption's font
    TextSize(12);
    FontInfo info;
    GetFontInfo(&info);
    const int lineHeight = info.ascent + info.descent + info.leading;
    // InkedLines advances by this height and would never end with 0.
    ASSERT_GT(lineHeight, 0);
    // Side by side in two columns, drawn by one update of the window.
    std::vector<LCaption*> captions;
    for (const Case& c : cases) {
        // Taken before the push, i runs from 0 to 3: ids 10 to 13, columns at x 10 and 150, and
        // rows four line heights apart, so one blank line separates the three-line frames.
        const auto i = static_cast<SInt32>(captions.size());
        captions.push_back(new LCaption(In(static_cast<PaneIDT>(10 + i), 10 + (i % 2) * 140, 10 + (i / 2) * lineHeight * 4,
                                           120, static_cast<SInt16>(lineHeight * 3)),
                                        c.text, 0));
    }
    window->UpdatePort();
    for (std::size_t i = 0; i < captions.size(); ++i) {
        SCOPED_TRACE(cases[i].text);
        Rect frame;
        captions[i]->CalcPortFrameRect(frame);
        EXPECT_EQ(InkedLines(TarnQDPortImage(window->GetMacPort()), frame, lineHeight), cases[i].lines);
    }
}

TEST_F(GroupsTest, MissingPictureDrawsAGrayFrameAndPlaceHolderReturnsItsOccupant) {
    auto* picture = new LPicture(In(5, 10, 10, 40, 20), SViewInfo{}, 9999);
    window->UpdatePort();
    const QImage& image = TarnQDPortImage(window->GetMacPort());
    EXPECT_EQ(image.pixel(10, 10) & 0xFFFFFF, 0u);  // the frame
    int dark = 0;
    // Row 15 is inside the frame, and x 12 to 47 gives 36 samples clear of its sides at 10 and 49.
    // A count strictly between 0 and 36 means a mixed pattern, neither blank nor solid.
    for (int x = 12; x < 48; ++x) {
        dark += (image.pixel(x, 15) & 0xFF) < 0x80 ? 1 : 0;
    }
    EXPECT_GT(dark, 0);   // the pattern has set bits
    EXPECT_LT(dark, 36);  // and clear ones
    auto* holder = new LPlaceHolder(In(6, 100, 100, 50, 30), SViewInfo{});
    // The occupant takes on the holder's frame: its right edge becomes 100 + 50 = 150, although
    // the picture itself was 40 wide.
    holder->InstallOccupant(picture);
    EXPECT_EQ(picture->GetSuperView(), holder);
    Rect frame;
    picture->CalcPortFrameRect(frame);
    EXPECT_EQ(frame.left, 100);
    EXPECT_EQ(frame.right, 150);
    // Removal undoes both changes, giving the picture its old super view and its old frame, x 10
    // to 50.
    EXPECT_EQ(holder->RemoveOccupant(), picture);
    picture->CalcPortFrameRect(frame);
    EXPECT_EQ(frame.left, 10);
    EXPECT_EQ(frame.right, 50);
    EXPECT_EQ(picture->GetSuperView(), window);
}

}  // namespace

namespace {

// A view that is also a commander, as tables are.
class KeyedView : public LView, public LCommander {
public:
    // The image is 400 by 300, starts unscrolled, and scrolls in units of 10 across and 16 down.
    KeyedView(const SPaneInfo& info, LCommander* super) : LView(info, SViewInfo{{400, 300}, {0, 0}, {10, 16}, 0}), LCommander(super) {}
    // Records the keys that get past the attachments, which is how the test tells a consumed key
    // from one passed on.
    bool HandleKeyPress(const EventRecord& event) override {
        keys.push_back(static_cast<UInt8>(event.message & charCodeMask));
        return true;
    }
    std::vector<UInt8> keys;
};

TEST_F(GroupsTest, KeyScrollAttachmentScrollsAndPassesOtherKeysOn) {
    auto* view = new KeyedView(In(40, 0, 0, 100, 50), window);
    view->AddAttachment(new LKeyScrollAttachment(view));
    LCommander::SwitchTarget(view);
    // Positions carry over from step to step. Page Down adds the view's height, 16 + 50 = 66; End
    // goes to 300 - 50 = 250 and also returns h from 10 to 0; Up then gives 250 - 16 = 234.
    const struct {
        UInt8 key;
        SInt32 h;
        SInt32 v;
    } steps[] = {{char_DownArrow, 0, 16}, {char_RightArrow, 10, 16}, {char_PageDown, 10, 66},
                 {char_End, 0, 250},      {char_UpArrow, 0, 234},    {char_Home, 0, 0}};
    for (const auto& step : steps) {
        EXPECT_TRUE(view->ProcessKeyPress(pptest::KeyEvent(step.key)));
        SPoint32 position;
        view->GetScrollPosition(position);
        EXPECT_EQ(position.h, step.h) << int(step.key);
        EXPECT_EQ(position.v, step.v) << int(step.key);
    }
    EXPECT_TRUE(view->keys.empty());
    view->ProcessKeyPress(pptest::KeyEvent('a'));
    EXPECT_EQ(view->keys, std::vector<UInt8>{'a'});
}

}  // namespace
