/*
 * Turns IOKit interest messages about one service into events for observers. The notification port
 * exists only while it is needed: the first registration hooks it to the current run loop, and
 * removing the last observer unhooks it. callBack stores the message in the subject before it
 * raises the event, so observers read the type from there.
 */
#include "CIOKitNotificationSubject.h"

#include "ETarnException.h"
#include "EnablerLoan.h"
#include "IOKitLib.h"

CIOKitNotificationSubject::CIOKitNotificationSubject(UInt32 service, const char* interestType)
    : m_interestType(interestType), m_service(service) {}

CIOKitNotificationSubject::~CIOKitNotificationSubject() noexcept(false) {
    if (m_port != nullptr) unHookRunLoop();
}

void CIOKitNotificationSubject::registerObserver(VelmorTarn::Observer* observer, bool atEnd) {
    // Hooked before the observer is added, so a failed hook raises with no observer registered.
    if (m_callbacks.empty() && m_port == nullptr) hookRunLoop();
    VelmorTarn::Subject::registerObserver(observer, atEnd);
}

void CIOKitNotificationSubject::deRegisterObserver(VelmorTarn::Observer* observer) {
    // The base class removes the observer first; only then does the empty test tell whether it was
    // the last.
    VelmorTarn::Subject::deRegisterObserver(observer);
    if (m_callbacks.empty() && m_port != nullptr) unHookRunLoop();
}

void CIOKitNotificationSubject::hookRunLoop() {
    mach_port_t master = MACH_PORT_NULL;
    if (IOMasterPort(MACH_PORT_NULL, &master) != KERN_SUCCESS) VelmorTarn::raise<VelmorTarn::ETarnDeviceNoResources>();
    IONotificationPortRef port = IONotificationPortCreate(master);
    if (port == nullptr) VelmorTarn::raise<VelmorTarn::ETarnDeviceNoResources>();
    io_object_t notification = IO_OBJECT_NULL;
    if (IOServiceAddInterestNotification(port, m_service, m_interestType, &callBack, this, &notification) !=
        KERN_SUCCESS) {
        // The port is not in m_port yet, so unHookRunLoop would not destroy it.
        IONotificationPortDestroy(port);
        VelmorTarn::raise<VelmorTarn::ETarnDeviceNoResources>();
    }
    m_port = port;
    m_notification = notification;
    // Remembered because the source must be removed from this same run loop, whichever thread
    // unhooks.
    m_runLoop = CFRunLoopGetCurrent();
    CFRunLoopAddSource(m_runLoop, IONotificationPortGetRunLoopSource(m_port), kCFRunLoopDefaultMode);
}

void CIOKitNotificationSubject::unHookRunLoop() {
    if (m_port == nullptr) return;
    // Releasing the notification stops deliveries; those already queued go with the port.
    if (m_notification != IO_OBJECT_NULL) IOObjectRelease(m_notification);
    m_notification = IO_OBJECT_NULL;
    CFRunLoopRemoveSource(m_runLoop, IONotificationPortGetRunLoopSource(m_port), kCFRunLoopDefaultMode);
    IONotificationPortDestroy(m_port);
    m_port = nullptr;
    m_runLoop = nullptr;
}

void CIOKitNotificationSubject::callBack(void* refcon, unsigned int service, unsigned int messageType,
                                         void* argument) {
    if (refcon == nullptr) VelmorTarn::raise<VelmorTarn::ETarnParamError>();
    auto* subject = static_cast<CIOKitNotificationSubject*>(refcon);
    // The observers change the enabler's objects (a bus change rebuilds the device map): while a worker holds them
    // on loan, the message waits for the loan's end, queued again on this port (dropped with it).
    CFRunLoopSourceRef source =
        subject->m_port != nullptr ? IONotificationPortGetRunLoopSource(subject->m_port) : nullptr;
    const VelmorTarn::EnablerTurn turn(source, [refcon, service, messageType, argument] {
        callBack(refcon, service, messageType, argument);
    });
    if (!turn.taken()) return;
    // Set only once the turn is taken, so a waiting message leaves the stored one alone.
    subject->m_messageType = messageType;
    subject->m_messageArgument = argument;
    subject->raiseEvent();
}
