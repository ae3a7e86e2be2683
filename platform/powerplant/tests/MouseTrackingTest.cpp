// Following a held button through the window's own mouse events: a press, moves and a release that reach the
// program together are taken one at a time, as a drag a hand makes quickly; a press queued behind a release waits
// for the click before it to end, and so do a key and a request to close (one that closed the window would leave
// the click followed on a window that is gone).
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>

#include <functional>
#include <string>
#include <vector>

#include "PPTestSupport.h"
#include "UMouseTracking.h"
#include "detail/WindowWidget.h"

namespace {

using pptest::PPTest;

// Follows each press on it until the release, noting every mouse state it sees: "press h,v", "down h,v" for each
// state with the button held, "up h,v" where it was released (global coordinates).
class TrackingPane : public LPane {
public:
    TrackingPane(const SPaneInfo& info, std::vector<std::string>* log) : LPane(info), mLog(log) {}

protected:
    void ClickSelf(const SMouseDownEvent& event) override {
        Note("press", event.macEvent.where);
        Point mouse = event.macEvent.where;
        while (StillDown()) {
            GetGlobalMouse(&mouse);
            Note("down", mouse);
        }
        GetGlobalMouse(&mouse);
        Note("up", mouse);
    }

private:
    void Note(const char* what, Point p) {
        mLog->push_back(std::string(what) + " " + std::to_string(p.h) + "," + std::to_string(p.v));
    }
    std::vector<std::string>* mLog;
};

// Notes the keys it is handed and its closing, and closes as any window does.
class NotingWindow : public LWindow {
public:
    NotingWindow(const SWindowInfo& info, std::vector<std::string>* log, LWindow** self)
        : LWindow(info, nullptr), mLog(log), mSelf(self) {}
    ~NotingWindow() override { *mSelf = nullptr; }
    bool HandleKeyPress(const EventRecord& key) override {
        mLog->push_back(std::string("key ") + static_cast<char>(key.message & charCodeMask));
        return true;
    }
    void AttemptClose() override {
        mLog->push_back("close");
        LWindow::AttemptClose();
    }

private:
    std::vector<std::string>* mLog;
    LWindow** mSelf;
};

class MouseTrackingTest : public PPTest {
protected:
    void SetUp() override {
        PPTest::SetUp();
        SWindowInfo windowInfo;
        windowInfo.title = "Test";
        windowInfo.bounds = {100, 100, 250, 300};
        window = new NotingWindow(windowInfo, &log, &window);
        window->Show();
        window->Select();
        SPaneInfo info = PaneInfoAt(1, 0, 0, 200, 150);
        info.superView = window;
        new TrackingPane(info, &log);
    }
    void TearDown() override {
        delete window;
        QCoreApplication::processEvents();
        PPTest::TearDown();
    }

    void Send(QEvent::Type type, SInt16 h, SInt16 v, bool buttonHeld = true) {
        pptest::SendMouse(window, type, h, v, buttonHeld);
    }
    void PressWhile(SInt16 h, SInt16 v, const std::function<void()>& arrive) { pptest::PressWhile(window, h, v, arrive); }
    // A port point as the log writes it, in global coordinates.
    std::string At(SInt16 h, SInt16 v) const {
        Point global{v, h};
        window->PortToGlobalPoint(global);
        return std::to_string(global.h) + "," + std::to_string(global.v);
    }

    LWindow* window = nullptr;
    std::vector<std::string> log;
};

TEST_F(MouseTrackingTest, APressMovesAndAReleaseThatArriveTogetherAreFollowedOneByOne) {
    PressWhile(20, 20, [this] {
        Send(QEvent::MouseMove, 30, 25);
        Send(QEvent::MouseMove, 60, 40);
        Send(QEvent::MouseButtonRelease, 60, 40);
    });
    EXPECT_EQ(log, (std::vector<std::string>{"press " + At(20, 20), "down " + At(30, 25), "down " + At(60, 40),
                                             "up " + At(60, 40)}));
}

TEST_F(MouseTrackingTest, APressQueuedBehindAReleaseIsFollowedAfterTheClickBeforeIt) {
    PressWhile(20, 20, [this] {
        Send(QEvent::MouseButtonRelease, 20, 20);
        Send(QEvent::MouseButtonPress, 100, 80);
        Send(QEvent::MouseMove, 110, 90);
        Send(QEvent::MouseButtonRelease, 110, 90);
    });
    EXPECT_EQ(log, (std::vector<std::string>{"press " + At(20, 20), "up " + At(20, 20)}));
    QCoreApplication::processEvents();
    EXPECT_EQ(log, (std::vector<std::string>{"press " + At(20, 20), "up " + At(20, 20), "press " + At(100, 80),
                                             "down " + At(110, 90), "up " + At(110, 90)}));
}

TEST_F(MouseTrackingTest, WhatComesAfterAReleaseIsPastForTheNextPress) {
    PressWhile(20, 20, [this] {
        Send(QEvent::MouseButtonRelease, 20, 20);
        Send(QEvent::MouseMove, 150, 10, false);
    });
    log.clear();
    PressWhile(40, 40, [this] { Send(QEvent::MouseButtonRelease, 40, 40); });
    EXPECT_EQ(log, (std::vector<std::string>{"press " + At(40, 40), "up " + At(40, 40)}));
}

TEST_F(MouseTrackingTest, AKeyOrARequestToCloseThatComesDuringAClickIsHandledAfterIt) {
    struct Arrival {
        const char* what;
        std::function<void(LWindow*)> send;
    };
    const Arrival arrivals[] = {
        {"key x",
         [](LWindow* w) {
             QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
             QCoreApplication::sendEvent(w->GetWidget(), &key);
         }},
        {"close",
         [](LWindow* w) {
             QCloseEvent close;
             QCoreApplication::sendEvent(w->GetWidget(), &close);
         }},
    };
    for (const Arrival& arrival : arrivals) {
        SCOPED_TRACE(arrival.what);
        log.clear();
        const std::string press = "press " + At(20, 20), up = "up " + At(20, 20);
        PressWhile(20, 20, [this, &arrival] {
            arrival.send(window);
            if (window != nullptr) Send(QEvent::MouseButtonRelease, 20, 20);
        });
        EXPECT_EQ(log, (std::vector<std::string>{press, up}));
        QCoreApplication::processEvents();
        EXPECT_EQ(log, (std::vector<std::string>{press, up, arrival.what}));
    }
    EXPECT_EQ(window, nullptr) << "the request to close did not close the window";
}

}  // namespace
