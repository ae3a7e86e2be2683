// Notification ports and interest notifications. The simulated kernel posts a message on a registry entry; each
// interest on it queues a delivery on its port's run-loop source, and the callback runs only when the run loop
// holding that source runs, as Mach messages reach a port on the Mac.
#include <algorithm>
#include <cstring>
#include <string>
#include <map>
#include <mutex>

#include "IOKitInternal.h"
#include "CFString.h"
#include "IOKitLib.h"
#include "RegistrySource.h"
#include "RemoteLink.h"
#include "TarnRunLoopPost.h"

using namespace iokitsim;

struct IONotificationPort {
    CFRunLoopSourceRef source = nullptr;
    mach_port_t port = MACH_PORT_NULL;
};

namespace {

// Ports by number, for connections that are given a port by its number.
std::mutex g_portsMutex;
std::map<mach_port_t, IONotificationPort*> g_ports;
mach_port_t g_nextPort = 0x2003;

}  // namespace

namespace iokitsim {

CFRunLoopSourceRef copyNotificationPortSource(mach_port_t port) {
    std::lock_guard lock(g_portsMutex);
    auto it = g_ports.find(port);
    if (it == g_ports.end()) return nullptr;
    CFRetain(it->second->source);
    return it->second->source;
}

void endNotification(const NotificationState& state) {
    *state.alive = false;
    if (state.remote) {
        if (RemoteLink* link = RemoteLink::instance()) link->removeListener(state.interestId);
        return;
    }
    fwsim::Network* net = activeNetwork();
    if (!net || net->serial() != state.networkSerial) return;
    if (state.matching)
        net->registry().removeMatchingListener(state.interestId);
    else
        net->registry().removeInterest(state.interestId);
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
    const RegistrySource registry = RegistrySource::current();
    const fwsim::EntryId entry = registry.live(service);
    if (entry == fwsim::kNoEntry) return kIOReturnNoDevice;

    auto alive = std::make_shared<std::atomic<bool>>(true);
    CFRunLoopSourceRef source = notifyPort->source;
    CFRetain(source);
    std::shared_ptr<const void> sourceHold(source, [](const void* s) { CFRelease(s); });
    auto deliver = [alive, sourceHold, callback, refCon, service](UInt32 messageType) {
        if (!*alive) return;
        TarnRunLoopSourcePost(static_cast<CFRunLoopSourceRef>(const_cast<void*>(sourceHold.get())),
                              [alive, callback, refCon, service, messageType] {
                                  if (*alive) callback(refCon, service, messageType, nullptr);
                              });
    };
    std::size_t interest = 0;
    if (RemoteLink* link = registry.link()) {
        // The listener comes first, so no message posted once the daemon has the interest is missed.
        interest = link->addInterestListener(entry, deliver);
        if (const IOReturn status = link->watchEntry(entry); status != kIOReturnSuccess) {
            link->removeListener(interest);
            return status;
        }
    } else {
        interest = registry.network()->registry().addInterest(
            entry, [deliver](fwsim::EntryId, UInt32 messageType) { deliver(messageType); });
    }
    Record record;
    record.kind = Kind::Notification;
    record.notification = std::make_shared<NotificationState>();
    record.notification->networkSerial = registry.network() ? registry.network()->serial() : 0;
    record.notification->remote = registry.link() != nullptr;
    record.notification->interestId = interest;
    record.notification->alive = alive;
    *notification = ObjectTable::instance().add(std::move(record));
    return KERN_SUCCESS;
}

kern_return_t IOServiceAddMatchingNotification(IONotificationPortRef notifyPort, const char* notificationType,
                                               CFDictionaryRef matching, IOServiceMatchingCallback callback,
                                               void* refCon, io_iterator_t* notification) {
    if (notification) *notification = IO_OBJECT_NULL;
    if (matching == nullptr) return kIOReturnBadArgument;
    const auto value = static_cast<CFStringRef>(CFDictionaryGetValue(matching, CFSTR("IOProviderClass")));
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
    const RegistrySource registry = RegistrySource::current();
    if (!registry) return kIOReturnNoDevice;

    auto iterator = std::make_shared<IteratorState>();
    iterator->keepsTerminated = event == fwsim::Registry::MatchEvent::Terminate;
    const std::vector<fwsim::EntryId> present = registry.matching(className);
    // A publish notification starts with the services already there; draining them arms it.
    if (event == fwsim::Registry::MatchEvent::Publish) iterator->items = present;
    auto alive = std::make_shared<std::atomic<bool>>(true);
    Record record;
    record.kind = Kind::Iterator;
    record.iterator = iterator;
    record.notification = std::make_shared<NotificationState>();
    record.notification->networkSerial = registry.network() ? registry.network()->serial() : 0;
    record.notification->matching = true;
    record.notification->remote = registry.link() != nullptr;
    record.notification->alive = alive;
    std::shared_ptr<NotificationState> state = record.notification;
    const io_iterator_t handle = ObjectTable::instance().add(std::move(record));

    CFRunLoopSourceRef source = notifyPort->source;
    CFRetain(source);
    std::shared_ptr<const void> sourceHold(source, [](const void* s) { CFRelease(s); });
    std::weak_ptr<IteratorState> weakIterator = iterator;
    auto deliver = [weakIterator, alive, sourceHold, callback, refCon, handle](fwsim::EntryId entry) {
        std::shared_ptr<IteratorState> items = weakIterator.lock();
        if (!items || !*alive) return;
        std::lock_guard lock(items->mutex);
        items->items.push_back(entry);
        if (!items->armed) return;
        items->armed = false;
        TarnRunLoopSourcePost(static_cast<CFRunLoopSourceRef>(const_cast<void*>(sourceHold.get())),
                              [alive, callback, refCon, handle] {
                                  if (*alive) callback(refCon, handle);
                              });
    };
    if (RemoteLink* link = registry.link()) {
        // The daemon sends no matching events: services come and go with bus resets, so each reset matches
        // the class again and hands on what appeared (publish) or went (terminate) since the last look.
        auto known = std::make_shared<std::vector<fwsim::EntryId>>(present);
        const bool publish = event == fwsim::Registry::MatchEvent::Publish;
        const std::string name = className;
        state->interestId = link->addResetListener([known, publish, name, alive, deliver](const auto&) {
            if (!*alive) return;
            std::vector<fwsim::EntryId> now = RegistrySource::current().matching(name);
            const std::vector<fwsim::EntryId>& from = publish ? now : *known;
            const std::vector<fwsim::EntryId>& against = publish ? *known : now;
            for (fwsim::EntryId entry : from)
                if (std::find(against.begin(), against.end(), entry) == against.end()) deliver(entry);
            *known = std::move(now);  // listeners of the link run one at a time
        });
    } else {
        state->interestId = registry.network()->registry().addMatchingListener(className, event, deliver);
    }
    *notification = handle;
    return KERN_SUCCESS;
}
