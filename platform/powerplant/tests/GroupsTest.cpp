// Radio groups keep one button on, tab groups move the target among their fields, command buttons send their
// command to the target, and a picture that does not exist shows its gray frame.
#include <QImage>

#include "LCicnButton.h"
#include "LEditText.h"
#include "LKeyScrollAttachment.h"
#include "LPicture.h"
#include "LPlaceHolder.h"
#include "LRadioGroup.h"
#include "LStdButton.h"
#include "LTabGroup.h"
#include "PPTestSupport.h"
#include "TarnQuickDrawQt.h"

namespace {

using pptest::PaneInfo;
using pptest::PPTest;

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
    const struct {
        EventModifiers modifiers;
        LCommander* expected;
    } steps[] = {{0, second}, {0, third}, {0, first}, {shiftKey, third}, {shiftKey, second}};
    for (const auto& step : steps) {
        EXPECT_TRUE(LCommander::GetTarget()->ProcessKeyPress(pptest::KeyEvent(char_Tab, step.modifiers)));
        EXPECT_EQ(LCommander::GetTarget(), step.expected);
    }
}

class CommandCatcher : public LCommander {
public:
    explicit CommandCatcher(LCommander* super) : LCommander(super) {}
    bool ObeyCommand(CommandT command, void*) override {
        last = command;
        return true;
    }
    CommandT last = 0;
};

TEST_F(GroupsTest, CommandButtonSendsItsCommandToTheTarget) {
    CommandCatcher catcher(window);
    LCommander::SwitchTarget(&catcher);
    new LCmdBevelButton(In(1012, 10, 10, 80, 24), kApply, "Apply");
    pptest::ClickAt(window, 20, 20);
    EXPECT_EQ(catcher.last, kApply);
}

TEST_F(GroupsTest, MissingPictureDrawsAGrayFrameAndPlaceHolderReturnsItsOccupant) {
    auto* picture = new LPicture(In(5, 10, 10, 40, 20), SViewInfo{}, 9999);
    window->UpdatePort();
    const QImage& image = TarnQDPortImage(window->GetMacPort());
    EXPECT_EQ(image.pixel(10, 10) & 0xFFFFFF, 0u);  // the frame
    int dark = 0;
    for (int x = 12; x < 48; ++x) {
        dark += (image.pixel(x, 15) & 0xFF) < 0x80 ? 1 : 0;
    }
    EXPECT_GT(dark, 0);   // the pattern has set bits
    EXPECT_LT(dark, 36);  // and clear ones
    auto* holder = new LPlaceHolder(In(6, 100, 100, 50, 30), SViewInfo{});
    holder->InstallOccupant(picture);
    EXPECT_EQ(picture->GetSuperView(), holder);
    Rect frame;
    picture->CalcPortFrameRect(frame);
    EXPECT_EQ(frame.left, 100);
    EXPECT_EQ(frame.right, 150);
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
    KeyedView(const SPaneInfo& info, LCommander* super) : LView(info, SViewInfo{{400, 300}, {0, 0}, {10, 16}, 0}), LCommander(super) {}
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
