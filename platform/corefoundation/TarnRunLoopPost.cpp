#include "TarnRunLoopPost.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>

#include "CFRunLoopPrivate.h"

// A post source is an ordinary version-0 source whose info is the queue below: posting appends and signals,
// perform runs the queue, cancel (removal from the loop or invalidation) empties it.

namespace {

struct PostQueue {
    std::mutex mutex;
    std::deque<std::function<void()>> work;
    CFRunLoopSourceRef source = nullptr;  // the owning source, not retained
};

// Runs the work that was queued when the perform began; work posted meanwhile runs in a later pass, so a source
// that keeps posting cannot starve the loop's timers. Items are taken one at a time and, while one runs, the source
// stays signalled for the rest: a work item that runs the loop again (a nested run) carries on with the queue in
// posting order, and work left behind by an exception runs in a later pass.
void performPosted(void* info) {
    auto& queue = *static_cast<PostQueue*>(info);
    std::size_t count = 0;
    {
        std::lock_guard lock(queue.mutex);
        count = queue.work.size();
    }
    for (std::size_t i = 0; i < count; ++i) {
        std::function<void()> item;
        bool more = false;
        {
            std::lock_guard lock(queue.mutex);
            if (queue.work.empty()) break;  // a nested run took the rest, or the source was removed
            item = std::move(queue.work.front());
            queue.work.pop_front();
            more = !queue.work.empty();
        }
        if (more) CFRunLoopSourceSignal(queue.source);
        item();
    }
    // Under the queue's lock, so that work posted from now on signals the source again after this.
    std::lock_guard lock(queue.mutex);
    if (queue.work.empty()) cfsim::clearRunLoopSourceSignal(queue.source);
}

void cancelPosted(void* info, CFRunLoopRef, CFRunLoopMode) {
    auto& queue = *static_cast<PostQueue*>(info);
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(queue.mutex);
        dropped.swap(queue.work);
    }
    // Dropped here, unlocked: a work item's captures may do anything when they go.
}

void releaseQueue(const void* info) { delete static_cast<const PostQueue*>(info); }

}  // namespace

CFRunLoopSourceRef TarnRunLoopPostSourceCreate() {
    auto* queue = new PostQueue;
    CFRunLoopSourceContext context{};
    context.info = queue;
    context.release = releaseQueue;
    context.cancel = cancelPosted;
    context.perform = performPosted;
    CFRunLoopSourceRef source = CFRunLoopSourceCreate(kCFAllocatorDefault, 0, &context);
    queue->source = source;
    return source;
}

void TarnRunLoopSourcePost(CFRunLoopSourceRef source, std::function<void()> work) {
    if (source == nullptr || !work) return;
    CFRunLoopSourceContext context{};
    CFRunLoopSourceGetContext(source, &context);
    if (context.perform != performPosted) return;  // not a post source
    auto& queue = *static_cast<PostQueue*>(context.info);
    {
        // Checked under the queue's lock: an invalidation either comes first (the work is dropped here) or empties
        // the queue after this append (its cancel takes the same lock).
        std::lock_guard lock(queue.mutex);
        if (!CFRunLoopSourceIsValid(source)) return;
        queue.work.push_back(std::move(work));
    }
    CFRunLoopSourceSignal(source);
}
