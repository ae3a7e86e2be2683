// A window's draw outside an update (a progress window shown and drawn before the program goes busy): the window is
// on screen when the draw returns, and nothing else of the program runs inside it while it waits for that: no
// timer or notification of the run loop, no click, key, close or other window's drawing. Those run afterwards, in
// the order they came.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "CFRunLoop.h"
#include "LWindow.h"
#include "PPTestSupport.h"
#include "TarnRunLoopPost.h"
#include "TarnRunLoopQtBridge.h"
#include "UMouseTracking.h"
#include "detail/WindowWidget.h"

namespace {

using pptest::PPTest;

// A progress window as the patchbay shows one, shown and with all of it to draw.
LWindow* ShowProgressWindow() {
    SWindowInfo info;
    info.title = "Working";
    info.bounds = {300, 312, 360, 712};
    info.attributes = windAttr_Floating;
    auto* window = new LWindow(info, nullptr);
    window->Show();
    window->Refresh();
    return window;
}

bool OnScreen(LWindow* window) {
    const QWindow* handle = window->GetWidget()->windowHandle();
    return handle != nullptr && handle->isExposed();
}

// Whether a progress window's draw is going on, for what notes where it ran.
bool gDrawing = false;

std::string Noted(const char* what) { return std::string(what) + (gDrawing ? " inside the draw" : ""); }

void DrawProgressWindow(LWindow* progress) {
    gDrawing = true;
    progress->UpdatePort();
    gDrawing = false;
}

// A progress window is shown and drawn just before the program goes busy: it must be on screen by then, not when
// the event loop next runs.
TEST_F(PPTest, AWindowDrawnRightAfterShowingIsOnScreenBeforeTheProgramGoesOn) {
    LWindow* window = ShowProgressWindow();
    window->UpdatePort();
    EXPECT_TRUE(OnScreen(window));
    delete window;
}

// While that draw waits for the window to come on screen, the program's other work waits too: its run loop's
// timers (the main window's timer task) and notifications run only once the draw is over.
TEST_F(PPTest, AWindowsDrawRunsNoTimerOrNotificationWhileItWaitsToBeOnScreen) {
    TarnCFRunLoopServiceFromQt();
    QCoreApplication::processEvents();
    CFRunLoopSourceRef source = TarnRunLoopPostSourceCreate();
    CFRunLoopAddSource(CFRunLoopGetMain(), source, kCFRunLoopDefaultMode);
    std::vector<std::string> ran;
    std::function<void(const char*)> note = [&](const char* what) { ran.push_back(Noted(what)); };
    TarnRunLoopSourcePost(source, [&] { note("notification"); });
    CFRunLoopTimerContext context{0, &note, nullptr, nullptr, nullptr};
    CFRunLoopTimerRef timer = CFRunLoopTimerCreate(
        nullptr, CFAbsoluteTimeGetCurrent(), 0, 0, 0,
        [](CFRunLoopTimerRef, void* info) { (*static_cast<std::function<void(const char*)>*>(info))("timer"); },
        &context);
    CFRunLoopAddTimer(CFRunLoopGetMain(), timer, kCFRunLoopDefaultMode);

    LWindow* window = ShowProgressWindow();
    DrawProgressWindow(window);
    EXPECT_TRUE(OnScreen(window));
    EXPECT_TRUE(ran.empty()) << ran.front();
    QCoreApplication::processEvents();
    std::sort(ran.begin(), ran.end());
    EXPECT_EQ(ran, (std::vector<std::string>{"notification", "timer"})) << "both run once the draw is over";

    delete window;
    CFRunLoopTimerInvalidate(timer);
    CFRelease(timer);
    CFRunLoopRemoveSource(CFRunLoopGetMain(), source, kCFRunLoopDefaultMode);
    CFRelease(source);
}

// A pane whose first click tracks the mouse to the release and then, as a click that starts a long task does, shows
// a progress window and draws it at once.
class StartingPane : public LPane {
public:
    explicit StartingPane(const SPaneInfo& info) : LPane(info) {}
    ~StartingPane() override { delete progress; }
    void ClickSelf(const SMouseDownEvent&) override {
        clicks.push_back(Noted("click"));
        if (progress != nullptr) return;
        while (StillDown()) {
        }
        progress = ShowProgressWindow();
        onScreenBeforeTheDraw = OnScreen(progress);
        DrawProgressWindow(progress);
    }
    std::vector<std::string> clicks;
    LWindow* progress = nullptr;
    bool onScreenBeforeTheDraw = false;
};

class WindowDrawTest : public pptest::WindowTest {};

TEST_F(WindowDrawTest, ASecondPressThatCameDuringATrackingIsHandledAfterTheDrawThatFollowsIt) {
    auto* pane = new StartingPane(In(1, 10, 10, 100, 100));
    // The first press is tracked; meanwhile a quick hand clicks again, which waits for that tracking to end.
    pptest::PressWhile(window, 50, 50, [this] {
        pptest::SendMouse(window, QEvent::MouseButtonPress, 50, 50);
        pptest::SendMouse(window, QEvent::MouseButtonRelease, 50, 50);
    });
    ASSERT_NE(pane->progress, nullptr);
    EXPECT_FALSE(pane->onScreenBeforeTheDraw) << "the draw had nothing to wait for";
    EXPECT_TRUE(OnScreen(pane->progress));
    EXPECT_EQ(pane->clicks, std::vector<std::string>{"click"});
    QCoreApplication::processEvents();
    EXPECT_EQ(pane->clicks, (std::vector<std::string>{"click", "click"}));
}

// A window that notes what reaches the program from it: clicks, keys (as the target), requests to close it and the
// drawing of its panes.
class NotingWindow : public LWindow {
public:
    explicit NotingWindow(std::vector<std::string>& log) : LWindow(Info(), nullptr), mLog(log) {}
    void ClickInContent(const EventRecord&) override { mLog.push_back(Noted("click")); }
    bool HandleKeyPress(const EventRecord&) override {
        mLog.push_back(Noted("key"));
        return true;
    }
    void AttemptClose() override { mLog.push_back(Noted("close")); }
    void DrawSelf() override { mLog.push_back(Noted("draw")); }

private:
    static SWindowInfo Info() {
        SWindowInfo info;
        info.title = "Document";
        info.bounds = {100, 100, 300, 400};
        return info;
    }
    std::vector<std::string>& mLog;
};

struct ArrivalCase {
    const char* name;
    std::function<void(LWindow*)> arrive;
    const char* noted;
};

void PrintTo(const ArrivalCase& c, std::ostream* os) { *os << c.name; }

class WhatArrivesBeforeADraw : public PPTest, public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(WhatArrivesBeforeADraw, RunsOnlyOnceTheDrawIsOver) {
    std::vector<std::string> log;
    auto* document = new NotingWindow(log);
    document->Show();
    document->Select();
    QCoreApplication::processEvents();  // the document on screen and drawn
    log.clear();

    GetParam().arrive(document);
    LWindow* progress = ShowProgressWindow();
    ASSERT_FALSE(OnScreen(progress));
    DrawProgressWindow(progress);
    EXPECT_TRUE(OnScreen(progress));
    EXPECT_EQ(log, std::vector<std::string>{}) << "ran inside the draw";
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(log, std::vector<std::string>{GetParam().noted}) << "afterwards";
    delete progress;
    delete document;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WhatArrivesBeforeADraw,
    ::testing::Values(
        ArrivalCase{"AClick", [](LWindow* w) { pptest::PostClick(w, 20, 20); }, "click"},
        ArrivalCase{"AKey", [](LWindow* w) { pptest::PostKey(w, Qt::Key_A, "a"); }, "key"},
        ArrivalCase{"ARequestToClose",
                    [](LWindow* w) { QCoreApplication::postEvent(w->GetWidget(), new QCloseEvent); }, "close"},
        ArrivalCase{"AnUpdateOfAnotherWindow", [](LWindow* w) { w->Refresh(); }, "draw"}),
    [](const ::testing::TestParamInfo<ArrivalCase>& param) { return std::string(param.param.name); });

}  // namespace
