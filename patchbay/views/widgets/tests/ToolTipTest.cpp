// Tool tips on virtual ticks: the mouse tracker follows queued mouse positions, the tip waits for the mouse to
// rest, opens once per stay and closes itself; the click watcher and the view with a fixed tip.
#include "CToolTip.h"
#include "LHintMouseTracker.h"
#include "LString.h"
#include "PPTestSupport.h"
#include "PlatformClock.h"
#include "Processes.h"
#include "QDText.h"
#include "QDWindows.h"
#include "TarnQuickDraw.h"
#include "TarnQuickDrawQt.h"
#include "UMouseTracking.h"
#include "WidgetTestSupport.h"

namespace {

using widgettest::Ear;

// Listens to any message and keeps those from msg_MouseEntered to msg_MouseLeft, which it treats
// as one unbroken range.
struct RecordingAttachment : LAttachment {
    RecordingAttachment() : LAttachment(msg_AnyMessage, true) {}
    void ExecuteSelf(MessageT message, void*) override {
        if (message >= msg_MouseEntered && message <= msg_MouseLeft) heard.push_back(message);
    }
    std::vector<MessageT> heard;
};

// Notes where each click landed, in global coordinates, and then lets LWindow handle it as usual.
struct ClickRecordingWindow : LWindow {
    explicit ClickRecordingWindow(const SWindowInfo& info) : LWindow(info, nullptr) {}
    void HandleClick(const EventRecord& event, SInt16 part) override {
        clicks.push_back(event.where);
        LWindow::HandleClick(event, part);
    }
    std::vector<Point> clicks;
};

class ToolTipTest : public pptest::PPTest {
protected:
    // The window's content starts at (100, 100) on the screen, so a global point is the port point
    // plus 100 each way. The pane covers 20 to 100 across and 20 to 50 down: (30, 30) is on it,
    // (250, 150) is on the bare window. StartRepeating lets DevoteTimeToRepeaters reach the
    // tracker.
    void SetUp() override {
        PPTest::SetUp();
        TarnSetFrontProcessIsCurrent(true);
        SWindowInfo info;
        info.title = "Room";
        info.bounds = {100, 100, 300, 400};
        window = new ClickRecordingWindow(info);
        window->Show();
        window->Select();
        pane = new LPane(Info(1, 20, 20, 80, 30));
        tip = new CToolTipAttachment(msg_AnyMessage, true, nullptr);
        tip->mText = "Input 1";
        pane->AddAttachment(tip);
        tracker.SetOverlapSearch(false);
        tracker.StartRepeating();
    }
    // The tip goes before the window that owns it. The last pane moused is static and would point
    // at a deleted pane, and the closing case for a program in the background leaves the front
    // process flag false.
    void TearDown() override {
        if (CToolTipWindow::sToolTipWin != nullptr) CToolTipWindow::sToolTipWin->DoClose();
        delete window;
        LPane::SetLastPaneMoused(nullptr);
        TarnSetFrontProcessIsCurrent(true);
        PPTest::TearDown();
    }
    SPaneInfo Info(PaneIDT id, SInt32 left, SInt32 top, SInt16 width, SInt16 height) const {
        SPaneInfo info = PaneInfoAt(id, left, top, width, height);
        info.superView = window;
        return info;
    }
    // The mouse at the window's port point after ticks more ticks; every repeater hears of it.
    void MouseAt(SInt16 h, SInt16 v, int ticks = 0) {
        Point global{v, h};
        window->PortToGlobalPoint(global);
        MouseAtGlobal(global, ticks);
    }
    static void MouseAtGlobal(Point global, int ticks) {
        // Ticks are sixtieths of a second. The division rounds down, and the extra microsecond
        // makes up for it: one tick is 16666 + 1 = 16667, just past the true 16666.67. The clock
        // moves first, so the event's TickCount already has the new time.
        platform::Clock::advanceUs(static_cast<std::uint64_t>(ticks) * 1000000 / 60 + 1);
        TarnPPMouseMoved(global, false);
        EventRecord event{};
        event.what = nullEvent;
        event.when = TickCount();
        event.where = global;
        LPeriodical::DevoteTimeToRepeaters(event);
    }
    static CToolTipWindow* Tip() { return CToolTipWindow::sToolTipWin; }

    // Declared before the tracker, so virtual time is running before the tracker is made and until
    // after it is gone.
    platform::VirtualTimeScope virtualTime;
    LHintMouseTracker tracker;
    ClickRecordingWindow* window = nullptr;
    LPane* pane = nullptr;
    CToolTipAttachment* tip = nullptr;
};

TEST_F(ToolTipTest, OpensAfterTheMouseRestsAndOncePerStay) {
    MouseAt(30, 30);
    // 59 ticks after the mouse came in there is no tip yet; the next tick makes 60 and opens it.
    // Moving a pixel inside the pane does not start the wait again.
    MouseAt(31, 30, 59);
    EXPECT_EQ(Tip(), nullptr);
    MouseAt(32, 30, 1);
    ASSERT_NE(Tip(), nullptr);
    EXPECT_EQ(Tip()->GetText(), "Input 1");
    EXPECT_EQ(Tip()->GetOwner(), window);
    // The tip is one line: as wide as the text and a pixel; 16 pixels below the mouse.
    Rect bounds;
    Tip()->GetGlobalBounds(bounds);
    EXPECT_EQ(bounds.right - bounds.left, StringWidth(LStr255("Input 1")) + 1);
    EXPECT_EQ(bounds.top, 100 + 30 + 16);
    EXPECT_EQ(bounds.left, 100 + 32);
    // The hot rectangle is the pane's frame on the screen: 20 + 100 each way.
    Rect hot = Tip()->GetHotRect();
    EXPECT_EQ(hot.left, 120);
    EXPECT_EQ(hot.top, 120);
    // Closed by hand, it does not open again while the mouse stays.
    Tip()->DoClose();
    // 200 ticks is well past the 60-tick wait, so it is the stay, not the time, that holds the tip
    // back.
    MouseAt(33, 30, 200);
    EXPECT_EQ(Tip(), nullptr);
    // Out and back in: a new stay.
    MouseAt(250, 150, 1);
    MouseAt(30, 30, 1);
    MouseAt(30, 30, 60);
    EXPECT_NE(Tip(), nullptr);
}

TEST_F(ToolTipTest, PressBeforeTheDelayCancelsTheTip) {
    MouseAt(30, 30);
    MouseAt(30, 30, 30);
    pptest::ClickAt(window, 30, 30);
    // 130 ticks after the mouse came in, and 100 after the press, there is still no tip.
    MouseAt(30, 30, 100);
    EXPECT_EQ(Tip(), nullptr);
}

TEST_F(ToolTipTest, LifetimeClosesTheTipWithTheMouseStillThere) {
    tip->mLifetime = 300;
    MouseAt(30, 30);
    MouseAt(30, 30, 60);
    ASSERT_NE(Tip(), nullptr);
    // The lifetime runs from the opening: the tip is still there at 299 ticks and gone at 300.
    MouseAt(30, 30, 299);
    EXPECT_NE(Tip(), nullptr);
    MouseAt(30, 30, 1);
    EXPECT_EQ(Tip(), nullptr);
}

// act brings about one reason to close. A case that makes a window hands it back through other,
// and the test deletes it.
struct CloseCase {
    const char* name;
    void (*act)(ToolTipTest& test, LWindow*& other);
};

// The cases are lambdas outside the class and cannot reach the fixture's protected MouseAt, so
// Move makes it public for them.
class ToolTipClosingTest : public ToolTipTest, public ::testing::WithParamInterface<CloseCase> {
public:
    void Move(SInt16 h, SInt16 v) { MouseAt(h, v, 1); }
    LWindow* Window() const { return window; }
};

TEST_P(ToolTipClosingTest, ClosesWhenItShouldNoLonger) {
    MouseAt(30, 30);
    MouseAt(30, 30, 60);
    ASSERT_NE(Tip(), nullptr);
    MouseAt(30, 30, 1);
    ASSERT_NE(Tip(), nullptr);  // resting on the pane keeps it
    LWindow* other = nullptr;
    GetParam().act(*this, other);
    // One more pass lets the tip notice the change. Where the mouse had left the pane, this also
    // starts a new stay, but one tick is too short to open another tip.
    MouseAt(30, 30, 1);
    EXPECT_EQ(Tip(), nullptr);
    delete other;
}

INSTANTIATE_TEST_SUITE_P(
    Reasons, ToolTipClosingTest,
    ::testing::Values(CloseCase{"MouseLeavesThePane", [](ToolTipTest& test, LWindow*&) {
                                    static_cast<ToolTipClosingTest&>(test).Move(150, 150);
                                }},
                      CloseCase{"AnotherWindowInFront", [](ToolTipTest&, LWindow*& other) {
                                    other = pptest::MakeWindow(50, 50);
                                }},
                      CloseCase{"ProgramInTheBackground",
                                [](ToolTipTest&, LWindow*&) { TarnSetFrontProcessIsCurrent(false); }}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ToolTipTest, NewTipClosesTheOldOne) {
    auto* second = new LPane(Info(2, 150, 20, 80, 30));
    auto* secondTip = new CToolTipAttachment(msg_AnyMessage, true, nullptr);
    secondTip->mText = "Output 2";
    second->AddAttachment(secondTip);
    MouseAt(30, 30);
    MouseAt(30, 30, 60);
    ASSERT_NE(Tip(), nullptr);
    // The window reference is kept rather than the tip object, because the old tip is gone once
    // the second one opens.
    WindowRef first = Tip()->GetMacWindow();
    secondTip->CreateToolTipWindow();
    ASSERT_NE(Tip(), nullptr);
    EXPECT_EQ(Tip()->GetText(), "Output 2");
    EXPECT_NE(Tip()->GetMacWindow(), first);
    EXPECT_EQ(LWindow::FetchWindowObject(first), nullptr);  // closed
}

TEST_F(ToolTipTest, ClickOnTheTipGoesToTheWindowUnderIt) {
    MouseAt(30, 30);
    MouseAt(30, 30, 60);
    ASSERT_NE(Tip(), nullptr);
    EventRecord event{};
    event.what = mouseDown;
    // Global and v first: 150 down and 40 across in the window below.
    event.where = Point{250, 140};
    event.when = TickCount();
    Tip()->HandleClick(event, inContent);
    ASSERT_EQ(window->clicks.size(), 1u);
    EXPECT_EQ(window->clicks[0].v, 250);
}

// A name with a letter Mac Roman lacks ("ă") opens a tip that draws that letter, not the "?" of its Mac Roman form.
TEST_F(ToolTipTest, ATipShowsANameBeyondMacRomanWhole) {
    // Opens the tip with the given text and returns its pixels, closing the tip left by the call
    // before.
    const auto opened = [&](const char* text) {
        if (Tip() != nullptr) Tip()->DoClose();
        tip->mText = text;
        MouseAt(30, 30);
        MouseAt(31, 30, 60);
        EXPECT_NE(Tip(), nullptr) << text;
        // An ASSERT cannot be used in a lambda that returns a value, so a missing tip gives back a
        // null image.
        if (Tip() == nullptr) return QImage();
        EXPECT_EQ(Tip()->GetText(), text);
        Tip()->UpdatePort();
        // Copied, so that the picture outlives the tip's port.
        QImage pixels = TarnQDPortImage(Tip()->GetMacPort()).copy();
        MouseAt(200, 150);  // away: the next stay opens the next tip
        return pixels;
    };
    const QImage macRoman = opened("Sal? Mare");
    // The two escapes are the UTF-8 bytes of the letter. Drawn through Mac Roman, both texts would
    // give the same picture.
    const QImage whole = opened("Sal\xC4\x83 Mare");
    // A null image would also differ from the other one, so it is ruled out first.
    EXPECT_FALSE(whole.isNull());
    EXPECT_NE(whole, macRoman);
}

TEST_F(ToolTipTest, TipStaysOnTheScreen) {
    // A narrow, short screen: the text passes the right edge and the bottom.
    tip->mText = "A rather long tool tip text";
    const Rect screen{0, 0, 160, 200};
    TarnQDSetScreen(&screen, 22);
    // On the screen the mouse is at (190, 140). A tip starting there would pass the right edge at
    // 200, so it is pushed left. 16 pixels below the mouse is 156, too close to the bottom at 160,
    // so it goes above the pane, whose top is 100 + 20.
    MouseAt(90, 40);
    MouseAt(90, 40, 60);
    ASSERT_NE(Tip(), nullptr);
    Rect bounds;
    Tip()->GetGlobalBounds(bounds);
    EXPECT_EQ(bounds.right, 200);
    EXPECT_EQ(bounds.right - bounds.left, StringWidth(LStr255("A rather long tool tip text")) + 1);
    EXPECT_EQ(bounds.bottom, 120);  // on the pane's top edge
}

TEST_F(ToolTipTest, TrackerTellsPanesOfTheMouse) {
    auto* recorder = new RecordingAttachment;
    pane->AddAttachment(recorder);
    MouseAt(30, 30);
    MouseAt(31, 30);
    MouseAt(250, 150);
    EXPECT_EQ(recorder->heard, (std::vector<MessageT>{msg_MouseEntered, msg_MouseWithin, msg_MouseLeft}));
    // No other pane lies at (250, 150), so the window itself becomes the last pane moused.
    EXPECT_EQ(LPane::GetLastPaneMoused(), window);
    // Outside every window there is no pane.
    MouseAtGlobal(Point{700, 900}, 1);
    EXPECT_EQ(LPane::GetLastPaneMoused(), nullptr);
}

TEST_F(ToolTipTest, OverlapSearchPrefersThePaneInsideTheOneFound) {
    // Panes are made on top of each other: the big view last, so a click finds it.
    auto* small = new LPane(Info(3, 200, 100, 20, 20));
    auto* big = new LView(Info(4, 180, 80, 100, 80), SViewInfo{});
    tracker.SetOverlapSearch(false);
    // The point is inside both panes; without the overlap search the one made last wins.
    MouseAt(205, 105);
    EXPECT_EQ(LPane::GetLastPaneMoused(), big);
    tracker.SetOverlapSearch(true);
    MouseAt(206, 105);
    EXPECT_EQ(LPane::GetLastPaneMoused(), small);
}

TEST_F(ToolTipTest, ClickWatcherCountsTripleClicksAsDouble) {
    constexpr MessageT kSingle = 701;
    constexpr MessageT kDouble = 702;
    auto* watcher = new CClickWatcher(Info(5, 150, 100, 40, 40), SViewInfo{});
    watcher->SetSingleClickMessage(kSingle);
    watcher->SetDoubleClickMessage(kDouble);
    Ear ear;
    watcher->AddListener(&ear);
    for (SInt16 count : {SInt16{1}, SInt16{2}, SInt16{3}}) {
        // Click is called directly, so the count a real press would set is set by hand.
        LPane::sClickCount = count;
        SMouseDownEvent event{};
        event.whereLocal = Point{110, 160};
        watcher->Click(event);
    }
    // This fixture's TearDown does not reset the static count.
    LPane::sClickCount = 0;
    EXPECT_EQ(ear.Messages(), (std::vector<MessageT>{kSingle, kDouble, kDouble}));
    EXPECT_EQ(ear.heard[0].second, watcher);
}

TEST_F(ToolTipTest, StaticTextGivesItselfOneTip) {
    auto* text = new CTipinStaticText(Info(6, 10, 150, 60, 20), SViewInfo{});
    EXPECT_EQ(text->GetToolTip(), nullptr);
    const std::size_t before = text->GetAttachments().size();
    Point port{155, 20};
    EventRecord event{};
    text->AdjustMouse(port, event, nullptr);
    // The first call makes the tip; the second must find it and not attach another, hence one
    // attachment more than before.
    text->AdjustMouse(port, event, nullptr);
    ASSERT_NE(text->GetToolTip(), nullptr);
    EXPECT_EQ(text->GetAttachments().size(), before + 1);
    EXPECT_EQ(text->GetToolTip()->mText, "Tool Tip Hint");
    EXPECT_EQ(text->GetToolTip()->mLifetime, 300u);
}

}  // namespace
