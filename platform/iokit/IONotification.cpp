// Notification ports and interest notifications. The simulated kernel posts a message on a registry entry; each
// interest on it queues a delivery on its port's run-loop source, and the callback runs only when the run loop
// holding that source runs, as Mach messages reach a port on the Mac.
#include <algorithm>
#include <cstring>
#include <string>
#include <map>
#include <mutex>

#include "CFString.h"
#include "IOKitInternal.h"
#include "IOKitLib.h"
#include "Backend.h"
#include "TarnRunLoopPost.h"

using namespace iokitsim;

// Turns registry events into client callbacks in two hops: the backend calls a deliver closure
// when an entry or a class changes, and that closure posts a second one to the port's run-loop
// source. Both share an alive flag with the NotificationState kept in the object table, so ending
// a notification silences later events as well as callbacks already queued. The deliver closure
// holds its own reference to the source, which therefore outlives a port that is destroyed first.
// One mutex guards the port map and the next port number.
struct IONotificationPort {
    CFRunLoopSourceRef source = nullptr;
    mach_port_t port = MACH_PORT_NULL;
};

namespace {

// Ports by number, for connections that are given a port by its number.
std::mutex g_portsMutex;
std::map<mach_port_t, IONotificationPort*> g_ports;
// Numbers advance by 4, so the first ports get 0x2003, 0x2007 and 0x200B; destroying a port does
// not hand its number to the next one.
mach_port_t g_nextPort = 0x2003;

}  // namespace

namespace iokitsim {

CFRunLoopSourceRef copyNotificationPortSource(mach_port_t port) {
    std::lock_guard lock(g_portsMutex);
    auto it = g_ports.find(port);
    if (it == g_ports.end()) return nullptr;
    // Retained under the lock because IONotificationPortDestroy unlists the port under the same
    // lock before releasing the source, so a port found here still owns its reference.
    CFRetain(it->second->source);
    return it->second->source;
}

NotificationState::NotificationState() = default;
NotificationState::~NotificationState() = default;

// The flag is cleared before the watch is dropped, so an event arriving in between posts nothing.
// The flag pointer must already be set; both functions that add notifications set it before the
// record enters the table.
void endNotification(NotificationState& state) {
    *state.alive = false;
    state.watch.reset();
}

}  // namespace iokitsim

IONotificationPortRef IONotificationPortCreate(mach_port_t) {
    auto* port = new IONotificationPort;
    port->source = TarnRunLoopPostSourceCreate();
    std::lock_guard lock(g_portsMutex);
    port->port = g_nextPort;
    g_nextPort += 4;
    g_ports[port->port] = port;
    return port;
}

void IONotificationPortDestroy(IONotificationPortRef notify) {
    if (notify == nullptr) return;
    {
        // Unlisting comes first, so that no connection can look up a port whose source is about to
        // be invalidated.
        std::lock_guard lock(g_portsMutex);
        g_ports.erase(notify->port);
    }
    // Deliveries still queued are dropped with the source.
    CFRunLoopSourceInvalidate(notify->source);
    CFRelease(notify->source);
    delete notify;
}

CFRunLoopSourceRef IONotificationPortGetRunLoopSource(IONotificationPortRef notify) {
    return notify ? notify->source : nullptr;
}

mach_port_t IONotificationPortGetMachPort(IONotificationPortRef notify) {
    return notify ? notify->port : MACH_PORT_NULL;
}

kern_return_t IOServiceAddInterestNotification(IONotificationPortRef notifyPort, io_service_t service,
                                               const char* interestType, IOServiceInterestCallback callback,
                                               void* refCon, io_object_t* notification) {
    if (notification) *notification = IO_OBJECT_NULL;
    if (notifyPort == nullptr || callback == nullptr || notification == nullptr || interestType == nullptr)
        return kIOReturnBadArgument;
    if (std::strcmp(interestType, kIOGeneralInterest) != 0) return kIOReturnUnsupported;
    const std::shared_ptr<Backend> backend = Backend::current();
    const fwsim::EntryId entry = backend->live(service);
    if (entry == fwsim::kNoEntry) return kIOReturnNoDevice;

    auto alive = std::make_shared<std::atomic<bool>>(true);
    CFRunLoopSourceRef source = notifyPort->source;
    CFRetain(source);
    // The deleter pays back the CFRetain above once the last copy of deliver is gone.
    std::shared_ptr<const void> sourceHold(source, [](const void* s) { CFRelease(s); });
    auto deliver = [alive, sourceHold, callback, refCon, service](UInt32 messageType) {
        if (!*alive) return;
        // The flag is tested again inside the posted closure, since the client may release the
        // notification after the post but before its run loop runs.
        TarnRunLoopSourcePost(static_cast<CFRunLoopSourceRef>(const_cast<void*>(sourceHold.get())),
                              [alive, callback, refCon, service, messageType] {
                                  if (*alive) callback(refCon, service, messageType, nullptr);
                              });
    };
    auto state = std::make_shared<NotificationState>();
    state->alive = alive;
    // The watch is set up before a handle exists, so a failure here leaves nothing in the table to
    // undo.
    if (const IOReturn status = backend->watchEntry(entry, deliver, state->watch); status != kIOReturnSuccess)
        return status;
    Record record;
    record.kind = Kind::Notification;
    record.notification = std::move(state);
    *notification = ObjectTable::instance().add(std::move(record));
    return KERN_SUCCESS;
}

kern_return_t IOServiceAddMatchingNotification(IONotificationPortRef notifyPort, const char* notificationType,
                                               CFDictionaryRef matching, IOServiceMatchingCallback callback,
                                               void* refCon, io_iterator_t* notification) {
    if (notification) *notification = IO_OBJECT_NULL;
    // This is the one return that consumes nothing; each later one, failures included, has used up
    // a reference of the dictionary.
    if (matching == nullptr) return kIOReturnBadArgument;
    const auto value = static_cast<CFStringRef>(CFDictionaryGetValue(matching, CFSTR("IOProviderClass")));
    // Holds 127 bytes of UTF-8 and the terminator; a longer name fails the conversion and ends as
    // kIOReturnBadArgument. The copy is needed because the string belongs to the dictionary, which
    // is released before the name is used.
    char className[sizeof(io_name_t)] = {};
    const bool named = value && CFGetTypeID(value) == CFStringGetTypeID() &&
                       CFStringGetCString(value, className, sizeof className, kCFStringEncodingUTF8);
    CFRelease(matching);  // consumed, as IOKit does
    if (!named || notifyPort == nullptr || callback == nullptr || notification == nullptr || !notificationType)
        return kIOReturnBadArgument;
    fwsim::Registry::MatchEvent event;
    if (std::strcmp(notificationType, kIOPublishNotification) == 0)
        event = fwsim::Registry::MatchEvent::Publish;
    else if (std::strcmp(notificationType, kIOTerminatedNotification) == 0)
        event = fwsim::Registry::MatchEvent::Terminate;
    else
        return kIOReturnUnsupported;
    const std::shared_ptr<Backend> backend = Backend::current();
    if (!backend->present()) return kIOReturnNoDevice;

    auto iterator = std::make_shared<IteratorState>();
    iterator->keepsTerminated = event == fwsim::Registry::MatchEvent::Terminate;
    const std::vector<fwsim::EntryId> present = backend->matching(className);
    // A publish notification starts with the services already there; draining them arms it.
    if (event == fwsim::Registry::MatchEvent::Publish) iterator->items = present;
    auto alive = std::make_shared<std::atomic<bool>>(true);
    Record record;
    record.kind = Kind::Iterator;
    record.iterator = iterator;
    record.notification = std::make_shared<NotificationState>();
    record.notification->alive = alive;
    // The record is moved into the table next, but this pointer still reaches the same state, so
    // the watch stored through it later is the one that endNotification resets.
    std::shared_ptr<NotificationState> state = record.notification;
    // The handle must exist before the watch starts, because deliver captures it to pass to the
    // callback.
    const io_iterator_t handle = ObjectTable::instance().add(std::move(record));

    CFRunLoopSourceRef source = notifyPort->source;
    CFRetain(source);
    std::shared_ptr<const void> sourceHold(source, [](const void* s) { CFRelease(s); });
    // Held weakly so that the watch does not keep the iterator alive; once its last owner lets go,
    // lock() gives null and events are ignored.
    std::weak_ptr<IteratorState> weakIterator = iterator;
    auto deliver = [weakIterator, alive, sourceHold, callback, refCon, handle](fwsim::EntryId entry) {
        std::shared_ptr<IteratorState> items = weakIterator.lock();
        if (!items || !*alive) return;
        std::lock_guard lock(items->mutex);
        items->items.push_back(entry);
        // Arrivals are always stored, but only the first one while armed posts a callback. If
        // three services arrive before the client drains, the first disarms and posts, the other
        // two are just appended, and the single callback finds all three.
        if (!items->armed) return;
        items->armed = false;
        TarnRunLoopSourcePost(static_cast<CFRunLoopSourceRef>(const_cast<void*>(sourceHold.get())),
                              [alive, callback, refCon, handle] {
                                  if (*alive) callback(refCon, handle);
                              });
    };
    if (const IOReturn status = backend->watchMatches(className, event, present, deliver, state->watch);
        status != kIOReturnSuccess) {
        // The handle was never given to the client, so it is withdrawn here whatever its retain
        // count, and the half-built notification is ended.
        std::optional<Record> made = ObjectTable::instance().remove(handle);
        if (made) endRecord(*made);
        return status;
    }
    *notification = handle;
    return KERN_SUCCESS;
}
