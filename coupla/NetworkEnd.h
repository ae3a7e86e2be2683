// Hears when the FireWire network the menu application manages goes: the controller of the interface managed is
// terminated, as on a Mac whose FireWire controller went away, which is how a program on a simulated network
// hears that its daemon ended or was given up. Told once, by an interest notification on the run loop of the
// thread that made it, the moment the computer learns it.
#pragma once

#include <functional>

#include "CIOKitNotificationSubject.h"
#include "MacTypes.h"

class NetworkEnd {
public:
    // `gone` runs once when the controller of the interface managed is terminated: the one whose computer node has
    // the GUID the streaming driver answers. A controller the computer does not list (a stand-in's) is not watched.
    NetworkEnd(UInt64 managedComputer, std::function<void()> gone);
    ~NetworkEnd();
    NetworkEnd(const NetworkEnd&) = delete;
    NetworkEnd& operator=(const NetworkEnd&) = delete;

private:
    class Watch : public CIOKitNotificationObserver {
    public:
        Watch(CIOKitNotificationSubject* subject, NetworkEnd* owner)
            : CIOKitNotificationObserver(subject, true), m_owner(owner) {}
        void event() override;

    private:
        NetworkEnd* m_owner;
    };

    // The controller's registry entry, held while it is watched; given back after the subject has gone.
    struct Entry {
        UInt32 entry = 0;
        ~Entry();
    };

    Entry m_controller;
    std::function<void()> m_gone;
    CIOKitNotificationSubject* m_subject = nullptr;  // one reference, given back when the watch has gone
    Watch* m_watch = nullptr;
};
