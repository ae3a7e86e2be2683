// Watches the network for a slow device in the middle of a chain, which slows the path between faster devices:
// the first time a device's path from the computer is slower than both the device and the computer could talk
// at, one warning window asks the person to put the slow device at the end of the chain, and names the slower
// devices on the path (those a plug-in drives). Checked at construction and after every bus change.
#pragma once

#include <set>

#include "Subject.h"

namespace VelmorTarn {
class ITarnDevice;
class ItCMS;
}  // namespace VelmorTarn

class CTarnBusContainer;

class S200WarningChecker {
public:
    S200WarningChecker(CTarnBusContainer* container, VelmorTarn::ItCMS* cms);
    ~S200WarningChecker() = default;
    S200WarningChecker(const S200WarningChecker&) = delete;
    S200WarningChecker& operator=(const S200WarningChecker&) = delete;

    class BusEventObserver : public VelmorTarn::Observer {
    public:
        BusEventObserver(VelmorTarn::Subject* subject, S200WarningChecker* owner)
            : Observer(subject, true), m_owner(owner) {}
        void event() override { m_owner->busChangeEvent(); }

    private:
        S200WarningChecker* m_owner;
    };

    // One check; a failing speed query is traced and ends the check without a warning.
    void busChangeEvent();
    bool warningShown() const { return m_warningShown; }

private:
    [[maybe_unused]] VelmorTarn::ItCMS* m_cms;
    CTarnBusContainer* m_busContainer;
    std::set<VelmorTarn::ITarnDevice*> m_lastDevices;
    std::set<VelmorTarn::ITarnDevice*> m_devices;
    BusEventObserver m_busEventObserver;
    bool m_mismatchFound = false;
    bool m_warningShown = false;
};
