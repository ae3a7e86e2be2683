// Base of every device-model object (bus manager, device, plug): a fresh random id entered in the object
// table for the object's life, remote observer queues, and the change subject raised when its state changes.
#pragma once

#include <string>
#include <vector>

#include <QUuid>

#include "IRemoteable.h"
#include "Subject.h"

class CRemoteable : public IRemoteable {
public:
    // Enters the object in the RemoteableObjectTable.
    CRemoteable();
    // Leaves the table. A change subject with corrupt bookkeeping cannot report it from here and ends the
    // process instead.
    ~CRemoteable() noexcept override;
    CRemoteable(const CRemoteable&) = delete;
    CRemoteable& operator=(const CRemoteable&) = delete;

    // The id as lower-case UUID text in braces.
    std::string getObjectID() override;
    // Appends the queue; the same queue may be added twice.
    void addObserver(RemoteClientNotificationQ* queue) override;
    // Removes every entry of the queue.
    void removeObserver(RemoteClientNotificationQ* queue) override;

    void raiseChangeEvent();
    // No remote client is ever served, so there is nobody to call.
    void callRemoteObservers();

protected:
    QUuid m_objectID;
    std::vector<RemoteClientNotificationQ*> m_remoteObservers;
    VelmorTarn::Subject m_changeSubject;
};
