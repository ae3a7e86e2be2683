// One pass of the event loop with a person at the screen: it sleeps until something is due (a window event, a
// notification or timer of the main run loop), and hands out null events only while periodicals need time.
#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

#include "Answerer.h"
#include "CFRunLoop.h"
#include "LPeriodical.h"
#include "PPTestSupport.h"
#include "PlatformClock.h"
#include "TarnRunLoopQtBridge.h"
#include "UEventPass.h"

namespace {

class CountingPeriodical : public LPeriodical {
public:
    void SpendTime(const EventRecord&) override { ++calls; }
    int calls = 0;
};

// A person's session for one test: passes wait for events. The bridge services the main run loop in Qt's loop,
// as the programs start it.
class PersonPass : public pptest::PPTest {
protected:
    void SetUp() override {
        PPTest::SetUp();
        platform::answerer::setMode(platform::answerer::Mode::Person);
        TarnCFRunLoopServiceFromQt();
        QCoreApplication::processEvents();
        // A pass that a broken loop would never end is ended by this, and the test fails on its time.
        m_bound = std::make_unique<QTimer>();
        m_bound->setSingleShot(true);
        m_bound->start(5000);
    }
    void TearDown() override {
        m_bound.reset();
        // The other tests of this program pump the run loop themselves: the bridge ends with its timer.
        delete QCoreApplication::instance()->findChild<QTimer*>("TarnCFRunLoopBridge");
        PPTest::TearDown();
    }

    // The state of the pass's null-event timer while the pass waits, seen from an event handled inside it.
    struct NullEventTimer {
        bool exists = false;
        bool active = false;
        int interval = 0;
    };
    NullEventTimer passWithAnEvent() {
        NullEventTimer seen;
        QTimer::singleShot(0, QCoreApplication::instance(), [&seen] {
            if (auto* t = QCoreApplication::instance()->findChild<QTimer*>("TarnPPNullEventTimer")) {
                seen = {true, t->isActive(), t->interval()};
            }
        });
        TarnPPEventPass();
        return seen;
    }

private:
    std::unique_ptr<QTimer> m_bound;
};

// With no periodical installed, a pass sleeps until the run loop's timer is due: the bridge's timer is armed at
// the fire date and no timer of the pass's own wakes it. Time is virtual: the bridge's timer is made due by hand.
TEST_F(PersonPass, WithoutPeriodicalsAPassSleepsUntilARunLoopTimerIsDue) {
    ASSERT_FALSE(TarnPPHasPeriodicals());
    platform::VirtualTimeScope virtualTime;
    bool fired = false;
    CFRunLoopTimerContext context{0, &fired, nullptr, nullptr, nullptr};
    CFRunLoopTimerRef timer = CFRunLoopTimerCreate(
        nullptr, CFAbsoluteTimeGetCurrent() + 30, 0, 0, 0,
        [](CFRunLoopTimerRef, void* info) { *static_cast<bool*>(info) = true; }, &context);
    CFRunLoopAddTimer(CFRunLoopGetMain(), timer, kCFRunLoopDefaultMode);
    // One pass for the timer's addition: it arms the bridge at the fire date.
    TarnPPEventPass();
    auto* bridgeTimer = QCoreApplication::instance()->findChild<QTimer*>("TarnCFRunLoopBridge");
    ASSERT_NE(bridgeTimer, nullptr);
    EXPECT_TRUE(bridgeTimer->isActive());
    EXPECT_NEAR(bridgeTimer->interval(), 30000, 1);
    EXPECT_FALSE(fired);
    EXPECT_FALSE(passWithAnEvent().active);
    // The fire date comes: the bridge's timer is what ends the next pass, and the run loop's timer fires in it.
    platform::Clock::advanceUs(30'000'000);
    bridgeTimer->start(0);
    TarnPPEventPass();
    EXPECT_TRUE(fired);
    CFRunLoopTimerInvalidate(timer);
    CFRelease(timer);
}

// While an idler or a repeater is installed the pass waits at most a null event's interval; once none is, it
// waits for events alone.
TEST_F(PersonPass, ANullEventTimerRunsOnlyWhilePeriodicalsAreInstalled) {
    CountingPeriodical periodical;
    const struct {
        const char* name;
        void (LPeriodical::*start)();
        bool armed;
    } cases[] = {
        {"an idler", &LPeriodical::StartIdling, true},
        {"a repeater", &LPeriodical::StartRepeating, true},
        {"none", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        periodical.StopIdling();
        periodical.StopRepeating();
        if (c.start != nullptr) (periodical.*c.start)();
        periodical.calls = 0;
        const NullEventTimer seen = passWithAnEvent();
        EXPECT_EQ(seen.active, c.armed);
        if (c.armed) {
            EXPECT_EQ(seen.interval, kTarnPPNullEventIntervalMs);
        }
        EXPECT_EQ(periodical.calls, c.armed ? 1 : 0);
        // Stopped once the pass is over: it never wakes a program between passes.
        auto* timer = QCoreApplication::instance()->findChild<QTimer*>("TarnPPNullEventTimer");
        EXPECT_TRUE(timer == nullptr || !timer->isActive());
    }
}

// With a periodical and nothing else to do, the pass ends at the null event's interval and gives it time. The
// interval is shortened for the test: no event at all comes during the pass.
TEST_F(PersonPass, APeriodicalGetsANullEventWhenNoEventComes) {
    CountingPeriodical periodical;
    periodical.StartRepeating();
    passWithAnEvent();
    auto* nullEvent = QCoreApplication::instance()->findChild<QTimer*>("TarnPPNullEventTimer");
    ASSERT_NE(nullEvent, nullptr);
    periodical.calls = 0;
    nullEvent->setInterval(0);
    TarnPPEventPass();
    nullEvent->setInterval(kTarnPPNullEventIntervalMs);
    EXPECT_EQ(periodical.calls, 1);
    EXPECT_FALSE(nullEvent->isActive());
}

}  // namespace
