// An object of the device model as a remote client would see it: a unique id, its state as XML text, and the
// notification queues of the clients that watch it.
#pragma once

#include <string>
#include <vector>

// A remote client's notification queue; only pointers to it are kept.
class RemoteClientNotificationQ;

class IRemoteable {
public:
    virtual ~IRemoteable() = default;
    // The object's id as UUID text in braces.
    virtual std::string getObjectID() = 0;
    virtual std::vector<char> serialiseToXML() = 0;
    virtual void addObserver(RemoteClientNotificationQ* queue) = 0;
    virtual void removeObserver(RemoteClientNotificationQ* queue) = 0;
};
