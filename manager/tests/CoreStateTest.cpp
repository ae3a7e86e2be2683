// The connection manager's core over a fake bus container, on virtual time: when it checks the bus, what each
// check does, how a load runs on the worker with the progress window, and how failures reach the alert members.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <tuple>

#include "AlertKind.h"
#include "CFRunLoop.h"
#include "CTarnCMApp.h"
#include "CTarnCMFSWindow.h"
#include "CTarnCMPBWindow.h"
#include "CarbonEvents.h"
#include "CoreFakeContainer.h"
#include "DialogNib.h"
#include "ETarnException.h"
#include "ManagerTestEnvironment.h"
#include "PlatformClock.h"
#include "SeamCore.h"

namespace {

class CoreTest : public ManagerTestEnvironment, protected SeamCore {
protected:
    CoreTest() {
        restoreGUID = "abc";
        core = make();
    }
    ~CoreTest() override {
        releaseHeld();
        core.reset();
    }

    // Runs the loop until the worker of the last load has ended.
    void endWorker() { ASSERT_TRUE(SeamCore::endWorker(*core)); }
    // Creates the container as the user does and lets its first load begin.
    void startConnected() {
        core->CTarnStartSelect(true, true);
        run(2.0);
    }

    std::unique_ptr<CTarnCMApp> core;
};

// ---- Timing ----

TEST_F(CoreTest, TheFirstLoadComesTwoSecondsAfterANewContainer) {
    core->CTarnStartSelect(true, true);
    ASSERT_NE(container, nullptr);
    EXPECT_TRUE(core->busy());
    run(1.99);
    EXPECT_EQ(chosen, 0);
    run(0.02);
    EXPECT_EQ(chosen, 1);
    EXPECT_EQ(container->populates, 1);
}

TEST_F(CoreTest, ARestartOnlyRefreshesTheDevicesAfterOneSecond) {
    core->CreateBusContainer(false);
    run(0.99);
    EXPECT_EQ(container->populates, 0);
    EXPECT_TRUE(core->busy());
    run(0.02);
    EXPECT_EQ(container->populates, 1);
    EXPECT_EQ(chosen, 0);
    EXPECT_FALSE(core->busy());
}

TEST_F(CoreTest, BusChangesCoalesceIntoOneCheckAtTheLast) {
    connected = true;
    core->CreateBusContainer(false);
    run(1.5);
    const int before = container->populates;
    // Three changes 1 s apart: each adds a check 3.5 s later; only the third acts.
    for (int i = 0; i < 3; ++i) {
        container->busChangeMux().raiseEvent();
        if (i < 2) run(1.0);
    }
    run(3.49);
    EXPECT_EQ(container->populates, before);
    run(0.02);
    EXPECT_EQ(container->populates, before + 1);
    EXPECT_EQ(chosen, 0);  // the streaming driver is connected: nothing to load
    EXPECT_FALSE(core->busy());
    run(10.0);
    EXPECT_EQ(container->populates, before + 1);
}

TEST_F(CoreTest, BusChangeWithoutStreamingConnectionLoadsOnce) {
    core->CreateBusContainer(false);
    run(1.5);
    for (int i = 0; i < 3; ++i) container->busChangeMux().raiseEvent();
    run(3.6);
    EXPECT_EQ(chosen, 1);
    endWorker();
    EXPECT_EQ(container->loads, std::vector<std::string>{"/presets/Studio.tnx"});
}

TEST_F(CoreTest, ChecksWaitWhileALoadRunsOrAnAlertIsPending) {
    holdLoads = true;
    startConnected();
    ASSERT_TRUE(core->loading());
    const int populates = container->populates;
    core->BusChangeEvent(1.0);
    run(5.0);  // looked at every second, never acted on
    EXPECT_EQ(container->populates, populates);
    endWorker();
    run(3.0);  // the progress window closes, then the waiting check acts
    EXPECT_EQ(container->populates, populates + 1);
}

// ---- What a check does ----

struct NextActionCase {
    const char* name;
    int nextAction;
    bool containerAfter;
    int containersMade;  // new containers during the check
    bool loads;
};

class CoreNextAction : public CoreTest, public testing::WithParamInterface<NextActionCase> {};

TEST_P(CoreNextAction, CheckActsOnTheNextAction) {
    const NextActionCase& c = GetParam();
    core->CreateBusContainer(false);
    run(1.5);
    const int made = CoreFakeContainer::s_made;
    container->connected = false;
    chosen = 0;
    core->m_nextAction = c.nextAction;
    core->BusChangeEvent(1.0);
    run(1.01);
    EXPECT_EQ(CoreFakeContainer::s_alive == 1, c.containerAfter);
    EXPECT_EQ(CoreFakeContainer::s_made - made, c.containersMade);
    EXPECT_EQ(chosen > 0, c.loads);
    if (chosen > 0) endWorker();
}

INSTANTIATE_TEST_SUITE_P(
    Actions, CoreNextAction,
    testing::Values(NextActionCase{"LoadWhenNeeded", 0, true, 0, true},
                    NextActionCase{"Recreate", 1, true, 1, false},
                    NextActionCase{"Delete", 2, false, 0, false},
                    NextActionCase{"ReloadAtNewRate", 3, true, 0, true}),
    [](const testing::TestParamInfo<NextActionCase>& param) { return std::string(param.param.name); });

TEST_F(CoreTest, RecreatingWhenReconnectingChecksAgainAfterOneSecond) {
    core->CreateBusContainer(false);
    run(1.5);
    const int made = CoreFakeContainer::s_made;
    core->m_nextAction = 1;
    core->loadState().reconnect = true;
    core->BusChangeEvent(1.0);
    run(1.01);
    EXPECT_EQ(CoreFakeContainer::s_made, made + 1);
    EXPECT_EQ(chosen, 0);
    run(1.0);  // the new container's check: not connected, so it loads
    EXPECT_EQ(chosen, 1);
    endWorker();
    EXPECT_FALSE(core->reconnect());
}

TEST_F(CoreTest, ContainerThatCannotBeMadeRaisesAnAlertByWhoStartedIt) {
    failCreation = true;
    for (bool byUser : {true, false}) {
        core->CTarnStartSelect(true, byUser);
        EXPECT_EQ(core->alertKind(), byUser ? 1 : 2);
        EXPECT_TRUE(core->alertPending());
        EXPECT_FALSE(core->busy());
        EXPECT_EQ(core->m_busContainer, nullptr);
        core->CloseAlertDialog(1);
    }
}

// The computer's node is terminated (its studio went) while an alert waits; acknowledging the alert asks for its own
// next step, yet the check that follows makes the container again first, which on a network that went fails and
// says why: nothing loads on the container the studio took with it.
TEST_F(CoreTest, ATerminatedNodeMakesTheContainerAgainWhateverAnAlertAskedForSince) {
    const struct {
        const char* what;
        int kind;
        int button;
    } kCases[] = {
        {"a failed rate change, which puts the last rate back", kAlertRateChangeFailed, 0},
        {"a failed load, tried again", kAlertConnectionFailed, 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        networkGone = false;
        core->CreateBusContainer(false);
        run(1.5);
        ASSERT_NE(core->m_busContainer, nullptr);
        raiseAlert(*core, c.kind, 1);
        core->NodeTerminated();
        networkGone = true;
        run(2.0);  // the check waits for the alert
        ASSERT_NE(core->m_busContainer, nullptr);
        const int loads = chosen;
        core->CloseAlertDialog(c.button);
        run(1.01);
        EXPECT_EQ(chosen, loads) << "a load ran on the container of the studio that went";
        EXPECT_EQ(core->m_busContainer, nullptr);
        EXPECT_TRUE(core->alertPending());
        EXPECT_EQ(core->alertKind(), kAlertApplicationEnds);
        EXPECT_EQ(core->alertCode(), kNetworkGone);
        EXPECT_EQ(core->m_busChangeCount, 0);
        if (chosen != loads) endWorker();
        core->loadState().alertPending = false;
    }
}

// ---- Progress ----

// Every change of the bar's count with the virtual time it happened at, stepping the loop by 1 ms.
struct ProgressLog {
    std::vector<std::pair<int, std::uint64_t>> changes;
    bool closed = false;

    void follow(CTarnCMApp& core, double seconds, const std::function<void()>& atEachStep = {}) {
        const std::uint64_t end = platform::Clock::nowMs() + static_cast<std::uint64_t>(seconds * 1000);
        while (platform::Clock::nowMs() < end) {
            CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.001, false);
            if (core.m_pbWindow == nullptr) {
                closed = true;
                return;
            }
            const int count = core.m_pbWindow->GetProgressCount();
            if (changes.empty() || changes.back().first != count) changes.emplace_back(count, platform::Clock::nowMs());
            if (atEachStep) atEachStep();
        }
    }
};

TEST_F(CoreTest, UnfinishedLoadCreepsInBands) {
    holdLoads = true;
    startConnected();
    ASSERT_NE(core->m_pbWindow, nullptr);
    ProgressLog log;
    log.follow(*core, 30.0);
    ASSERT_FALSE(log.closed);
    ASSERT_GT(log.changes.back().first, 900);
    // From each count, the next step and the wait before it.
    for (std::size_t i = 1; i + 1 < log.changes.size(); ++i) {
        const auto [count, at] = log.changes[i];
        const auto [nextCount, nextAt] = log.changes[i + 1];
        // The step follows the count at the firing; the wait before it was set by the firing before.
        const int previous = log.changes[i - 1].first;
        const int step = count <= 499 ? 2 : 1;
        const std::uint64_t wait = previous <= 749 ? 10 : previous <= 874 ? 20 : 80;
        ASSERT_EQ(nextCount - count, step) << "from " << count;
        ASSERT_EQ(nextAt - at, wait) << "from " << count;
    }
    endWorker();
}

TEST_F(CoreTest, FinishedLoadRunsTheBarToTheEndAndCloses) {
    holdLoads = true;
    startConnected();
    ProgressLog log;
    log.follow(*core, 5.0, [&] {
        if (container->holdLoads && core->m_pbWindow->GetProgressCount() >= 299) endWorker();
    });
    ASSERT_TRUE(log.closed);
    ASSERT_FALSE(core->busy());
    // After the worker ended at 299: steps of 6 every 10 ms up to 900, then of 2 past 1000.
    std::size_t i = 0;
    while (log.changes[i].first < 299) ++i;
    ASSERT_EQ(log.changes[i].first, 299);
    for (; i + 1 < log.changes.size(); ++i) {
        const auto [count, at] = log.changes[i];
        const auto [nextCount, nextAt] = log.changes[i + 1];
        ASSERT_EQ(nextCount - count, count <= 899 ? 6 : 2) << "from " << count;
        ASSERT_EQ(nextAt - at, 10u);
    }
    EXPECT_GT(log.changes.back().first, 999);
    EXPECT_EQ(TarnNibWindowCount(), 0);
    EXPECT_FALSE(core->alertPending());
}

TEST_F(CoreTest, SilentRestoreShowsNoWindowAndItsTimerEnds) {
    showWindow = false;
    startConnected();
    EXPECT_EQ(core->m_pbWindow, nullptr);
    EXPECT_EQ(TarnNibWindowCount(), 0);
    endWorker();
    run(0.05);
    EXPECT_EQ(core->m_progressTimer, nullptr);
    EXPECT_FALSE(core->busy());
}

// ---- Failures ----

struct LoadFailureCase {
    const char* name;
    std::function<void()> raise;
    int code;
};

class CoreLoadFailure : public CoreTest, public testing::WithParamInterface<LoadFailureCase> {};

TEST_P(CoreLoadFailure, FailedLoadEndsTheBarThenAlerts) {
    holdLoads = true;
    startConnected();
    container->failure = GetParam().raise;
    endWorker();
    EXPECT_TRUE(core->alertPending());
    EXPECT_EQ(core->alertKind(), 4);
    EXPECT_EQ(core->alertCode(), GetParam().code);
    ASSERT_NE(core->m_pbWindow, nullptr);
    run(0.01);  // the bar drops to 0 and is set to the end
    ASSERT_NE(core->m_pbWindow, nullptr);
    EXPECT_EQ(core->m_pbWindow->GetProgressCount(), 1000);
    EXPECT_TRUE(core->m_pbWindow->GetEndFlg());
    run(0.01);
    EXPECT_EQ(core->m_pbWindow, nullptr);
    EXPECT_TRUE(core->alertPending());
    EXPECT_FALSE(core->loading());
    EXPECT_TRUE(core->m_busContainer != nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Thrown, CoreLoadFailure,
    testing::Values(LoadFailureCase{"EnablerException", [] { throw VelmorTarn::ETarnCantOpen(); }, 1009},
                    LoadFailureCase{"Code", [] { throw ETarnCode{1017}; }, 1017},
                    LoadFailureCase{"Other", [] { throw 3; }, 1}),
    [](const testing::TestParamInfo<LoadFailureCase>& param) { return std::string(param.param.name); });

struct BeforeWorkerCase {
    const char* name;
    bool container;
    bool fits;
    bool reconnect;
    bool restoring;
    bool rateWindow;
    int kind;
    int code;
    bool pending;
};

class CoreLoadRefused : public CoreTest, public testing::WithParamInterface<BeforeWorkerCase> {};

TEST_P(CoreLoadRefused, LoadThatCannotStartLeavesItsAlert) {
    const BeforeWorkerCase& c = GetParam();
    if (c.container) {
        core->CreateBusContainer(false);
        run(1.5);
    }
    fits = c.fits;
    if (c.rateWindow) core->m_fsWindow = makeDialogWindow<CTarnCMFSWindow>(CFSTR("FSDialog"));
    core->loadState().reconnect = c.reconnect;
    core->loadState().restoringRate = c.restoring;
    core->LoadOneConfiguration(true, true, true, false);
    EXPECT_EQ(core->alertKind(), c.kind);
    EXPECT_EQ(core->alertCode(), c.code);
    EXPECT_EQ(core->alertPending(), c.pending);
    EXPECT_FALSE(core->loading());
    EXPECT_FALSE(core->busy());
    EXPECT_FALSE(core->hasWorkerHandle());
    if (c.kind == 4) {
        EXPECT_FALSE(core->reconnect());
    }
    if (c.rateWindow) {
        EXPECT_FALSE(core->sampleRateWindowOpen());  // closed, as the load was to close it
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CoreLoadRefused,
    testing::Values(BeforeWorkerCase{"NoContainer", false, true, false, false, false, 1, 1, true},
                    BeforeWorkerCase{"RateChangeNotConnected", true, true, false, false, true, 6, 1022, true},
                    BeforeWorkerCase{"NoPresetReconnecting", true, false, true, false, false, 4, 1001, true},
                    BeforeWorkerCase{"NoPresetRestoringRate", true, false, true, true, false, 9, 1, true},
                    // Nothing is connected: the person is told why (a notice), not left with a quiet icon.
                    BeforeWorkerCase{"NoPresetIsTold", true, false, false, false, false, 10, 1032, true}),
    [](const testing::TestParamInfo<BeforeWorkerCase>& param) { return std::string(param.param.name); });

TEST_F(CoreTest, LoadPastSixtySecondsTimesOutOnce) {
    holdLoads = true;
    startConnected();
    run(59.9);
    EXPECT_FALSE(core->chkTimeOut());
    run(0.2);
    EXPECT_TRUE(core->chkTimeOut());
    EXPECT_EQ(core->alertKind(), 2);
    EXPECT_EQ(core->alertCode(), 1);
    EXPECT_TRUE(core->alertPending());
    EXPECT_FALSE(core->chkTimeOut());
    endWorker();
}

TEST_F(CoreTest, SecondLoadWaitsForTheFirstWorker) {
    holdLoads = true;
    startConnected();
    container->waitForLoadsStarted(1);
    std::thread letGo([this] { container->release(); });
    core->LoadOneConfiguration(true, true, true, false);
    letGo.join();
    ASSERT_TRUE(core->waitForWorker());
    EXPECT_EQ(container->events, (std::vector<std::string>{"start", "end", "start", "end"}));
}

// Putting the rate last applied back after a failed change loads though the failed load left nothing connected,
// with the sample-rate window still open.
TEST_F(CoreTest, PuttingTheRateBackLoadsThoughNothingIsConnected) {
    core->CreateBusContainer(false);
    run(1.5);
    core->m_fsWindow = makeDialogWindow<CTarnCMFSWindow>(CFSTR("FSDialog"));
    core->loadState().restoringRate = true;
    core->LoadOneConfiguration(true, false, true, false);
    EXPECT_EQ(chosen, 1);
    EXPECT_TRUE(core->hasWorkerHandle());
    EXPECT_FALSE(core->alertPending());
    endWorker();
    EXPECT_EQ(container->loads, std::vector<std::string>{"/presets/Studio.tnx"});
    EXPECT_FALSE(core->loadState().restoringRate.load());
    core->CloseFSWindow();
}

// A failed load that put the network back as it was leaves it so: the alert's No keeps the container that holds it
// and disconnects nothing; Yes loads the preset again on it, connected as it is; a failed rate change loads nothing
// more, the rate last applied being back already. Each alert says so on its last line.
TEST_F(CoreTest, AFailedLoadThatPutTheNetworkBackKeepsItsContainerAndItsNetwork) {
    struct Case {
        const char* what;
        bool rateChange;
        int button;
        int kind;
        std::size_t loads;
    };
    for (const Case& c : {Case{"No", false, 0, 4, 1}, Case{"Yes", false, 1, 4, 2}, Case{"a rate change", true, 1, 6, 1}}) {
        SCOPED_TRACE(c.what);
        core = make();
        core->CreateBusContainer(false);
        run(1.5);
        ASSERT_NE(container, nullptr);
        container->connected = true;
        container->failure = [] { throw ETarnCode{1017}; };
        container->putBack = VelmorTarn::PutBack{VelmorTarn::PutBack::Outcome::Whole, {}, 0, {}, {}};
        if (c.rateChange) core->m_fsWindow = makeDialogWindow<CTarnCMFSWindow>(CFSTR("FSDialog"));
        const int made = CoreFakeContainer::s_made;
        core->LoadOneConfiguration(true, false, true, false);
        endWorker();
        run(0.1);
        ASSERT_TRUE(core->alertPending());
        EXPECT_EQ(core->alertKind(), c.kind);
        const std::string message = core->errorMessage();
        const std::string putBack = "\nThe network was put back as it was before the load.";
        EXPECT_EQ(message.substr(message.size() - std::min(message.size(), putBack.size())), putBack) << message;

        container->failure = nullptr;
        core->CloseAlertDialog(c.button);
        run(3.0);
        endWorker();
        EXPECT_EQ(CoreFakeContainer::s_made, made);
        EXPECT_EQ(container->disconnects, 0);
        EXPECT_EQ(container->loads.size(), c.loads);
        EXPECT_FALSE(core->alertPending());
        if (c.rateChange) core->CloseFSWindow();
    }
}

TEST_F(CoreTest, AcknowledgedAlertsSetTheNextStep) {
    core->CreateBusContainer(false);
    run(1.5);
    struct Case {
        int kind;
        int button;
        int nextAction;
        bool reconnect;
        bool restoring;
    };
    // A failed rate change puts the rate last applied back on the same container (4), without making it again.
    for (const Case& c : {Case{4, 1, 1, true, false}, Case{4, 0, 1, false, false}, Case{6, 0, 4, true, true},
                          Case{9, 1, 0, false, false}}) {
        core->m_nextAction = 5;
        core->loadState().alertKind = c.kind;
        core->loadState().alertPending = true;
        core->CloseAlertDialog(c.button);
        EXPECT_EQ(core->m_nextAction, c.nextAction) << c.kind;
        EXPECT_EQ(core->reconnect(), c.reconnect) << c.kind;
        EXPECT_EQ(core->loadState().restoringRate.load(), c.restoring) << c.kind;
        EXPECT_EQ(core->alertKind(), 0);
        EXPECT_FALSE(core->alertPending());
        core->loadState().reconnect = false;
    }
}

TEST_F(CoreTest, DestructorGivesUpAfterTheLoadTimeOutAndLeavesTheContainerToTheWorker) {
    holdLoads = true;
    startConnected();
    container->waitForLoadsStarted(1);
    const std::shared_ptr<CTarnCMApp::LoadState> state = core->sharedLoadState();
    // The destructor's wait never moves the clock itself: this thread plays the minute passing while it waits.
    std::atomic<bool> destroyed{false};
    std::atomic<std::uint64_t> advancedUs{0};
    std::thread clock([&destroyed, &advancedUs] {
        while (!destroyed) {
            platform::Clock::advanceUs(100'000);
            advancedUs += 100'000;
            std::this_thread::yield();
        }
    });
    core.reset();
    destroyed = true;
    clock.join();
    EXPECT_GE(advancedUs.load(), 60'000'000u);
    // Still held by the worker: neither disconnected nor deleted.
    EXPECT_EQ(CoreFakeContainer::s_alive, 1);
    EXPECT_EQ(container->disconnects, 0);
    {
        std::lock_guard<std::mutex> lock(container->mutex);
        EXPECT_EQ(container->loadsEnded, 0);
    }
    // Let go, the worker finishes its load into memory that is still valid.
    container->release();
    {
        std::unique_lock<std::mutex> lock(state->mutex);
        state->workerEnded.wait(lock, [&state] { return !state->workerRunning; });
    }
    EXPECT_TRUE(state->loadFinished);
    EXPECT_FALSE(state->loadFailed);
    {
        std::lock_guard<std::mutex> lock(container->mutex);
        EXPECT_EQ(container->events, (std::vector<std::string>{"start", "end"}));
    }
    delete container;
    container = nullptr;
}

TEST_F(CoreTest, DestructorWaitsOutAWorkerThatEndsWithinTheTimeOut) {
    holdLoads = true;
    startConnected();
    container->waitForLoadsStarted(1);
    CoreFakeContainer* held = container;
    // Just short of the minute after the destructor began to wait, the load is let go.
    std::thread clock([held] {
        for (int step = 0; step < 599; ++step) {
            platform::Clock::advanceUs(100'000);
            std::this_thread::yield();
        }
        held->release();
    });
    core.reset();
    clock.join();
    EXPECT_EQ(CoreFakeContainer::s_alive, 0);
    container = nullptr;
}

TEST_F(CoreTest, ACoreThatNeverStartedDetachesNothingWhateverIsNamedAndEndsQuietly) {
    // Start-up never attached the bus-reset handler: detaching finds nothing to undo, whichever interface is named,
    // and tearing the core down throws nothing.
    CTarnCMApp::BusResetDoneCallBackSubject& subject = core->m_busResetDoneSubject;
    ASSERT_EQ(subject.m_ref, nullptr);
    int elsewhere = 0;
    EXPECT_NO_THROW(subject.unSetDeviceObject(nullptr));
    EXPECT_NO_THROW(subject.unSetDeviceObject(reinterpret_cast<IOFireWireLibDeviceRef>(&elsewhere)));
    EXPECT_EQ(subject.m_ref, nullptr);
    EXPECT_NO_THROW(core.reset());
}

}  // namespace
