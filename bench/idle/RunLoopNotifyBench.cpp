// How soon a notification queued on the main thread's run loop reaches its handler while the program sits in Qt's
// loop (the CF run loop serviced through TarnRunLoopQtBridge), in real time:
// - from another thread, as the simulated kernel delivers bus changes and completions: the time from the post to
//   the handler, against a plain Qt queued call from the same thread measured in the same run ("x_qt_call", the
//   notification's latency as a multiple of the queued call's);
// - on the main thread itself: how many turns of Qt's loop (passes of processEvents that do not wait) go by
//   before the handler has run ("turns", the goal is 1).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QObject>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "CFRunLoop.h"
#include "TarnRunLoopPost.h"
#include "TarnRunLoopQtBridge.h"

namespace {

using Clock = std::chrono::steady_clock;

// Past this a notification counts as lost: the measurement stops instead of spinning for ever.
constexpr auto kLostBound = std::chrono::seconds(2);

// A thread that runs one piece of work when asked, as a kernel's delivery thread would.
class Worker {
public:
    Worker() : m_thread([this] { run(); }) {}
    ~Worker() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_ready.notify_one();
        m_thread.join();
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void ask(std::function<void()> work) {
        {
            std::lock_guard lock(m_mutex);
            m_work = std::move(work);
        }
        m_ready.notify_one();
    }

private:
    void run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_ready.wait(lock, [this] { return m_stopping || m_work; });
            if (m_stopping) return;
            std::function<void()> work = std::move(m_work);
            m_work = nullptr;
            lock.unlock();
            work();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::function<void()> m_work;
    bool m_stopping = false;
    std::thread m_thread;
};

// The main thread's run loop with a post source, serviced from Qt's loop.
struct MainLoop {
    MainLoop() : source(TarnRunLoopPostSourceCreate()) {
        TarnCFRunLoopServiceFromQt();
        CFRunLoopAddSource(CFRunLoopGetMain(), source, kCFRunLoopDefaultMode);
    }
    ~MainLoop() {
        CFRunLoopRemoveSource(CFRunLoopGetMain(), source, kCFRunLoopDefaultMode);
        CFRelease(source);
    }
    MainLoop(const MainLoop&) = delete;
    MainLoop& operator=(const MainLoop&) = delete;
    CFRunLoopSourceRef source;
};

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "notify_bench";
    static char* argv[] = {name, nullptr};
    static auto* app = new QCoreApplication(argc, argv);
    return *app;
}

// Waits in Qt's loop until `arrived` holds; the time it took from `posted`, or a negative time when lost.
double waitInQtLoop(const std::atomic<bool>& arrived, Clock::time_point posted, std::atomic<Clock::time_point>& at) {
    while (!arrived.load()) {
        if (Clock::now() - posted > kLostBound) return -1;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return std::chrono::duration<double, std::micro>(at.load() - posted).count();
}

void BM_NotificationFromAnotherThread(benchmark::State& state) {
    application();
    MainLoop loop;
    Worker worker;
    QObject receiver;
    double notificationUs = 0, queuedCallUs = 0;
    for (auto _ : state) {
        std::atomic<bool> arrived{false};
        std::atomic<Clock::time_point> at{};
        auto handler = [&] {
            at.store(Clock::now());
            arrived.store(true);
        };
        // The reference: a plain Qt queued call from the other thread.
        Clock::time_point posted = Clock::now();
        worker.ask([&] { QMetaObject::invokeMethod(&receiver, handler, Qt::QueuedConnection); });
        const double reference = waitInQtLoop(arrived, posted, at);
        arrived.store(false);
        posted = Clock::now();
        worker.ask([&] { TarnRunLoopSourcePost(loop.source, handler); });
        const double notification = waitInQtLoop(arrived, posted, at);
        if (reference < 0 || notification < 0) {
            state.SkipWithError("a notification did not arrive");
            break;
        }
        queuedCallUs += reference;
        notificationUs += notification;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["notify_us"] = notificationUs / runs;
    state.counters["qt_call_us"] = queuedCallUs / runs;
    state.counters["x_qt_call"] = queuedCallUs > 0 ? notificationUs / queuedCallUs : 0;
}

void BM_NotificationTurnsOnTheMainThread(benchmark::State& state) {
    application();
    MainLoop loop;
    unsigned long long turns = 0;
    for (auto _ : state) {
        bool arrived = false;
        TarnRunLoopSourcePost(loop.source, [&] { arrived = true; });
        const Clock::time_point posted = Clock::now();
        while (!arrived) {
            if (Clock::now() - posted > kLostBound) break;
            QCoreApplication::processEvents();
            ++turns;
        }
        if (!arrived) {
            state.SkipWithError("a notification did not arrive");
            break;
        }
    }
    state.counters["turns"] = static_cast<double>(turns) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_NotificationFromAnotherThread)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NotificationTurnsOnTheMainThread)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
