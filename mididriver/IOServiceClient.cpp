/*
 * Installs publish and terminate notifications for one matching dictionary, drains their iterators
 * and passes each service found to the virtual handlers. IOKit sends no further notice until an
 * iterator has been emptied, so ScanServices has to run after construction to arm both. The
 * constructor cannot do that itself, because the derived class's handlers are not in place yet.
 */
#include "IOServiceClient.h"

#include "PlatformClock.h"

namespace {

// A service's kernel side may still be finishing its start when it is published; give it a moment.
constexpr std::uint64_t kPublishSettleMs = 100;

}  // namespace

IOServiceClient::IOServiceClient(CFRunLoopRef runLoop, CFDictionaryRef matching) : m_matching(matching) {
    if (IOMasterPort(MACH_PORT_NULL, &m_masterPort) != KERN_SUCCESS) m_masterPort = MACH_PORT_NULL;
    // Without a run loop the master port is still kept, so ScanServices can enumerate services
    // even though no notification is installed.
    if (m_masterPort == MACH_PORT_NULL || runLoop == nullptr) return;
    m_notifyPort = IONotificationPortCreate(m_masterPort);
    m_source = m_notifyPort ? IONotificationPortGetRunLoopSource(m_notifyPort) : nullptr;
    if (m_source == nullptr) return;
    m_runLoop = runLoop;
    CFRunLoopAddSource(m_runLoop, m_source, kCFRunLoopDefaultMode);
    // Each installation consumes one reference of the dictionary.
    CFRetain(m_matching);
    const bool published = IOServiceAddMatchingNotification(m_notifyPort, kIOPublishNotification, m_matching,
                                                            PublishedCallback, this,
                                                            &m_publishIterator) == KERN_SUCCESS;
    CFRetain(m_matching);
    const bool terminated = IOServiceAddMatchingNotification(m_notifyPort, kIOTerminatedNotification, m_matching,
                                                             TerminatedCallback, this,
                                                             &m_terminateIterator) == KERN_SUCCESS;
    m_armed = published && terminated;
}

IOServiceClient::~IOServiceClient() {
    // The source belongs to the notification port, so it leaves the run loop before the port is
    // destroyed.
    if (m_runLoop != nullptr && m_source != nullptr) CFRunLoopRemoveSource(m_runLoop, m_source, kCFRunLoopDefaultMode);
    if (m_publishIterator != IO_OBJECT_NULL) IOObjectRelease(m_publishIterator);
    if (m_terminateIterator != IO_OBJECT_NULL) IOObjectRelease(m_terminateIterator);
    if (m_notifyPort != nullptr) IONotificationPortDestroy(m_notifyPort);
    if (m_matching != nullptr) CFRelease(m_matching);
}

void IOServiceClient::ScanServices() {
    if (m_masterPort == MACH_PORT_NULL) return;
    if (m_armed) {
        // The first scan drains the notification iterators; a later one enumerates afresh and so
        // reports services again that were already delivered.
        m_armed = false;
        ServicesPublished(m_publishIterator);
        ServicesTerminated(m_terminateIterator);
        return;
    }
    // The lookup consumes a dictionary reference too; this retain keeps the destructor's release
    // balanced.
    CFRetain(m_matching);
    io_iterator_t existing = IO_OBJECT_NULL;
    if (IOServiceGetMatchingServices(m_masterPort, m_matching, &existing) != KERN_SUCCESS) return;
    ServicesPublished(existing);
    IOObjectRelease(existing);
}

void IOServiceClient::PublishedCallback(void* refcon, io_iterator_t iterator) {
    static_cast<IOServiceClient*>(refcon)->ServicesPublished(iterator);
}

void IOServiceClient::TerminatedCallback(void* refcon, io_iterator_t iterator) {
    static_cast<IOServiceClient*>(refcon)->ServicesTerminated(iterator);
}

void IOServiceClient::ServicesPublished(io_iterator_t iterator) {
    // Waits once per batch, not per service, and blocks the calling thread meanwhile.
    platform::Clock::sleepMs(kPublishSettleMs);
    while (io_service_t service = IOIteratorNext(iterator)) {
        ServicePublished(service);
        // The iterator handed over this reference, so a handler that keeps the service must retain
        // it.
        IOObjectRelease(service);
    }
}

void IOServiceClient::ServicesTerminated(io_iterator_t iterator) {
    while (io_service_t service = IOIteratorNext(iterator)) {
        ServiceTerminated(service);
        IOObjectRelease(service);
    }
}
