#include "CFRunLoop.h"
#include "PlatformClock.h"
#include "TarnRunLoopPost.h"
#include "TarnRunLoopQtBridge.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A notification queued on the main thread's run loop arrives while the program sits in Qt's exec().
TEST(RunLoopQtBridge, WorkPostedToTheMainRunLoopRunsInsideQtsLoop) {
    int argc = 1;
    char name[] = "bridge";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    TarnCFRunLoopServiceFromQt();
    TarnCFRunLoopServiceFromQt();  // a second call adds no second timer
    EXPECT_EQ(app.findChildren<QTimer*>("TarnCFRunLoopBridge").size(), 1);

    CFRunLoopSourceRef source = TarnRunLoopPostSourceCreate();
    CFRunLoopAddSource(CFRunLoopGetMain(), source, kCFRunLoopDefaultMode);
    int delivered = 0;
    TarnRunLoopSourcePost(source, [&] {
        ++delivered;
        QCoreApplication::exit(7);
    });
    // The bound only guards a broken bridge: the post is due at the bridge's first turn.
    QTimer::singleShot(5000, &app, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(app.exec(), 7);
    EXPECT_EQ(delivered, 1);
    CFRunLoopRemoveSource(CFRunLoopGetMain(), source, kCFRunLoopDefaultMode);
    CFRelease(source);
}

// A Qt application with the bridge and a post source on the main run loop, settled: what the start-up made due
// has had its turn.
class BridgedLoop : public ::testing::Test {
protected:
    BridgedLoop() : m_app(m_argc, m_argv), source(TarnRunLoopPostSourceCreate()) {
        TarnCFRunLoopServiceFromQt();
        CFRunLoopAddSource(CFRunLoopGetMain(), source, kCFRunLoopDefaultMode);
        QCoreApplication::processEvents();
    }
    ~BridgedLoop() override {
        for (CFRunLoopTimerRef timer : m_timers) {
            CFRunLoopTimerInvalidate(timer);
            CFRelease(timer);
        }
        CFRunLoopRemoveSource(CFRunLoopGetMain(), source, kCFRunLoopDefaultMode);
        CFRelease(source);
    }

    QTimer& bridgeTimer() { return *m_app.findChild<QTimer*>("TarnCFRunLoopBridge"); }

    // A CF timer on the main loop in the default mode that counts its firings.
    void addTimer(double inSeconds, double interval, int* fired) {
        CFRunLoopTimerContext context{0, fired, nullptr, nullptr, nullptr};
        CFRunLoopTimerRef timer = CFRunLoopTimerCreate(
            nullptr, CFAbsoluteTimeGetCurrent() + inSeconds, interval, 0, 0,
            [](CFRunLoopTimerRef, void* info) { ++*static_cast<int*>(info); }, &context);
        CFRunLoopAddTimer(CFRunLoopGetMain(), timer, kCFRunLoopDefaultMode);
        m_timers.push_back(timer);
    }

    // Runs Qt's loop until `done` holds (or a bound that only a broken bridge reaches); its real time in ms.
    qint64 runQtUntil(const std::function<bool()>& done) {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!done() && elapsed.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return elapsed.elapsed();
    }

private:
    int m_argc = 1;
    char m_name[8] = "bridge";
    char* m_argv[2] = {m_name, nullptr};
    QCoreApplication m_app;
    std::vector<CFRunLoopTimerRef> m_timers;

protected:
    CFRunLoopSourceRef source;
};

// Whatever makes the run loop due, from this thread or another one, is handled at the very next turn of Qt's
// loop: no timer of the bridge had to come round first.
TEST_F(BridgedLoop, AWakeUpOrASignalledSourceGetsTheNextTurnOfQtsLoop) {
    int performed = 0;
    const struct {
        const char* name;
        std::function<void()> makeDue;
        int performs;
    } cases[] = {
        {"a wake-up", [] { CFRunLoopWakeUp(CFRunLoopGetMain()); }, 0},
        {"a post on this thread", [&] { TarnRunLoopSourcePost(source, [&] { ++performed; }); }, 1},
        {"a post from another thread",
         [&] { std::thread([&] { TarnRunLoopSourcePost(source, [&] { ++performed; }); }).join(); }, 1},
        {"three posts at once, one turn",
         [&] {
             for (int i = 0; i < 3; ++i) TarnRunLoopSourcePost(source, [&] { ++performed; });
         },
         3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        performed = 0;
        const unsigned long long before = TarnCFRunLoopQtBridgeTurns();
        c.makeDue();
        EXPECT_FALSE(bridgeTimer().isActive());
        QCoreApplication::processEvents();  // one turn of Qt's loop, which waits for nothing
        EXPECT_EQ(TarnCFRunLoopQtBridgeTurns(), before + 1);
        EXPECT_EQ(performed, c.performs);
    }
}

// A Qt loop that sleeps is woken by a post from another thread, as the simulated kernel delivers bus changes.
TEST_F(BridgedLoop, APostFromAnotherThreadWakesASleepingQtLoop) {
    bool performed = false;
    const unsigned long long before = TarnCFRunLoopQtBridgeTurns();
    std::thread worker([&] { TarnRunLoopSourcePost(source, [&] { performed = true; }); });
    runQtUntil([&] { return performed; });
    worker.join();
    EXPECT_TRUE(performed);
    EXPECT_EQ(TarnCFRunLoopQtBridgeTurns(), before + 1);
}

// The bridge's one single-shot timer is armed at the next CF timer's fire date and gives the run loop exactly one
// turn there; a repeating CF timer gets it armed again for its next date. Time is virtual: each fire date is
// reached by moving the clock, and the bridge's timer is then made due by hand.
TEST_F(BridgedLoop, ACFTimerFiresAtItsFireDateThroughTheBridgesSingleShotTimer) {
    platform::VirtualTimeScope virtualTime;
    constexpr int kFireInMs = 40'000;
    constexpr int kIntervalMs = 30'000;
    int fired = 0;
    addTimer(kFireInMs / 1000.0, kIntervalMs / 1000.0, &fired);
    QCoreApplication::processEvents();  // the timer's addition has its turn, which arms the bridge's timer
    QTimer& timer = bridgeTimer();
    EXPECT_TRUE(timer.isSingleShot());
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.timerType(), Qt::PreciseTimer);
    EXPECT_NEAR(timer.interval(), kFireInMs, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(fired, 0);

    const unsigned long long before = TarnCFRunLoopQtBridgeTurns();
    for (int firing = 1; firing <= 2; ++firing) {
        SCOPED_TRACE(firing);
        platform::Clock::advanceUs(static_cast<std::uint64_t>(firing == 1 ? kFireInMs : kIntervalMs) * 1000);
        timer.start(0);
        runQtUntil([&] { return fired == firing; });
        EXPECT_EQ(fired, firing);
        EXPECT_EQ(TarnCFRunLoopQtBridgeTurns(), before + static_cast<unsigned>(firing));
        EXPECT_TRUE(timer.isActive());
        EXPECT_NEAR(timer.interval(), kIntervalMs, 1);
    }
}

// With nothing signalled and no CF timer, nothing is armed and a turn of Qt's loop gives the run loop none.
TEST_F(BridgedLoop, NothingWakesWhenNothingIsDue) {
    int fired = 0;
    addTimer(0, 0, &fired);  // a one-shot timer that is due at once, and then gone
    runQtUntil([&] { return fired == 1; });
    ASSERT_EQ(fired, 1);
    EXPECT_FALSE(bridgeTimer().isActive());
    const unsigned long long before = TarnCFRunLoopQtBridgeTurns();
    QCoreApplication::processEvents();
    EXPECT_EQ(TarnCFRunLoopQtBridgeTurns(), before);
    EXPECT_FALSE(bridgeTimer().isActive());
}

// A callout that runs a nested Qt loop (a modal dialog) does not get the default mode run again from inside it;
// what was posted meanwhile runs once it has returned, in the same turn.
TEST_F(BridgedLoop, WorkPostedDuringANestedQtLoopRunsAfterTheCalloutReturns) {
    std::vector<std::string> order;
    TarnRunLoopSourcePost(source, [&] {
        order.push_back("dialog opens");
        TarnRunLoopSourcePost(source, [&] { order.push_back("posted meanwhile"); });
        QEventLoop dialog;
        QTimer::singleShot(20, &dialog, &QEventLoop::quit);
        dialog.exec();
        order.push_back("dialog closed");
    });
    const unsigned long long before = TarnCFRunLoopQtBridgeTurns();
    runQtUntil([&] { return order.size() == 3; });
    EXPECT_EQ(order, (std::vector<std::string>{"dialog opens", "dialog closed", "posted meanwhile"}));
    EXPECT_EQ(TarnCFRunLoopQtBridgeTurns(), before + 2);
}

// While turns are held (a window waiting inside a draw to come on screen), Qt's loop gives the run loop none:
// neither what a post makes due nor a CF timer runs. Once the hold ends, all of it runs at Qt's next turn.
TEST_F(BridgedLoop, WhileTurnsAreHeldNothingRunsAndWhatCameDueRunsAfterwards) {
    int performed = 0;
    int fired = 0;
    {
        const TarnCFRunLoopQtTurnsHeld outer;
        {
            const TarnCFRunLoopQtTurnsHeld inner;
            TarnRunLoopSourcePost(source, [&] { ++performed; });
            addTimer(0, 0, &fired);
            for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(performed, 0) << "a hold still lives";
        EXPECT_EQ(fired, 0);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(performed, 1);
    EXPECT_EQ(fired, 1);
}

}  // namespace
