// Clicks go to the deepest enabled visible pane under the mouse, its attachments first; frames follow their
// bindings when the super view grows; scrolling moves sub panes with the image.
#include <QCoreApplication>

#include <string>
#include <vector>

#include "LAttachment.h"
#include "PPTestSupport.h"

namespace {

using pptest::PPTest;

// One log shared by the pane classes of this file, in order of arrival. SetUp clears it, and a
// test that presses more than once clears it again between presses, so that each comparison sees
// one press only.
std::vector<std::string> gClicks;

class ClickPane : public LPane {
public:
    ClickPane(const SPaneInfo& info, std::string name) : LPane(info), mName(std::move(name)) {}

protected:
    // Logs the name and whereLocal as "name@h,v", with " control" added when the controlKey bit is
    // set. A test can thus check in one string which pane was hit, where, and with which modifier.
    void ClickSelf(const SMouseDownEvent& event) override {
        gClicks.push_back(mName + "@" + std::to_string(event.whereLocal.h) + "," + std::to_string(event.whereLocal.v) +
                          ((event.macEvent.modifiers & controlKey) != 0 ? " control" : ""));
    }

private:
    std::string mName;
};

class MousePane : public LPane {
public:
    explicit MousePane(const SPaneInfo& info) : LPane(info) {}
    void MouseEnter(Point, const EventRecord&) override { gClicks.push_back("enter " + std::to_string(mPaneID)); }
    void MouseWithin(Point, const EventRecord&) override { gClicks.push_back("within " + std::to_string(mPaneID)); }
    void MouseLeave() override { gClicks.push_back("leave " + std::to_string(mPaneID)); }
};

class ClickView : public LView {
public:
    ClickView(const SPaneInfo& info, std::string name) : LView(info, SViewInfo{}), mName(std::move(name)) {}

protected:
    void ClickSelf(const SMouseDownEvent&) override { gClicks.push_back(mName); }

private:
    std::string mName;
};

class Gate : public LAttachment {
public:
    // The base class listens for msg_Click only and is told through letHostRun whether the host
    // may go on. The log is borrowed: it must live as long as clicks can reach the gate.
    Gate(bool letHostRun, std::vector<std::string>* log) : LAttachment(msg_Click, letHostRun), mLog(log) {}

protected:
    void ExecuteSelf(MessageT message, void*) override { mLog->push_back("gate " + std::to_string(message)); }

private:
    std::vector<std::string>* mLog;
};

// The view covers port (10, 10) to (160, 110), lower (20, 20) to (80, 60) and upper (40, 30) to
// (100, 70). So (25, 25) hits lower alone, (45, 35) lies in both, and (140, 100) is bare view. The
// tests below rely on these points.
class PaneClickTest : public PPTest {
protected:
    void SetUp() override {
        PPTest::SetUp();
        gClicks.clear();
        window = pptest::MakeWindow(200, 150);
        SPaneInfo outer = PaneInfoAt(10, 10, 10, 150, 100);
        outer.superView = window;
        view = new ClickView(outer, "view");
        SPaneInfo a = PaneInfoAt(1, 10, 10, 60, 40);  // in the view's image: port (20, 20)
        a.superView = view;
        lower = new ClickPane(a, "lower");
        SPaneInfo b = PaneInfoAt(2, 30, 20, 60, 40);  // overlaps lower; made later, so on top
        b.superView = view;
        upper = new ClickPane(b, "upper");
    }
    void TearDown() override {
        // The panes are sub panes of the window and go with it, so they are not deleted one by
        // one. The window goes before the base fixture is torn down.
        delete window;
        PPTest::TearDown();
    }

    LWindow* window = nullptr;
    LView* view = nullptr;
    LPane* lower = nullptr;
    LPane* upper = nullptr;
};

TEST_F(PaneClickTest, ClickReachesTheTopmostVisiblePaneAtTheDeepestLevel) {
    struct Case {
        SInt16 h;
        SInt16 v;
        const char* expected;
    };
    const Case cases[] = {
        {25, 25, "lower@25,25"},  // only the lower pane
        {45, 35, "upper@45,35"},  // where both overlap: the one on top
        {140, 100, "view"},       // the view, no pane under the mouse
    };
    for (const Case& c : cases) {
        gClicks.clear();
        pptest::ClickAt(window, c.h, c.v);
        EXPECT_EQ(gClicks, std::vector<std::string>{c.expected}) << c.h << "," << c.v;
    }
    // The search goes down through the levels, so asking the view or the window about the same
    // point gives the same pane.
    EXPECT_EQ(view->FindDeepSubPaneContaining(45, 35), upper);
    EXPECT_EQ(window->FindDeepSubPaneContaining(45, 35), upper);
}

// Through Qt: the left button clicks, the right button makes the Mac's control-click (a contextual-menu click),
// the middle button does nothing.
TEST_F(PaneClickTest, TheRightButtonIsAControlClickAndTheMiddleOneNoClick) {
    const struct {
        pptest::Button button;
        std::vector<std::string> expected;
    } cases[] = {
        {pptest::Button::Left, {"lower@25,25"}},
        {pptest::Button::Right, {"lower@25,25 control"}},
        {pptest::Button::Middle, {}},
    };
    for (const auto& c : cases) {
        gClicks.clear();
        pptest::PostClick(window, 25, 25, c.button);
        // The click arrives through Qt's event queue, so the log is read only after the queue has
        // been worked off.
        QCoreApplication::processEvents();
        EXPECT_EQ(gClicks, c.expected) << static_cast<int>(c.button);
    }
}

TEST_F(PaneClickTest, HiddenPanesLetClicksThroughDisabledOnesSwallowThem) {
    // A hidden pane is left out of the search, so the same point now reaches lower. A disabled one
    // is still hit: it takes the click, and neither lower nor the view gets it.
    upper->Hide();
    pptest::ClickAt(window, 45, 35);
    EXPECT_EQ(gClicks, std::vector<std::string>{"lower@45,35"});
    upper->Show();
    upper->Disable();
    gClicks.clear();
    pptest::ClickAt(window, 45, 35);
    EXPECT_TRUE(gClicks.empty());
    // A pane inside a disabled view is disabled too.
    upper->Enable();
    // Upper was enabled again just before, so its own state is not what makes IsEnabled false
    // here; the view's state is.
    view->Disable();
    EXPECT_FALSE(upper->IsEnabled());
    pptest::ClickAt(window, 45, 35);
    EXPECT_TRUE(gClicks.empty());
}

TEST_F(PaneClickTest, AttachmentsSeeTheClickFirstAndCanStopTheHost) {
    std::vector<std::string> log;
    upper->AddAttachment(new Gate(true, &log));
    pptest::ClickAt(window, 45, 35);
    EXPECT_EQ(log, std::vector<std::string>{"gate 812"});
    EXPECT_EQ(gClicks.size(), 1u);
    // Both gates run, as the first one lets things continue, but one refusal is enough to keep
    // ClickSelf from being called.
    upper->AddAttachment(new Gate(false, &log));
    log.clear();
    gClicks.clear();
    pptest::ClickAt(window, 45, 35);
    EXPECT_EQ(log, (std::vector<std::string>{"gate 812", "gate 812"}));
    EXPECT_TRUE(gClicks.empty());
}

TEST_F(PaneClickTest, MouseMovesEnterStayInAndLeavePanes) {
    // The two panes cover h 100 to 120 and 130 to 150, both at v 60 to 80. They lie over the view,
    // yet get the mouse because they were added to the window after it.
    SPaneInfo a = PaneInfoAt(31, 100, 60, 20, 20);
    a.superView = window;
    auto* first = new MousePane(a);
    a.paneID = 32;
    a.left = 130;
    new MousePane(a);
    auto moveTo = [&](SInt16 h, SInt16 v) {
        EventRecord event{};
        // A Point holds v first, and the event must carry global coordinates, hence the conversion
        // before the call.
        event.where = {v, h};
        window->PortToGlobalPoint(event.where);
        window->HandleMouseMoved(event);
    };
    moveTo(105, 65);
    moveTo(106, 66);
    moveTo(135, 65);
    EXPECT_EQ(gClicks, (std::vector<std::string>{"enter 31", "within 31", "leave 31", "enter 32"}));
    // Going back makes the first pane the last one moused, which the deletion below needs in order
    // to prove anything.
    moveTo(105, 65);
    EXPECT_EQ(LPane::GetLastPaneMoused(), first);
    delete first;  // a pane that goes is forgotten as the last one moused
    EXPECT_EQ(LPane::GetLastPaneMoused(), nullptr);
}

TEST_F(PaneClickTest, BoundEdgesFollowTheSuperView) {
    SPaneInfo info = PaneInfoAt(3, 100, 50, 20, 20);
    info.superView = view;
    // The order is left, top, right, bottom. With only right and bottom bound, growing the view by
    // (30, 10) shifts the pane: its port corner goes from (110, 60) to (140, 70) and its size
    // stays. With all four bound, 20 x 20 becomes 50 x 30.
    info.bindings = {false, false, true, true};  // moves with the bottom-right corner
    auto* mover = new LPane(info);
    info.paneID = 4;
    info.bindings = {true, true, true, true};  // stretches
    auto* stretcher = new LPane(info);
    view->ResizeFrameBy(30, 10, false);
    SPoint32 where;
    SDimension16 size;
    mover->GetFrameLocation(where);
    mover->GetFrameSize(size);
    EXPECT_EQ(where.h, 140);
    EXPECT_EQ(where.v, 70);
    EXPECT_EQ(size.width, 20);
    stretcher->GetFrameSize(size);
    EXPECT_EQ(size.width, 50);
    EXPECT_EQ(size.height, 30);
}

TEST_F(PaneClickTest, ScrollingMovesSubPanesWithTheImageAndPinsToIt) {
    view->ResizeImageTo(400, 300, false);
    // Only 400 - 150 = 250 can be scrolled across, so 1000 is cut to 250, while 20 down fits. The
    // result tells whether the view moved: the last call asks for 10 more at the right end and
    // gets false.
    EXPECT_TRUE(view->ScrollPinnedImageBy(1000, 20, false));
    SPoint32 position;
    view->GetScrollPosition(position);
    EXPECT_EQ(position.h, 250);  // image 400 less frame 150
    EXPECT_EQ(position.v, 20);
    Rect local;
    lower->CalcLocalFrameRect(local);
    EXPECT_EQ(local.left, 10);  // the same place in the image
    Rect port;
    lower->CalcPortFrameRect(port);
    EXPECT_EQ(port.left, 20 - 250);
    EXPECT_FALSE(view->ScrollPinnedImageBy(10, 0, false));
}

}  // namespace
