#include "CFRunLoop.h"
#include "CFString.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CFRunLoopPrivate.h"
#include "CFRuntime.h"
#include "PlatformClock.h"
#include "TarnRunLoopClock.h"
#include "TarnRunLoopDue.h"

// One lock guards every loop, source and timer of the process: membership, signalled and valid flags, stop and
// wake requests. A single lock keeps signalling from any thread free of lock-order questions; the work done under
// it is a few vector operations, and it is never held while calling out.

struct __CFRunLoop final : cfsim::CFObject {
    ~__CFRunLoop() override;
    std::condition_variable wake;  // waited on with g_lock
    std::vector<CFRunLoopSourceRef> sources;  // retained, in the order added
    std::map<CFRunLoopSourceRef, std::vector<std::string>> sourceModes;  // the modes each source was added in
    std::vector<CFRunLoopTimerRef> timers;    // retained
    bool stopRequested = false;
    bool wakeRequested = false;
    // Told when the loop becomes due, for a loop serviced from another event loop (TarnRunLoopDue.h).
    TarnCFRunLoopDueCallBack dueCallBack = nullptr;
    // Following the clock (virtual time): the loop waits for others to move the clock. What a test needs to
    // know whether it has caught up: whether it runs, the mode it last ran in, and whether it waits in it, until
    // when.
    bool followsClock = false;
    bool running = false;
    bool waiting = false;
    std::string lastMode;
    std::int64_t waitUntilUs = 0;
};

struct __CFRunLoopSource final : cfsim::CFObject {
    __CFRunLoopSource(CFIndex orderIn, const CFRunLoopSourceContext& contextIn) : order(orderIn), context(contextIn) {
        if (context.retain != nullptr) context.info = const_cast<void*>(context.retain(context.info));
    }
    ~__CFRunLoopSource() override {
        if (context.release != nullptr) context.release(context.info);
    }
    const CFIndex order;
    CFRunLoopSourceContext context;  // fixed after creation
    bool valid = true;
    bool signalled = false;
    std::vector<CFRunLoopRef> loops;  // the loops holding the source; each removes itself before it goes
};

struct __CFRunLoopTimer final : cfsim::CFObject {
    __CFRunLoopTimer(std::int64_t fireUsIn, std::int64_t intervalUsIn, CFIndex orderIn,
                     CFRunLoopTimerCallBack calloutIn, const CFRunLoopTimerContext& contextIn)
        : intervalUs(intervalUsIn), order(orderIn), callout(calloutIn), context(contextIn), fireUs(fireUsIn) {
        if (context.retain != nullptr) context.info = const_cast<void*>(context.retain(context.info));
    }
    ~__CFRunLoopTimer() override {
        if (context.release != nullptr) context.release(context.info);
    }
    const std::int64_t intervalUs;  // 0: one-shot
    const CFIndex order;
    const CFRunLoopTimerCallBack callout;
    CFRunLoopTimerContext context;
    std::int64_t fireUs;
    bool valid = true;
    CFRunLoopRef loop = nullptr;
    std::vector<std::string> modes;  // the modes of its loop it was added in
};

namespace {

std::mutex g_lock;
CFRunLoopRef g_mainLoop = nullptr;  // guarded by g_lock; holds one reference for the life of the process
// Loops that follow the clock, guarded by g_lock, and the condition that a follower began to wait or left a run
// (waited on with g_lock). Never destroyed: a detached worker thread may end its loop after main has returned.
std::vector<CFRunLoopRef>& g_followers = *new std::vector<CFRunLoopRef>;
std::condition_variable& g_followerSettled = *new std::condition_variable;

// A run of the loop is bounded to about 300 years, which keeps every time in microseconds far from overflow.
constexpr double kLongestSeconds = 1e10;
// Repeating timers fire at most once per microsecond.
constexpr std::int64_t kShortestIntervalUs = 1;

std::int64_t nowUs() { return static_cast<std::int64_t>(platform::Clock::nowUs()); }

std::int64_t secondsToUs(double seconds) {
    if (!(seconds > 0)) return 0;  // also NaN
    return std::llround(std::min(seconds, kLongestSeconds) * 1e6);
}

std::int64_t absoluteTimeToUs(CFAbsoluteTime time) {
    if (std::isnan(time)) return 0;
    return std::llround(std::clamp(time, -kLongestSeconds, kLongestSeconds) * 1e6);
}

// References taken for the duration of a pass (or handed over by a loop) and given back when it ends, also when
// a callout throws. Declared before any lock scope so the releases happen unlocked.
template <class Ref>
class PassReferences {
public:
    PassReferences() = default;
    PassReferences(const PassReferences&) = delete;
    PassReferences& operator=(const PassReferences&) = delete;
    ~PassReferences() {
        for (Ref ref : m_refs) CFRelease(ref);
    }
    void retain(Ref ref) { m_refs.push_back(static_cast<Ref>(const_cast<void*>(CFRetain(ref)))); }
    void adopt(Ref ref) { m_refs.push_back(ref); }
    std::vector<Ref>& list() { return m_refs; }

private:
    std::vector<Ref> m_refs;
};

// Due callbacks noted under the lock and made when this goes, after the lock scope it is declared before. Each
// call holds a reference to its loop, which another thread may otherwise give up meanwhile.
class DueCalls {
public:
    DueCalls() = default;
    DueCalls(const DueCalls&) = delete;
    DueCalls& operator=(const DueCalls&) = delete;
    ~DueCalls() {
        for (const auto& [rl, callback] : m_calls) {
            callback(rl);
            CFRelease(rl);
        }
    }
    void noteLocked(CFRunLoopRef rl) {
        if (rl->dueCallBack == nullptr) return;
        CFRetain(rl);
        m_calls.emplace_back(rl, rl->dueCallBack);
    }

private:
    std::vector<std::pair<CFRunLoopRef, TarnCFRunLoopDueCallBack>> m_calls;
};

// Mode names. An item added in the common modes runs in the default mode (the only common mode here).
const char kDefaultModeName[] = "kCFRunLoopDefaultMode";
const char kCommonModesName[] = "kCFRunLoopCommonModes";

std::string modeName(CFRunLoopMode mode) {
    if (mode == nullptr) return kDefaultModeName;
    char name[256] = {};
    if (!CFStringGetCString(mode, name, sizeof name, kCFStringEncodingUTF8)) return {};
    return name;
}

bool runsIn(const std::vector<std::string>& modes, const std::string& mode) {
    for (const std::string& m : modes) {
        if (m == mode || (m == kCommonModesName && mode == kDefaultModeName)) return true;
    }
    return false;
}

bool sourceRunsInLocked(const __CFRunLoop& rl, CFRunLoopSourceRef source, const std::string& mode) {
    auto it = rl.sourceModes.find(source);
    return it != rl.sourceModes.end() && runsIn(it->second, mode);
}

bool holdsAnythingInLocked(const __CFRunLoop& rl, const std::string& mode) {
    for (CFRunLoopSourceRef source : rl.sources)
        if (sourceRunsInLocked(rl, source, mode)) return true;
    for (CFRunLoopTimerRef timer : rl.timers)
        if (runsIn(timer->modes, mode)) return true;
    return false;
}

template <class T>
bool eraseOne(std::vector<T>& items, T item) {
    auto it = std::find(items.begin(), items.end(), item);
    if (it == items.end()) return false;
    items.erase(it);
    return true;
}

template <class T>
bool holds(const std::vector<T>& items, T item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

// Takes every source and timer out of the loop. Returns the loop's references; the caller releases them unlocked.
void detachAllLocked(__CFRunLoop& rl, std::vector<CFRunLoopSourceRef>& sources,
                     std::vector<CFRunLoopTimerRef>& timers) {
    sources.swap(rl.sources);
    timers.swap(rl.timers);
    rl.sourceModes.clear();
    for (CFRunLoopSourceRef source : sources) eraseOne(source->loops, static_cast<CFRunLoopRef>(&rl));
    for (CFRunLoopTimerRef timer : timers) {
        timer->loop = nullptr;
        timer->modes.clear();
    }
}

// A thread's loop ends with the thread: its sources are cancelled and its sources and timers given up. The main
// thread's loop stays (other threads may still hold it from CFRunLoopGetMain).
struct ThreadLoop {
    CFRunLoopRef loop = nullptr;
    ~ThreadLoop() {
        if (loop == nullptr) return;
        std::vector<CFRunLoopSourceRef> sources;
        std::vector<CFRunLoopTimerRef> timers;
        {
            std::lock_guard lock(g_lock);
            if (loop != g_mainLoop) detachAllLocked(*loop, sources, timers);
        }
        for (CFRunLoopSourceRef source : sources) {
            if (source->context.cancel != nullptr) source->context.cancel(source->context.info, loop, kCFRunLoopDefaultMode);
            CFRelease(source);
        }
        for (CFRunLoopTimerRef timer : timers) CFRelease(timer);
        CFRelease(loop);
    }
};
thread_local ThreadLoop t_loop;

bool onProcessMainThread() { return ::syscall(SYS_gettid) == ::getpid(); }

CFRunLoopRef mainLoopLocked() {
    if (g_mainLoop == nullptr) g_mainLoop = new __CFRunLoop;
    return g_mainLoop;
}

bool hasPendingWorkLocked(const __CFRunLoop& rl, const std::string& mode) {
    if (rl.stopRequested || rl.wakeRequested) return true;
    return std::any_of(rl.sources.begin(), rl.sources.end(), [&](CFRunLoopSourceRef s) {
        return s->signalled && sourceRunsInLocked(rl, s, mode);
    });
}

std::int64_t nextTimerUsLocked(const __CFRunLoop& rl, const std::string& mode) {
    std::int64_t next = INT64_MAX;
    for (CFRunLoopTimerRef timer : rl.timers)
        if (runsIn(timer->modes, mode)) next = std::min(next, timer->fireUs);
    return next;
}

// The loop's only waiting point. Returns at once when work is pending; otherwise until a source is signalled, the
// loop is woken or stopped, the next timer is due or the run's deadline comes. In virtual time it never sleeps:
// it moves the clock to the earlier of the next timer and the deadline, unless the loop follows the clock: then
// it waits until work comes or another thread has moved the clock that far.
void waitForWorkLocked(std::unique_lock<std::mutex>& lock, __CFRunLoop& rl, const std::string& mode,
                       std::int64_t deadlineUs) {
    if (hasPendingWorkLocked(rl, mode)) return;
    const std::int64_t untilUs = std::min(deadlineUs, nextTimerUsLocked(rl, mode));
    const std::int64_t now = nowUs();
    if (untilUs <= now) return;
    if (platform::Clock::isVirtual() && rl.followsClock) {
        rl.waiting = true;
        rl.waitUntilUs = untilUs;
        g_followerSettled.notify_all();
        platform::Clock::waitUntilUs(lock, rl.wake, static_cast<std::uint64_t>(untilUs),
                                     [&rl, &mode] { return hasPendingWorkLocked(rl, mode); });
        rl.waiting = false;
        return;
    }
    if (platform::Clock::isVirtual()) {
        platform::Clock::advanceUs(static_cast<std::uint64_t>(untilUs - now));
        return;
    }
    rl.wake.wait_for(lock, std::chrono::microseconds(untilUs - now),
                     [&rl, &mode] { return hasPendingWorkLocked(rl, mode); });
}

// The next firing of a repeating timer after now: one interval on, or the next future multiple when behind.
std::int64_t nextFireUs(std::int64_t fireUs, std::int64_t intervalUs, std::int64_t now) {
    std::int64_t next = fireUs + intervalUs;
    if (next <= now) next += ((now - next) / intervalUs + 1) * intervalUs;
    return next;
}

void fireDueTimers(CFRunLoopRef rl, const std::string& mode) {
    PassReferences<CFRunLoopTimerRef> due;
    PassReferences<CFRunLoopTimerRef> finished;  // the loop's references to one-shot timers that fired
    {
        std::lock_guard lock(g_lock);
        const std::int64_t now = nowUs();
        for (CFRunLoopTimerRef timer : rl->timers) {
            if (timer->fireUs <= now && runsIn(timer->modes, mode)) due.retain(timer);
        }
        std::stable_sort(due.list().begin(), due.list().end(), [](CFRunLoopTimerRef a, CFRunLoopTimerRef b) {
            return a->fireUs != b->fireUs ? a->fireUs < b->fireUs : a->order < b->order;
        });
    }
    for (CFRunLoopTimerRef timer : due.list()) {
        {
            std::lock_guard lock(g_lock);
            const std::int64_t now = nowUs();
            if (!timer->valid || timer->loop != rl || timer->fireUs > now) continue;
            if (timer->intervalUs > 0) {
                timer->fireUs = nextFireUs(timer->fireUs, timer->intervalUs, now);
            } else {
                timer->valid = false;
                timer->loop = nullptr;
                timer->modes.clear();
                eraseOne(rl->timers, timer);
                finished.adopt(timer);
            }
        }
        if (timer->callout != nullptr) timer->callout(timer, timer->context.info);
    }
}

bool performSignalledSources(CFRunLoopRef rl, const std::string& mode) {
    PassReferences<CFRunLoopSourceRef> ready;
    {
        std::lock_guard lock(g_lock);
        for (CFRunLoopSourceRef source : rl->sources) {
            if (source->signalled && sourceRunsInLocked(*rl, source, mode)) ready.retain(source);
        }
        std::stable_sort(ready.list().begin(), ready.list().end(),
                         [](CFRunLoopSourceRef a, CFRunLoopSourceRef b) { return a->order < b->order; });
    }
    bool handled = false;
    for (CFRunLoopSourceRef source : ready.list()) {
        {
            // An earlier perform of this pass may have removed, invalidated or already handled the source.
            std::lock_guard lock(g_lock);
            if (!source->valid || !source->signalled || !sourceRunsInLocked(*rl, source, mode)) continue;
            source->signalled = false;
        }
        handled = true;
        if (source->context.perform != nullptr) source->context.perform(source->context.info);
    }
    return handled;
}

}  // namespace

// Mode names are constant strings, which a stray CFRelease cannot free.
const CFStringRef kCFRunLoopDefaultMode = CFSTR("kCFRunLoopDefaultMode");
const CFStringRef kCFRunLoopCommonModes = CFSTR("kCFRunLoopCommonModes");

__CFRunLoop::~__CFRunLoop() {
    // A loop released by its last holder after its thread ended is already empty; this covers the rest without
    // calling out, since the loop is no longer a valid argument.
    std::vector<CFRunLoopSourceRef> detachedSources;
    std::vector<CFRunLoopTimerRef> detachedTimers;
    {
        std::lock_guard lock(g_lock);
        detachAllLocked(*this, detachedSources, detachedTimers);
        eraseOne(g_followers, static_cast<CFRunLoopRef>(this));
    }
    // One who waits for the followers to settle may be waiting on this one: it is gone, so look again.
    g_followerSettled.notify_all();
    for (CFRunLoopSourceRef source : detachedSources) CFRelease(source);
    for (CFRunLoopTimerRef timer : detachedTimers) CFRelease(timer);
}

CFRunLoopRef CFRunLoopGetCurrent() {
    if (t_loop.loop != nullptr) return t_loop.loop;
    if (onProcessMainThread()) {
        std::lock_guard lock(g_lock);
        t_loop.loop = mainLoopLocked();
        CFRetain(t_loop.loop);
    } else {
        t_loop.loop = new __CFRunLoop;
    }
    return t_loop.loop;
}

CFRunLoopRef CFRunLoopGetMain() {
    std::lock_guard lock(g_lock);
    return mainLoopLocked();
}

SInt32 CFRunLoopRunInMode(CFRunLoopMode runMode, CFTimeInterval seconds, Boolean returnAfterSourceHandled) {
    CFRunLoopRef rl = CFRunLoopGetCurrent();
    const std::string mode = modeName(runMode);
    // Marks the run for those who wait for followers of the clock to catch up; released after any lock scope.
    struct RunMark {
        CFRunLoopRef loop;
        bool outer;
        RunMark(CFRunLoopRef l, const std::string& m) : loop(l) {
            std::lock_guard lock(g_lock);
            outer = !loop->running;
            loop->running = true;
            loop->lastMode = m;
        }
        ~RunMark() {
            std::lock_guard lock(g_lock);
            if (outer) loop->running = false;
            g_followerSettled.notify_all();
        }
        RunMark(const RunMark&) = delete;
        RunMark& operator=(const RunMark&) = delete;
    } mark(rl, mode);
    const std::int64_t deadlineUs = nowUs() + secondsToUs(seconds);
    for (;;) {
        {
            std::lock_guard lock(g_lock);
            if (rl->stopRequested) {
                rl->stopRequested = false;
                return kCFRunLoopRunStopped;
            }
            if (!holdsAnythingInLocked(*rl, mode)) return kCFRunLoopRunFinished;
            rl->wakeRequested = false;
        }
        fireDueTimers(rl, mode);
        if (performSignalledSources(rl, mode) && returnAfterSourceHandled) return kCFRunLoopRunHandledSource;

        std::unique_lock lock(g_lock);
        if (rl->stopRequested) {
            rl->stopRequested = false;
            return kCFRunLoopRunStopped;
        }
        if (!holdsAnythingInLocked(*rl, mode)) return kCFRunLoopRunFinished;
        if (nowUs() >= deadlineUs) return kCFRunLoopRunTimedOut;
        waitForWorkLocked(lock, *rl, mode, deadlineUs);
    }
}

void CFRunLoopRun() {
    for (;;) {
        const SInt32 result = CFRunLoopRunInMode(kCFRunLoopDefaultMode, kLongestSeconds, false);
        if (result == kCFRunLoopRunStopped || result == kCFRunLoopRunFinished) return;
    }
}

void CFRunLoopStop(CFRunLoopRef rl) {
    if (rl == nullptr) return;
    DueCalls due;
    std::lock_guard lock(g_lock);
    rl->stopRequested = true;
    rl->wake.notify_all();
    due.noteLocked(rl);
}

void CFRunLoopWakeUp(CFRunLoopRef rl) {
    if (rl == nullptr) return;
    DueCalls due;
    std::lock_guard lock(g_lock);
    rl->wakeRequested = true;
    rl->wake.notify_all();
    due.noteLocked(rl);
}

CFRunLoopSourceRef CFRunLoopSourceCreate(CFAllocatorRef, CFIndex order, CFRunLoopSourceContext* context) {
    if (context == nullptr || context->version != 0) return nullptr;  // only version-0 sources exist here
    return new __CFRunLoopSource(order, *context);
}

void CFRunLoopSourceGetContext(CFRunLoopSourceRef source, CFRunLoopSourceContext* context) {
    if (source == nullptr || context == nullptr) return;
    *context = source->context;
}

void CFRunLoopSourceSignal(CFRunLoopSourceRef source) {
    if (source == nullptr) return;
    DueCalls due;
    std::lock_guard lock(g_lock);
    if (!source->valid) return;
    source->signalled = true;
    for (CFRunLoopRef rl : source->loops) {
        rl->wake.notify_all();
        due.noteLocked(rl);
    }
}

void cfsim::clearRunLoopSourceSignal(CFRunLoopSourceRef source) {
    if (source == nullptr) return;
    std::lock_guard lock(g_lock);
    source->signalled = false;
}

void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source) {
    if (source == nullptr) return;
    std::vector<CFRunLoopRef> loops;
    {
        std::lock_guard lock(g_lock);
        if (!source->valid) return;
        source->valid = false;
        source->signalled = false;
        loops.swap(source->loops);
        for (CFRunLoopRef rl : loops) {
            eraseOne(rl->sources, source);
            rl->sourceModes.erase(source);
        }
    }
    // The caller holds a reference, so the source outlives the cancels; each loop's reference goes after its own.
    for (CFRunLoopRef rl : loops) {
        if (source->context.cancel != nullptr) source->context.cancel(source->context.info, rl, kCFRunLoopDefaultMode);
        CFRelease(source);
    }
}

Boolean CFRunLoopSourceIsValid(CFRunLoopSourceRef source) {
    if (source == nullptr) return false;
    std::lock_guard lock(g_lock);
    return source->valid;
}

void CFRunLoopAddSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode mode) {
    if (rl == nullptr || source == nullptr) return;
    {
        DueCalls due;
        std::lock_guard lock(g_lock);
        if (!source->valid) return;
        if (source->signalled) {
            rl->wake.notify_all();
            due.noteLocked(rl);
        }
        if (holds(rl->sources, source)) {
            // Another mode of a loop that holds it already: the source is scheduled once per loop.
            std::vector<std::string>& modes = rl->sourceModes[source];
            if (!holds(modes, modeName(mode))) modes.push_back(modeName(mode));
            return;
        }
        CFRetain(source);
        rl->sources.push_back(source);
        rl->sourceModes[source] = {modeName(mode)};
        source->loops.push_back(rl);
    }
    if (source->context.schedule != nullptr) source->context.schedule(source->context.info, rl, mode);
}

void CFRunLoopRemoveSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode mode) {
    if (rl == nullptr || source == nullptr) return;
    {
        std::lock_guard lock(g_lock);
        if (!holds(rl->sources, source)) return;
        // Leaving one of several modes keeps the source in the loop for the others.
        std::vector<std::string>& modes = rl->sourceModes[source];
        eraseOne(modes, modeName(mode));
        if (!modes.empty()) return;
        rl->sourceModes.erase(source);
        eraseOne(rl->sources, source);
        eraseOne(source->loops, rl);
    }
    if (source->context.cancel != nullptr) source->context.cancel(source->context.info, rl, mode);
    CFRelease(source);
}

Boolean CFRunLoopContainsSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFRunLoopMode mode) {
    if (rl == nullptr || source == nullptr) return false;
    std::lock_guard lock(g_lock);
    return sourceRunsInLocked(*rl, source, modeName(mode));
}

CFAbsoluteTime CFAbsoluteTimeGetCurrent() { return static_cast<double>(platform::Clock::nowUs()) / 1e6; }

CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef, CFAbsoluteTime fireDate, CFTimeInterval interval,
                                       CFOptionFlags, CFIndex order, CFRunLoopTimerCallBack callout,
                                       CFRunLoopTimerContext* context) {
    const std::int64_t intervalUs = interval > 0 ? std::max(kShortestIntervalUs, secondsToUs(interval)) : 0;
    const CFRunLoopTimerContext noContext{};
    return new __CFRunLoopTimer(absoluteTimeToUs(fireDate), intervalUs, order, callout,
                                context != nullptr ? *context : noContext);
}

void CFRunLoopAddTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFRunLoopMode mode) {
    if (rl == nullptr || timer == nullptr) return;
    DueCalls due;
    std::lock_guard lock(g_lock);
    if (!timer->valid) return;
    if (timer->loop == rl) {
        if (!holds(timer->modes, modeName(mode))) timer->modes.push_back(modeName(mode));
        rl->wake.notify_all();
        due.noteLocked(rl);
        return;
    }
    if (timer->loop != nullptr) return;
    CFRetain(timer);
    timer->loop = rl;
    timer->modes = {modeName(mode)};
    rl->timers.push_back(timer);
    rl->wake.notify_all();  // the loop may be waiting for a later time
    due.noteLocked(rl);
}

Boolean TarnCFRunLoopGetNextTimerFireDate(CFRunLoopRef rl, CFRunLoopMode mode, CFAbsoluteTime* date) {
    if (rl == nullptr || date == nullptr) return false;
    std::lock_guard lock(g_lock);
    const std::int64_t next = nextTimerUsLocked(*rl, modeName(mode));
    if (next == INT64_MAX) return false;
    *date = static_cast<double>(next) / 1e6;
    return true;
}

void CFRunLoopRemoveTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFRunLoopMode mode) {
    if (rl == nullptr || timer == nullptr) return;
    {
        std::lock_guard lock(g_lock);
        if (timer->loop != rl) return;
        eraseOne(timer->modes, modeName(mode));
        if (!timer->modes.empty()) return;
        timer->loop = nullptr;
        eraseOne(rl->timers, timer);
    }
    CFRelease(timer);
}

void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer) {
    if (timer == nullptr) return;
    CFRunLoopRef rl = nullptr;
    {
        std::lock_guard lock(g_lock);
        if (!timer->valid) return;
        timer->valid = false;
        rl = timer->loop;
        timer->loop = nullptr;
        timer->modes.clear();
        if (rl != nullptr) eraseOne(rl->timers, timer);
    }
    if (rl != nullptr) CFRelease(timer);
}

Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer) {
    if (timer == nullptr) return false;
    std::lock_guard lock(g_lock);
    return timer->valid;
}

void TarnCFRunLoopSetDueCallBack(CFRunLoopRef rl, TarnCFRunLoopDueCallBack callback) {
    if (rl == nullptr) return;
    std::lock_guard lock(g_lock);
    rl->dueCallBack = callback;
}

void TarnCFRunLoopSetFollowsClock(CFRunLoopRef rl, Boolean follows) {
    if (rl == nullptr) return;
    {
        std::lock_guard lock(g_lock);
        rl->followsClock = follows != 0;
        eraseOne(g_followers, rl);
        if (rl->followsClock) g_followers.push_back(rl);
    }
    rl->wake.notify_all();
    g_followerSettled.notify_all();
}

namespace {

// A follower has caught up when it has run, nothing is pending or due in the mode it runs in and it either waits
// for the clock or is between runs. (One that has not run yet is about to: its thread is still setting up.)
bool followerSettledLocked(const __CFRunLoop& rl) {
    if (rl.lastMode.empty()) return false;
    if (hasPendingWorkLocked(rl, rl.lastMode) || nextTimerUsLocked(rl, rl.lastMode) <= nowUs()) return false;
    if (!rl.running) return true;
    return rl.waiting && nowUs() < rl.waitUntilUs;
}

}  // namespace

Boolean TarnCFRunLoopWaitForFollowers() {
    // Long enough for any machine; a follower that never settles is a fault, reported instead of hanging.
    constexpr auto kGiveUp = std::chrono::seconds(30);
    std::unique_lock lock(g_lock);
    const bool settled = g_followerSettled.wait_for(lock, kGiveUp, [] {
        return std::all_of(g_followers.begin(), g_followers.end(),
                           [](CFRunLoopRef rl) { return followerSettledLocked(*rl); });
    });
    return settled ? TRUE : FALSE;
}
