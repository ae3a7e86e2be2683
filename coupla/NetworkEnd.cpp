#include "NetworkEnd.h"

#include <utility>

#include "FireWireInterfaces.h"
#include "IOKitLib.h"
#include "MacErrors.h"

NetworkEnd::Entry::~Entry() {
    if (entry != 0) IOObjectRelease(entry);
}

NetworkEnd::NetworkEnd(UInt64 managedComputer, std::function<void()> gone) : m_gone(std::move(gone)) {
    m_controller.entry = VelmorTarn::controllerEntryOf(managedComputer);
    if (m_controller.entry == 0) return;
    m_subject = new CIOKitNotificationSubject(m_controller.entry, kIOGeneralInterest);
    try {
        m_watch = new Watch(m_subject, this);
    } catch (...) {
        // No notification port: the application works on without hearing of the end.
        m_subject->Release();
        m_subject = nullptr;
    }
}

NetworkEnd::~NetworkEnd() {
    delete m_watch;
    if (m_subject != nullptr) m_subject->Release();
}

void NetworkEnd::Watch::event() {
    if (m_notificationSubject->getMessageType() != kIOMessageServiceIsTerminated || !m_owner->m_gone) return;
    // Once: a network that went does not come back to this process.
    std::function<void()> gone = std::exchange(m_owner->m_gone, nullptr);
    gone();
}
