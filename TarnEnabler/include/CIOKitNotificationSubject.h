// A subject raised by the IOKit interest notifications of one service. It hooks itself to the current thread's
// run loop when its first observer registers and unhooks when the last one leaves; observers read the message
// type and argument of the notification that raised it.
#pragma once

#include "MacTypes.h"
#include "Subject.h"

struct IONotificationPort;
struct __CFRunLoop;

class CIOKitNotificationSubject : public VelmorTarn::Subject {
public:
    // service: the registry object watched; interestType: "IOGeneralInterest" for every subject of the enabler.
    CIOKitNotificationSubject(UInt32 service, const char* interestType);
    ~CIOKitNotificationSubject() noexcept(false) override;

    // Hooks the run loop before the first observer goes in (a failure raises 1005 and registers nothing).
    void registerObserver(VelmorTarn::Observer* observer, bool atEnd) override;
    // Unhooks the run loop when the last observer has gone.
    void deRegisterObserver(VelmorTarn::Observer* observer) override;

    // Makes the notification port and the interest notification and adds the port's source to the current run
    // loop (default mode). A failure raises 1005.
    void hookRunLoop();
    void unHookRunLoop();

    // IOKit's interest callback; refcon is the subject. A null refcon raises 1011.
    static void callBack(void* refcon, unsigned int service, unsigned int messageType, void* argument);

    UInt32 getService() const { return m_service; }
    UInt32 getMessageType() const { return m_messageType; }
    void* getMessageArgument() const { return m_messageArgument; }

private:
    const char* m_interestType;
    IONotificationPort* m_port = nullptr;
    UInt32 m_notification = 0;
    UInt32 m_service;
    UInt32 m_messageType = 0;
    void* m_messageArgument = nullptr;
    __CFRunLoop* m_runLoop = nullptr;  // the loop the port's source was added to
};

// An observer of a CIOKitNotificationSubject; it reads the latest message from that subject.
class CIOKitNotificationObserver : public VelmorTarn::Observer {
public:
    CIOKitNotificationObserver(CIOKitNotificationSubject* subject, bool atEnd)
        : VelmorTarn::Observer(subject, atEnd), m_notificationSubject(subject) {}

protected:
    CIOKitNotificationSubject* m_notificationSubject;
};
